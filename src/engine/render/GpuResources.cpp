#include "engine/render/GpuResources.h"

#include <algorithm>
#include <vector>

namespace {
// GL is used from the frame's thread only, so the registry needs no lock.
std::vector<GpuHolder*>& Holders() {
    static std::vector<GpuHolder*> list;
    return list;
}
unsigned g_losses = 0;
}  // namespace

GpuHolder::GpuHolder() { Holders().push_back(this); }

GpuHolder::~GpuHolder() { std::erase(Holders(), this); }

void GpuContext::Lost() {
    ++g_losses;
    // A holder forgets only: none joins or leaves while the list is walked.
    for (GpuHolder* h : Holders()) h->ForgetGpuNames();
}

unsigned GpuContext::losses() { return g_losses; }

size_t GpuContext::holders() { return Holders().size(); }
