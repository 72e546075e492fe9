#pragma once
// A virtual camera with a third-person follow body: it follows a pivot from behind with a
// shoulder offset, damps the pivot's movement per axis, pulls in along the view ray so it
// never passes through walls, and places the rendering camera in the late step.
//
// Scene data: {"type": "FollowCamera", "follow": {"ref": "CamPivot"}, "camera": {"ref":
// "Main Camera", "component": "Camera"}, "shoulderOffset": [0.5, -0.3, 0], "cameraDistance": 2.5}
// Place the object after the pivot's driver so the camera uses this frame's pivot.
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Physics.h"

class Camera;

class FollowCamera final : public Behaviour {
public:
    FollowCamera();
    ~FollowCamera() override;

    Ref<SceneObject> follow;                    // the pivot: position to follow, rotation to look along
    Ref<Camera> camera;                         // the rendering camera to place (unset: one on this object)
    Vector3 shoulderOffset{0.5f, -0.4f, 0.0f};  // from the pivot, in its yaw frame
    float verticalArmLength = 0.4f;             // up from the shoulder, in the pivot's frame
    float cameraSide = 1.0f;                    // 1: shoulder offset as given, 0: mirrored, 0.5: centred
    float cameraDistance = 2.0f;                // behind the hand, along the view
    Vector3 damping{0.1f, 0.5f, 0.3f};          // seconds to close most of a pivot move: side, up, along the view
    float fieldOfView = 60.0f;                  // vertical, degrees
    float cameraRadius = 0.2f;                  // how close to a wall the lens may come
    int collisionMask = ~(1 << 2);              // what the camera cannot pass through
    std::string ignoreTag = "Player";           // colliders that never block (the character's own)
    float dampingFromCollision = 2.0f;          // seconds to ease back out once a wall is gone

    void Reflect(Reflector& r) override;
    void Start() override;
    void LateUpdate() override;

    // Jumps to the pivot without damping (after a teleport or on the first frame).
    void Snap();
    // Where the camera was put by the last late step.
    [[nodiscard]] Vector3 cameraPosition() const { return camPos_; }
    [[nodiscard]] Quaternion cameraRotation() const { return camRot_; }
    // The point the camera tracks (the pivot after damping).
    [[nodiscard]] Vector3 trackedPoint() const { return root_; }

private:
    void Place(float dt, bool snap);
    [[nodiscard]] float ClearDistance(Vector3 from, Vector3 dir, float maxDistance) const;

    Vector3 root_{};
    Vector3 camPos_{};
    Quaternion camRot_{};
    float pulledDistance_ = -1.0f;  // distance in use behind the hand; < 0 before the first step
    bool placed_ = false;
    mutable std::vector<RaycastHit> hits_;  // kept: the view is cleared twice a frame
};
