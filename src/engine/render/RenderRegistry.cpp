/*
 * Keeps flat lists of what can be drawn, where each listed object remembers its own index, so
 * joining and leaving need no search. The few settings objects are searched instead, and the first
 * one still listed is in force.
 */
#include "engine/render/RenderRegistry.h"

#include <algorithm>

namespace {
template <class T>
void AddTo(std::vector<T*>& list, T& item) {
    if (item.registryIndex >= 0) return;
    item.registryIndex = static_cast<int>(list.size());
    list.push_back(&item);
}
template <class T>
void RemoveFrom(std::vector<T*>& list, T& item) {
    int i = item.registryIndex;
    if (i < 0 || static_cast<size_t>(i) >= list.size() || list[static_cast<size_t>(i)] != &item) return;
    // The last entry fills the gap, so a removal changes the list's order.
    list[static_cast<size_t>(i)] = list.back();
    list[static_cast<size_t>(i)]->registryIndex = i;
    list.pop_back();
    // Must come last: an item at the list's end is its own replacement and has just been given
    // index i again.
    item.registryIndex = -1;
}
}  // namespace

void RenderRegistry::Add(Renderer& r) { AddTo(renderers_, r); }
void RenderRegistry::Remove(Renderer& r) { RemoveFrom(renderers_, r); }
void RenderRegistry::Add(Light& l) { AddTo(lights_, l); }
void RenderRegistry::Remove(Light& l) { RemoveFrom(lights_, l); }
void RenderRegistry::Add(ParticleEffect& p) { AddTo(particles_, p); }
void RenderRegistry::Remove(ParticleEffect& p) { RemoveFrom(particles_, p); }

void RenderRegistry::Add(RenderSettings& s) {
    if (std::find(settings_.begin(), settings_.end(), &s) == settings_.end()) settings_.push_back(&s);
}
void RenderRegistry::Remove(RenderSettings& s) { std::erase(settings_, &s); }

RenderSettings* RenderRegistry::settings() const { return settings_.empty() ? nullptr : settings_.front(); }

REGISTER_WORLD_SYSTEM(RenderRegistry, 890);
