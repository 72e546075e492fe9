#pragma once
// A camera: what the renderer draws from, and the source of rays through screen points.
#include <string>

#include "platform/Behaviour.h"

class Camera final : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 200.0f;
    float depth = 0.0f;  // cameras draw in increasing depth; the deepest is on top
    Color backgroundColor{0.02f, 0.03f, 0.05f, 1.0f};
    bool clearDepthOnly = false;  // draws over the cameras below it (the case screen)
    int cullingMask = -1;         // layers it draws
    Rect viewport{0, 0, 1, 1};    // normalised rectangle of the screen it draws into

    void Reflect(Reflector& r) override;

    // Ray from the camera through a screen point in pixels (origin bottom left).
    [[nodiscard]] Ray ScreenPointToRay(Vector2 screenPoint) const;
    // Screen point in pixels of a world point; z is the distance in front of the camera.
    [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 world) const;
    [[nodiscard]] float aspect() const;
    [[nodiscard]] Matrix4 viewMatrix() const;
    [[nodiscard]] Matrix4 projectionMatrix() const;

    // The enabled camera tagged "MainCamera", else the first enabled camera.
    [[nodiscard]] static Camera* main();
};
