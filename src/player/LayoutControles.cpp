/*
 * Captures the shipped rectangles and alphas once at start, then polls the settings each frame and
 * lays the controls out again only when one differs from the last applied. Every layout is
 * computed from the captured values, not the current ones, so repeated changes do not accumulate.
 */
#include "player/LayoutControles.h"

#include "player/ControlSettings.h"

REGISTER_COMPONENT(LayoutControles);

void LayoutControles::Reflect(Reflector& r) { r.Field("controles", controles); }

void LayoutControles::Start() {
    for (const Ref<SceneObject>& c : controles) {
        if (!c) continue;
        // Only the control's own place moves; its children follow it.
        if (UIRect* r = c->GetComponent<UIRect>())
            rects.push_back({Ref<UIRect>(r), r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition, r->sizeDelta});
        for (Graphic* g : c->GetComponentsInChildren<Graphic>(true)) {
            auto* j = dynamic_cast<VirtualJoystick*>(g);
            tints.push_back({Ref<Graphic>(g), g->color.a, j ? j->handleColor.a : 0.0f});
        }
    }
    // Default settings equal the initial scale_, opacity_ and mirrored_, so Apply is not called
    // and the scene's own values stay untouched.
    Update();
}

void LayoutControles::Update() {
    const float scale = ControlSettings::ButtonScale();
    const float opacity = ControlSettings::ButtonOpacity();
    const bool mirrored = ControlSettings::LeftHanded();
    if (scale != scale_ || opacity != opacity_ || mirrored != mirrored_) Apply(scale, opacity, mirrored);
}

void LayoutControles::Apply(float scale, float opacity, bool mirrored) {
    scale_ = scale, opacity_ = opacity, mirrored_ = mirrored;
    for (const Shipped& s : rects) {
        UIRect* r = s.rect.get();
        if (!r) continue;
        Vector2 amin = s.anchorMin, amax = s.anchorMax, pivot = s.pivot, pos = s.position * scale;
        if (mirrored) {
            // Reflected across the screen's vertical middle line.
            amin.x = 1.0f - s.anchorMax.x;
            // Min and max trade places so that min stays the smaller: anchors 0.7 to 0.9 become
            // 0.1 to 0.3.
            amax.x = 1.0f - s.anchorMin.x;
            pivot.x = 1.0f - s.pivot.x;
            pos.x = -pos.x;
        }
        r->anchorMin = amin;
        r->anchorMax = amax;
        r->pivot = pivot;
        r->anchoredPosition = pos;
        r->sizeDelta = s.size * scale;
    }
    for (const Tint& t : tints) {
        Graphic* g = t.graphic.get();
        if (!g) continue;
        g->color.a = t.alpha * opacity;
        // The handle has a colour of its own, so fading the graphic alone would leave it at full
        // strength.
        if (auto* j = dynamic_cast<VirtualJoystick*>(g)) j->handleColor.a = t.handleAlpha * opacity;
    }
}
