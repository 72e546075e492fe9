/*
 * Turns SDL events into the touches, keys and pad state of an InputState. Fingers and the left
 * mouse button share one path: Handle converts their position to drawable pixels with y upwards,
 * and Down, Move and Up keep an entry in fingers_ and publish a Touch from it. Each frame needs
 * SetSizes first, then BeginFrame, then Handle for the events, because BeginFrame shows the lifts
 * put off from the last frame and frees used ids. An entry's id tells its state: 0 or more is a
 * finger still down, -id - 2 one that has ended but reserves its id until the next BeginFrame.
 */
#include "engine/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace {
// Lets Move and Up see which phase the InputState now holds for a finger, so that they can keep a
// Began or add to a movement; null when it has no such touch.
const Touch* TouchOf(const InputState& in, int id) {
    for (const Touch& t : in.touches())
        if (t.fingerId == id) return &t;
    return nullptr;
}
}  // namespace

// The handles have to be closed while SDL's game controller subsystem is still up, which is why
// the host declares the subsystem before its SdlInput.
SdlInput::~SdlInput() {
    for (const Controller& c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c.handle));
}

void SdlInput::SetSizes(int drawableW, int drawableH, int windowW, int windowH) {
    // At least 1 each: FromWindow divides by the window size, which must not be zero.
    drawW_ = std::max(1, drawableW), drawH_ = std::max(1, drawableH);
    winW_ = std::max(1, windowW), winH_ = std::max(1, windowH);
}

Vector2 SdlInput::FromNormalized(float x, float y) const {
    // SDL measures y from the top, touches from the bottom: on a 1280x720 drawable (0.25, 0.25)
    // becomes (320, 540).
    return {x * static_cast<float>(drawW_), (1.0f - y) * static_cast<float>(drawH_)};
}

Vector2 SdlInput::FromWindow(int x, int y) const {
    float sx = static_cast<float>(drawW_) / static_cast<float>(winW_),
          sy = static_cast<float>(drawH_) / static_cast<float>(winH_);
    // The half aims at the pixel's centre. For a 640x360 window on a 1280x720 drawable both scales
    // are 2, so the top left pixel (0, 0) becomes (1, 719) and the bottom row, y = 359, lands at
    // 1.
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(winH_ - y) - 0.5f) * sy};
}

// Ended entries are passed over, so a finger that lifts and comes down again within a frame gets a
// new entry and id. The pointer goes into fingers_ and holds only until entries are added or
// erased.
SdlInput::Finger* SdlInput::FindFinger(int64_t device, int64_t finger) {
    for (Finger& f : fingers_)
        if (f.device == device && f.finger == finger && f.id >= 0) return &f;
    return nullptr;
}

// The smallest id neither held nor reserved by an entry that has ended. With entries 0 and -3, id
// 0 is held and id 1 is reserved, so the answer is 2.
int SdlInput::FreeId() const {
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(),
                         [&](const Finger& f) { return f.id == id || f.id == -id - 2; }))
            return id;
}

void SdlInput::BeginFrame(InputState& in) {
    // Fingers whose Ended frame is over free their ids (kept as -id - 2 until then).
    std::erase_if(fingers_, [](const Finger& f) { return f.id < -1; });
    // This has to follow the erase above: the entries ended here must keep their ids reserved for
    // the whole frame that shows the lift, and erasing afterwards would free them at once.
    for (Finger& f : fingers_)
        if (f.liftPending) {
            Touch t;
            t.mouse = f.device == kMouseDevice;
            t.fingerId = f.id;
            t.position = f.position;
            t.phase = TouchPhase::Ended;
            in.SetTouch(t);
            // Id 0 becomes -2 and id 3 becomes -5; the same sum turns them back.
            f.id = -f.id - 2;
        }
}

void SdlInput::Down(int64_t device, int64_t finger, Vector2 p, InputState& in) {
    if (FindFinger(device, finger)) {
        Move(device, finger, p, in);  // a lost lift: take it as a move
        return;
    }
    Finger f{device, finger, FreeId(), p};
    fingers_.push_back(f);
    Touch t;
    t.mouse = device == kMouseDevice;
    t.fingerId = f.id;
    t.position = p;
    t.phase = TouchPhase::Began;
    in.SetTouch(t);
}

