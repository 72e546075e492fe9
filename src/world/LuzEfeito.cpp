/*
 * Spins the item's model or else its glow by 150 degrees per second, and can shrink the glow along
 * z.
 */
#include "world/LuzEfeito.h"

#include "platform/Services.h"

void LuzEfeito::Reflect(Reflector& r) {
    r.Field("itenTransform", itenTransform);
    r.Field("efeito", efeito);
    r.Field("contador", contador);
    r.Field("iten3D", iten3D);
}

void LuzEfeito::Update() {
    const float dt = Time::deltaTime();
    if (iten3D && itenTransform) {
        itenTransform->Rotate({0, -150.0f * dt, 0});
    } else if (efeito) {
        efeito->transform().Rotate({0, 0, -150.0f * dt});
    }
    if (contador >= 0.85f && efeito) {
        Transform& t = efeito->transform();
        const Vector3 s = t.localScale();
        // Each frame removes a share of what is left: at dt 0.02, k is 0.01 and a scale of 1
        // becomes 0.99.
        const float k = Mathf::Clamp(dt * 0.5f, 0.0f, 1.0f);
        t.SetLocalScale({s.x, s.y, s.z + (0.0f - s.z) * k});
    }
}

REGISTER_COMPONENT(LuzEfeito);
