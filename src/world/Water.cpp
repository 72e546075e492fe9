/*
 * Moves the main texture of each listed renderer a little every frame, skipping entries that are
 * gone.
 */
#include "world/Water.h"

#include "platform/Services.h"

void Water::Reflect(Reflector& r) {
    r.Field("_renderer", _renderer);
    r.Field("offsetX", offsetX);
    r.Field("offsetY", offsetY);
}

void Water::Update() {
    const float dt = Time::deltaTime();
    for (auto& ref : _renderer) {
        Renderer* rend = ref.get();
        if (!rend) continue;
        Material& m = rend->material();
        // Scaling by dt keeps the speed independent of frame rate: 0.1 per second over a 0.02 s
        // frame adds 0.002.
        m.SetTextureOffset("_MainTex", m.GetTextureOffset("_MainTex") + Vector2{offsetX * dt, offsetY * dt});
    }
}

REGISTER_COMPONENT(Water);