// Several moves in one frame add up to one delta: from x = 10, moves to 13 and then 18 publish
// deltas of 3 and then 8. A finger whose lift is pending stays where it was lifted, since
// BeginFrame will publish that position.
void SdlInput::Move(int64_t device, int64_t finger, Vector2 p, InputState& in) {
    Finger* f = FindFinger(device, finger);
    if (!f || f->liftPending) return;
    const Touch* cur = TouchOf(in, f->id);
    Touch t;
    t.mouse = device == kMouseDevice;
    t.fingerId = f->id;
    t.position = p;
    Vector2 step = p - f->position;
    if (cur && cur->phase == TouchPhase::Began) {
        t.phase = TouchPhase::Began;  // went down this frame: it keeps its Began
        t.deltaPosition = cur->deltaPosition + step;
    } else if (cur && cur->phase == TouchPhase::Moved) {
        t.phase = TouchPhase::Moved;
        t.deltaPosition = cur->deltaPosition + step;
    } else {
        // No Began or Moved to add to, so the sum starts with this step.
        t.phase = TouchPhase::Moved;
        t.deltaPosition = step;
    }
    f->position = p;
    in.SetTouch(t);
}

// Ends a finger at once, or leaves it to the next BeginFrame when its Began has not yet been seen
// by a frame; replacing that Began would lose a quick tap.
void SdlInput::Up(int64_t device, int64_t finger, Vector2 p, InputState& in, bool cancelled) {
    Finger* f = FindFinger(device, finger);
    if (!f || f->liftPending) return;
    const Touch* cur = TouchOf(in, f->id);
    if (cur && cur->phase == TouchPhase::Began) {
        // Down and up between two frames: show the press now and the lift next frame.
        f->liftPending = true;
        f->position = p;
        return;
    }
    Touch t;
    t.mouse = device == kMouseDevice;
    t.fingerId = f->id;
    t.position = p;
    // The last touch carries the movement of the whole frame: moved from 10 to 13 and lifted at
    // 15, its delta is 2 + 3 = 5.
    t.deltaPosition = p - f->position + (cur && cur->phase == TouchPhase::Moved ? cur->deltaPosition : Vector2{});
    t.phase = cancelled ? TouchPhase::Canceled : TouchPhase::Ended;
    in.SetTouch(t);
    f->position = p;
    // From here FindFinger no longer sees the entry, but FreeId still does.
    f->id = -f->id - 2;
}

// Lifts the mouse fingers left down by shift, each at its last position. A press still held by the
// button is not in pinned_ and stays down.
void SdlInput::LiftPinned(InputState& in) {
    for (int64_t f : pinned_)
        if (Finger* finger = FindFinger(kMouseDevice, f)) Up(kMouseDevice, f, finger->position, in, false);
    pinned_.clear();
}

// Runs on loss of focus and on going to the background, and may run twice for one departure: the
// key and pin lists are emptied, so nothing in them is released again. The host compares leaves_
// before and after the events to decide on a checkpoint.
void SdlInput::Leave(InputState& in) {
    ++leaves_;
    in.LeaveForeground();
    // Keys held while the game was left never report their release: let them go.
    for (Key k : held_) in.ReleaseKey(k);
    held_.clear();
    shift_ = false;
    LiftPinned(in);
    // Pads are not heard without focus either: what they held lets go.
    for (const Controller& c : controllers_) {
        // Only the InputState's side is renewed; the SDL handle stays open, so the pad's later
        // events still arrive under the same id.
        in.pad().Disconnect(c.instanceId);
        in.pad().Connect(c.instanceId);
    }
}

void SdlInput::ControllerAdded(int deviceIndex, InputState& in) {
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        std::fprintf(stderr, "aldeia: a game controller could not be opened: %s\n", SDL_GetError());
        return;
    }
    // The device index serves only for opening; the instance id names the pad from here on.
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    // SDL reports pads present at start-up once more when they are opened: one entry each.
    if (std::any_of(controllers_.begin(), controllers_.end(),
                    [&](const Controller& c) { return c.instanceId == id; })) {
        // SDL counts the opens of a controller, so this gives back the extra one and the stored
        // handle stays valid.
        SDL_GameControllerClose(gc);
        return;
    }
    controllers_.push_back({id, gc});
    in.pad().Connect(id);
}

void SdlInput::ControllerRemoved(int instanceId, InputState& in) {
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
        if (it->instanceId == instanceId) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(it->handle));
            controllers_.erase(it);
            break;
        }
    in.pad().Disconnect(instanceId);
}

