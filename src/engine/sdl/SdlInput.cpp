#include "engine/sdl/SdlInput.h"

#include <algorithm>

#include <SDL.h>

namespace {
const Touch* TouchOf(const InputState& in, int id) {
    for (const Touch& t : in.touches())
        if (t.fingerId == id) return &t;
    return nullptr;
}
}  // namespace

void SdlInput::SetSizes(int drawableW, int drawableH, int windowW, int windowH) {
    drawW_ = std::max(1, drawableW), drawH_ = std::max(1, drawableH);
    winW_ = std::max(1, windowW), winH_ = std::max(1, windowH);
}

Vector2 SdlInput::FromNormalized(float x, float y) const {
    return {x * static_cast<float>(drawW_), (1.0f - y) * static_cast<float>(drawH_)};
}

Vector2 SdlInput::FromWindow(int x, int y) const {
    float sx = static_cast<float>(drawW_) / static_cast<float>(winW_), sy = static_cast<float>(drawH_) / static_cast<float>(winH_);
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(winH_ - y) - 0.5f) * sy};
}

SdlInput::Finger* SdlInput::FindFinger(int64_t device, int64_t finger) {
    for (Finger& f : fingers_)
        if (f.device == device && f.finger == finger && f.id >= 0) return &f;
    return nullptr;
}

int SdlInput::FreeId() const {
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id || f.id == -id - 2; }))
            return id;
}

void SdlInput::BeginFrame(InputState& in) {
    // Fingers whose Ended frame is over free their ids (kept as -id - 2 until then).
    std::erase_if(fingers_, [](const Finger& f) { return f.id < -1; });
    for (Finger& f : fingers_)
        if (f.liftPending) {
            Touch t;
            t.fingerId = f.id;
            t.position = f.position;
            t.phase = TouchPhase::Ended;
            in.SetTouch(t);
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
    t.fingerId = f.id;
    t.position = p;
    t.phase = TouchPhase::Began;
    in.SetTouch(t);
}

void SdlInput::Move(int64_t device, int64_t finger, Vector2 p, InputState& in) {
    Finger* f = FindFinger(device, finger);
    if (!f || f->liftPending) return;
    const Touch* cur = TouchOf(in, f->id);
    Touch t;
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
        t.phase = TouchPhase::Moved;
        t.deltaPosition = step;
    }
    f->position = p;
    in.SetTouch(t);
}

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
    t.fingerId = f->id;
    t.position = p;
    t.deltaPosition = p - f->position + (cur && cur->phase == TouchPhase::Moved ? cur->deltaPosition : Vector2{});
    t.phase = cancelled ? TouchPhase::Canceled : TouchPhase::Ended;
    in.SetTouch(t);
    f->position = p;
    f->id = -f->id - 2;
}

void SdlInput::LiftPinned(InputState& in) {
    for (int64_t f : pinned_)
        if (Finger* finger = FindFinger(kMouseDevice, f)) Up(kMouseDevice, f, finger->position, in, false);
    pinned_.clear();
}

void SdlInput::Handle(const SDL_Event& e, InputState& in) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: quit_ = true; break;
        case SDL_APP_WILLENTERBACKGROUND:
            background_ = true;
            ++leaves_;
            break;
        case SDL_APP_DIDENTERFOREGROUND: background_ = false; break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // made from the mouse, which we read itself
            Vector2 p = FromNormalized(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN) Down(e.tfinger.touchId, e.tfinger.fingerId, p, in);
            else if (e.type == SDL_FINGERMOTION) Move(e.tfinger.touchId, e.tfinger.fingerId, p, in);
            else Up(e.tfinger.touchId, e.tfinger.fingerId, p, in, false);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Down(kMouseDevice, mouseFinger_, FromWindow(e.button.x, e.button.y), in);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                Move(kMouseDevice, mouseFinger_, FromWindow(e.motion.x, e.motion.y), in);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                if (shift_ && FindFinger(kMouseDevice, mouseFinger_)) {
                    pinned_.push_back(mouseFinger_++);  // stays down; the next press is a new finger
                } else {
                    Up(kMouseDevice, mouseFinger_, FromWindow(e.button.x, e.button.y), in, false);
                }
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.scancode == SDL_SCANCODE_LSHIFT || e.key.keysym.scancode == SDL_SCANCODE_RSHIFT) shift_ = true;
            if (!e.key.repeat)
                if (Key k = KeyOf(e.key.keysym.scancode); k != Key::None) {
                    in.PressKey(k);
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
        case SDL_WINDOWEVENT:
            // Keys held while the window lost focus never report their release: let them go.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                ++leaves_;
                for (Key k : held_) in.ReleaseKey(k);
                held_.clear();
                shift_ = false;
                LiftPinned(in);
            }
            break;
        default: break;
    }
}

Key SdlInput::KeyOf(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    switch (sc) {
        case SDL_SCANCODE_0: return Key::Num0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_AC_BACK: return Key::Escape;  // Android's back button
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        case SDL_SCANCODE_F1: return Key::F1;
        case SDL_SCANCODE_F2: return Key::F2;
        case SDL_SCANCODE_F12: return Key::F12;
        default: return Key::None;
    }
}
