#pragma once
// The control settings a player chooses in the options: the HUD's button size and opacity, the
// left-handed (mirrored) layout and inverted look. Kept in the preferences under their own keys;
// the defaults are the layout as shipped. Read where used, each frame, so a change applies at once.
#include "platform/Services.h"

namespace ControlSettings {
inline constexpr const char* ButtonScaleKey = "HudButtonScale";
inline constexpr const char* ButtonOpacityKey = "HudButtonOpacity";
inline constexpr const char* LeftHandedKey = "LeftHanded";
inline constexpr const char* InvertLookKey = "InvertLook";

// Sizes and opacities players may choose (a stored value outside is brought inside).
inline constexpr float kMinScale = 0.75f, kMaxScale = 1.35f;
inline constexpr float kMinOpacity = 0.25f, kMaxOpacity = 1.0f;

[[nodiscard]] float ButtonScale();    // 1: as shipped
[[nodiscard]] float ButtonOpacity();  // 1: as shipped (a factor on each control's own alpha)
[[nodiscard]] bool LeftHanded();
[[nodiscard]] bool InvertLook();
}  // namespace ControlSettings
