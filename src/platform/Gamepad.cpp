/*
 * Keeps the state of each connected controller and merges them into one pad for readers. Button
 * changes, including those caused by triggers and by unplugging, go through Press, which compares
 * the merged state before and after to record edges. Edges gather until EndFrame clears them, so
 * they must be read before it runs. The Input functions read the current world's pad and give zero
 * or false without a world.
 */
#include "platform/Gamepad.h"

#include <algorithm>
#include <cmath>

#include "platform/Services.h"
#include "platform/World.h"

GamepadState::Pad* GamepadState::Find(int pad) {
    for (Pad& p : pads_)
        if (p.id == pad) return &p;
    return nullptr;
}

// A report from an unknown id connects that pad. The reference points into pads_, so it lasts only
// until a pad is added or removed.
GamepadState::Pad& GamepadState::FindOrConnect(int pad) {
    if (Pad* p = Find(pad)) return *p;
    pads_.push_back(Pad{pad});
    return pads_.back();
}

void GamepadState::Connect(int pad) { (void)FindOrConnect(pad); }

void GamepadState::Disconnect(int pad) {
    Pad* p = Find(pad);
    if (!p) return;
    // Released while the pad is still in the list, because Press needs it there to see the merged
    // button go up.
    for (size_t b = 0; b < kButtons; ++b) Press(*p, static_cast<PadButton>(b), false);
    // Copied out because erase_if shifts elements during the pass, which can overwrite the slot p
    // points at.
    const int id = p->id;
    std::erase_if(pads_, [&](const Pad& q) { return q.id == id; });
}

void GamepadState::Press(Pad& p, PadButton b, bool down) {
    const size_t i = idx(b);
    // Repeated reports make no edge. A press and release within one frame leave both edges set.
    if (p.held[i] == down) return;
    const bool before = Get(b);
    p.held[i] = down;
    const bool after = Get(b);
    // Edges of the merged pad: a second pad pressing what the first holds is no new press.
    if (!before && after) down_[i] = true;
    if (before && !after) up_[i] = true;
}

void GamepadState::SetButton(int pad, PadButton b, bool down) {
    if (b == PadButton::Count) return;
    Press(FindOrConnect(pad), b, down);
}

void GamepadState::SetAxis(int pad, PadAxis a, float value) {
    // Count would index past the axes, and a NaN would pass through the clamp.
    if (a == PadAxis::Count || !std::isfinite(value)) return;
    const bool trigger = a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger;
    value = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    Pad& p = FindOrConnect(pad);
    p.axes[static_cast<size_t>(a)] = value;
    if (!trigger) return;
    // Rising to 0.4 does nothing, 0.5 presses, falling back to 0.4 still holds, and 0.29 releases.
    const PadButton b = a == PadAxis::LeftTrigger ? PadButton::LeftTrigger : PadButton::RightTrigger;
    // Two thresholds, so a trigger resting near one of them does not chatter.
    if (value >= kTriggerDown)
        Press(p, b, true);
    else if (value < kTriggerUp)
        Press(p, b, false);
}

void GamepadState::EndFrame() {
    std::fill(std::begin(down_), std::end(down_), false);
    std::fill(std::begin(up_), std::end(up_), false);
}

bool GamepadState::Get(PadButton b) const {
    return std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.held[idx(b)]; });
}

float GamepadState::Axis(PadAxis a) const {
    float best = 0.0f;
    for (const Pad& p : pads_) {
        const float v = p.axes[static_cast<size_t>(a)];
        // Compares by size but keeps the sign: -0.8 beats 0.5. On a tie the earlier pad wins.
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

namespace {
const GamepadState* Pad() {
    World* w = World::Current();
    return w ? &w->input().pad() : nullptr;
}
}  // namespace

int Input::padCount() { return Pad() ? Pad()->count() : 0; }
bool Input::GetPadButton(PadButton b) { return Pad() && Pad()->Get(b); }
bool Input::GetPadButtonDown(PadButton b) { return Pad() && Pad()->GetDown(b); }
bool Input::GetPadButtonUp(PadButton b) { return Pad() && Pad()->GetUp(b); }
float Input::GetPadAxis(PadAxis a) { return Pad() ? Pad()->Axis(a) : 0.0f; }
