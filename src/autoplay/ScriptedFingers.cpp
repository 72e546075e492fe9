#include "autoplay/ScriptedFingers.h"

#include "platform/UI.h"
#include "platform/World.h"

void ScriptedFingers::Set(int id, TouchPhase phase, Vector2 position, Vector2 delta) {
    Touch t;
    t.fingerId = id;
    t.phase = phase;
    t.position = position;
    t.deltaPosition = delta;
    world_.input().SetTouch(t);
}

void ScriptedFingers::BeginFrame() {
    if (tapPhase_ == 1) {
        Set(kTapFinger, TouchPhase::Ended, tapAt_);
        tapPhase_ = 2;
    } else if (tapPhase_ == 2) {
        tapPhase_ = 0;  // one frame with no finger before the next tap
    }
    // Drag with 4 frames takes six calls: Began at the start, moves to 1/4, 2/4, 3/4 and 4/4 of
    // the way, then Ended.
    if (dragFrame_ >= 0) {
        if (dragFrame_ == 0) {
            dragAt_ = dragFrom_;
            Set(kDragFinger, TouchPhase::Began, dragAt_);
        } else if (dragFrame_ <= dragFrames_) {
            const Vector2 next = dragFrom_ + (dragTo_ - dragFrom_) * (static_cast<float>(dragFrame_) / dragFrames_);
            Set(kDragFinger, TouchPhase::Moved, next, next - dragAt_);
            dragAt_ = next;
        } else {
            Set(kDragFinger, TouchPhase::Ended, dragAt_);
            // The increment below turns -2 into -1, the idle value that dragging() tests for.
            dragFrame_ = -2;
        }
        ++dragFrame_;
    }
}

bool ScriptedFingers::Tap(const Graphic& g) {
    if (tapPhase_ != 0) return false;
    tapAt_ = g.screenRect().center();
    Set(kTapFinger, TouchPhase::Began, tapAt_);
    tapPhase_ = 1;
    return true;
}

void ScriptedFingers::Stick(const VirtualJoystick& stick, Vector2 direction) {
    const Rect r = stick.screenRect();
    const float radius = std::min(r.width, r.height) * 0.5f;
    const Vector2 target = r.center() + direction * (radius * 0.95f);
    // The stick let the thumb go (hidden under it a moment, reset by the game): lift it and put
    // it down again, as a person would.
    if (stickDown_ && !stick.held()) {
        Set(kStickFinger, TouchPhase::Ended, stickAt_);
        stickDown_ = false;
        return;
    }
    if (!stickDown_) {
        // Down on the centre, then out to the push on the next frames, as a thumb goes.
        stickAt_ = r.center();
        Set(kStickFinger, TouchPhase::Began, stickAt_);
        stickDown_ = true;
        return;
    }
    if ((target - stickAt_).magnitude() < 0.5f) return;
    Set(kStickFinger, TouchPhase::Moved, target, target - stickAt_);
    stickAt_ = target;
}

void ScriptedFingers::ReleaseStick() {
    if (!stickDown_) return;
    Set(kStickFinger, TouchPhase::Ended, stickAt_);
    stickDown_ = false;
}

void ScriptedFingers::Look(Vector2 pixels) {
    const float w = static_cast<float>(world_.input().screenWidth());
    const float h = static_cast<float>(world_.input().screenHeight());
    // Clear of the buttons on the right: between the screen's middle and the action buttons.
    const Vector2 start{w * 0.6f, h * 0.55f};
    if (!lookDown_) {
        lookAt_ = start;
        Set(kLookFinger, TouchPhase::Began, lookAt_);
        lookDown_ = true;
        return;  // the drag starts on the next frame
    }
    const Vector2 next = lookAt_ + pixels;
    // At width 1000 the finger starts at x 600 and may go from 520 to 660. A step that would leave
    // is dropped, and the next call only puts the finger down again, so two calls pass without
    // turning. A single step of 70 to the right never fits, so large turns must be split.
    if (next.x < w * 0.52f || next.x > w * 0.66f || next.y < h * 0.3f || next.y > h * 0.8f) {
        ReleaseLook();
        return;
    }
    if (pixels.magnitude() < 0.01f) return;
    Set(kLookFinger, TouchPhase::Moved, next, pixels);
    lookAt_ = next;
}

void ScriptedFingers::ReleaseLook() {
    if (!lookDown_) return;
    Set(kLookFinger, TouchPhase::Ended, lookAt_);
    lookDown_ = false;
}

// A tap or drag under way is left to BeginFrame, which sends its Ended.
void ScriptedFingers::ReleaseAll() {
    ReleaseStick();
    ReleaseLook();
}

void ScriptedFingers::Drag(Vector2 from, Vector2 to, int frames) {
    dragFrom_ = from;
    dragTo_ = to;
    // With at least one frame, a Moved to the end point always comes before the Ended.
    dragFrames_ = frames < 1 ? 1 : frames;
    dragFrame_ = 0;
}
