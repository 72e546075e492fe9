/*
 * Counts Update calls and, once the interval has passed, writes their average rate to the label
 * and starts a new count.
 */
#include "menus/FPSCounter.h"

#include <cmath>

#include "platform/Services.h"

REGISTER_COMPONENT(FPSCounter);

void FPSCounter::Reflect(Reflector& r) {
    r.Field("texto", texto);
    r.Field("updateInterval", updateInterval);
}

void FPSCounter::Update() {
    ++frames;
    float now = Time::realtimeSinceStartup();
    // Example: 31 frames over 0.51 s give 60.8, shown as "FPS: 61".
    if (now > lastInterval + updateInterval) {
        float fps = static_cast<float>(frames) / (now - lastInterval);
        // nearbyint rounds halves to the even neighbour.
        texto->text = "FPS: " + std::to_string(static_cast<long long>(std::nearbyint(fps)));
        frames = 0;
        lastInterval = now;
    }
}
