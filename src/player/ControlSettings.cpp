/*
 * Reads each control setting from the preferences on every call and keeps the two numeric ones
 * usable.
 */
#include "player/ControlSettings.h"

#include <algorithm>
#include <cmath>

namespace {
float Within(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
}  // namespace

float ControlSettings::ButtonScale() {
    return Within(PlayerPrefs::GetFloat(ButtonScaleKey, 1.0f), kMinScale, kMaxScale, 1.0f);
}
float ControlSettings::ButtonOpacity() {
    return Within(PlayerPrefs::GetFloat(ButtonOpacityKey, 1.0f), kMinOpacity, kMaxOpacity, 1.0f);
}
bool ControlSettings::LeftHanded() { return PlayerPrefs::GetInt(LeftHandedKey, 0) != 0; }
bool ControlSettings::InvertLook() { return PlayerPrefs::GetInt(InvertLookKey, 0) != 0; }
