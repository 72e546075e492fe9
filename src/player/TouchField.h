#pragma once
// A touch area of the game screen that remembers whether a finger is on it.
#include "platform/Behaviour.h"
#include "platform/UI.h"

class TouchField final : public Behaviour {
public:
    bool Pressed = false;  // between a pointer down and the next pointer up on the element

    void OnPointerDown(const PointerEvent& e) override {
        Pressed = true;
        PointerId = e.pointerId;
    }
    void OnPointerUp(const PointerEvent& e) override {
        (void)e;
        Pressed = false;
    }

    [[nodiscard]] int pointerId() const { return PointerId; }

protected:
    int PointerId = 0;  // the pointer of the last press on the element
};