void SdlInput::ControllerAxis(int instanceId, int axis, int value, InputState& in) {
    // Sticks report -32768 to 32767 and triggers 0 to 32767, so 16384 becomes about 0.5 and a
    // fully pulled trigger 1.
    const float v = static_cast<float>(value) / 32767.0f;
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            in.pad().SetAxis(instanceId, PadAxis::LeftX, v);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            in.pad().SetAxis(instanceId, PadAxis::LeftY, -v);
            break;  // SDL: down positive
        case SDL_CONTROLLER_AXIS_RIGHTX:
            in.pad().SetAxis(instanceId, PadAxis::RightX, v);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            in.pad().SetAxis(instanceId, PadAxis::RightY, -v);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            in.pad().SetAxis(instanceId, PadAxis::LeftTrigger, v);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            in.pad().SetAxis(instanceId, PadAxis::RightTrigger, v);
            break;
        default:
            break;
    }
}

PadButton SdlInput::PadButtonOf(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            // Count means a button with no counterpart here, such as the guide button;
            // SdlHost::ParsePress refuses a script that names one.
            return PadButton::Count;
    }
}

void SdlInput::Handle(const SDL_Event& e, InputState& in) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            background_ = true;
            Leave(in);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            ++returns_;
            break;
        // Counted as a return too, so that the host checks the GL context after it.
        case SDL_RENDER_DEVICE_RESET:
            ++returns_;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // made from the mouse, which we read itself
            Vector2 p = FromNormalized(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN)
                Down(e.tfinger.touchId, e.tfinger.fingerId, p, in);
            else if (e.type == SDL_FINGERMOTION)
                Move(e.tfinger.touchId, e.tfinger.fingerId, p, in);
            else
                Up(e.tfinger.touchId, e.tfinger.fingerId, p, in, false);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Down(kMouseDevice, mouseFinger_, FromWindow(e.button.x, e.button.y), in);
            break;
        case SDL_MOUSEMOTION:
            // Movement without the left button held is no touch and is ignored.
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                Move(kMouseDevice, mouseFinger_, FromWindow(e.motion.x, e.motion.y), in);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                // Shift lets one mouse act as several fingers: a release with shift held pins
                // finger n where it is, and the next press becomes n + 1. The search makes sure
                // there is a press to pin.
                if (shift_ && FindFinger(kMouseDevice, mouseFinger_)) {
                    pinned_.push_back(mouseFinger_++);  // stays down; the next press is a new finger
                } else {
                    Up(kMouseDevice, mouseFinger_, FromWindow(e.button.x, e.button.y), in, false);
                }
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.scancode == SDL_SCANCODE_LSHIFT || e.key.keysym.scancode == SDL_SCANCODE_RSHIFT)
                shift_ = true;
            // Auto-repeat would otherwise count as new presses of a key that never came up.
            if (!e.key.repeat)
                if (Key k = KeyOf(e.key.keysym.scancode); k != Key::None) {
                    in.PressKey(k);
                    // Listed once each, for Leave to release if the key's own release never
                    // arrives.
                    if (std::find(held_.begin(), held_.end(), k) == held_.end()) held_.push_back(k);
                }
            break;
        case SDL_KEYUP:
            if (e.key.keysym.scancode == SDL_SCANCODE_LSHIFT || e.key.keysym.scancode == SDL_SCANCODE_RSHIFT) {
                shift_ = false;
                LiftPinned(in);
            }
            if (Key k = KeyOf(e.key.keysym.scancode); k != Key::None) {
                in.ReleaseKey(k);
                std::erase(held_, k);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index; in the removal, button and axis events below it is
            // the instance id.
            ControllerAdded(e.cdevice.which, in);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            ControllerRemoved(e.cdevice.which, in);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            in.pad().SetButton(e.cbutton.which, PadButtonOf(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            ControllerAxis(e.caxis.which, e.caxis.axis, e.caxis.value, in);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                focused_ = false;
                Leave(in);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focused_ = true;
            }
            break;
        default:
            break;
    }
}

// Also serves SdlHost::ParsePress, which refuses a name that ends as None. The two ranges rely on
// Key having its letters, and Num1 to Num9, in unbroken order as SDL does: C lies 2 past A, giving
// Key::A + 2. SDL puts 0 after 9, so it is handled apart.
Key SdlInput::KeyOf(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;  // Android's back button
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        case SDL_SCANCODE_F1:
            return Key::F1;
        case SDL_SCANCODE_F2:
            return Key::F2;
        case SDL_SCANCODE_F12:
            return Key::F12;
        default:
            return Key::None;
    }
}
