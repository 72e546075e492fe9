#pragma once
// The thumb controls laid out as the player chose in the options: bigger or smaller (about
// their screen corner, so a cluster keeps its spacing), fainter or stronger, and mirrored for
// the left hand (the joystick on the right, the action buttons on the left, the look area on
// the left half). The layout as shipped is kept and each change starts again from it, so the
// defaults give exactly that layout and a change shows in the frame it is made.
#include <vector>

#include "platform/Behaviour.h"
#include "platform/UI.h"

class LayoutControles final : public Behaviour {
public:
    std::vector<Ref<SceneObject>> controles;  // mirrored, scaled and faded (with their children)

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // Lays the controls out for these settings (from the shipped layout).
    void Apply(float scale, float opacity, bool mirrored);

private:
    struct Shipped {
        Ref<UIRect> rect;
        Vector2 anchorMin, anchorMax, pivot, position, size;
    };
    struct Tint {
        Ref<Graphic> graphic;
        float alpha;
        float handleAlpha;  // a joystick's handle
    };
    std::vector<Shipped> rects;
    std::vector<Tint> tints;
    float scale_ = 1.0f, opacity_ = 1.0f;
    bool mirrored_ = false;
};
