#pragma once
// Game controllers as behaviours see them. The host reports each connected pad's buttons and
// axes; readers get one merged pad: a button is held while any pad holds it, and an axis reads
// the pad that pushes it furthest. Pads come and go at any time: one unplugged lets go of
// everything it held (its buttons come up in that frame).
//
// Sticks read -1..1 with up and right positive; triggers 0..1 and also act as buttons, down
// past kTriggerDown and up again below kTriggerUp.
#include <cstddef>
#include <cstdint>
#include <vector>

enum class PadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftTrigger,
    RightTrigger,
    Count
};
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

class GamepadState final {
public:
    static constexpr float kTriggerDown = 0.5f;
    static constexpr float kTriggerUp = 0.3f;
    // A stick pushed less than this is at rest (pads seldom rest at exactly 0).
    static constexpr float kStickDeadZone = 0.2f;

    // Host side, `pad` being the host's id of the controller.
    void Connect(int pad);
    void Disconnect(int pad);
    void SetButton(int pad, PadButton b, bool down);
    void SetAxis(int pad, PadAxis a, float value);
    // End of a frame: down and up edges clear.
    void EndFrame();

    [[nodiscard]] int count() const { return static_cast<int>(pads_.size()); }
    [[nodiscard]] bool Get(PadButton b) const;
    [[nodiscard]] bool GetDown(PadButton b) const { return down_[idx(b)]; }
    [[nodiscard]] bool GetUp(PadButton b) const { return up_[idx(b)]; }
    [[nodiscard]] float Axis(PadAxis a) const;

private:
    static constexpr size_t kButtons = static_cast<size_t>(PadButton::Count);
    static constexpr size_t kAxes = static_cast<size_t>(PadAxis::Count);
    static size_t idx(PadButton b) { return static_cast<size_t>(b); }
    struct Pad {
        int id = 0;
        bool held[kButtons] = {};
        float axes[kAxes] = {};
    };
    Pad* Find(int pad);
    Pad& FindOrConnect(int pad);
    void Press(Pad& p, PadButton b, bool down);

    std::vector<Pad> pads_;
    bool down_[kButtons] = {};
    bool up_[kButtons] = {};
};

namespace Input {
// The merged pad of this frame (see GamepadState).
[[nodiscard]] int padCount();
[[nodiscard]] bool GetPadButton(PadButton b);
[[nodiscard]] bool GetPadButtonDown(PadButton b);
[[nodiscard]] bool GetPadButtonUp(PadButton b);
[[nodiscard]] float GetPadAxis(PadAxis a);
}  // namespace Input
