#pragma once
// The camera pivot: yaw and pitch from touch drags and the joystick, the quick turn, and the
// follow camera's shoulder offset, damping and field of view per aim mode.
#include "platform/Animator.h"
#include "platform/Behaviour.h"
#include "platform/Services.h"
#include "platform/UI.h"

class FollowCamera;
class TrocaArmas;
class PlayerController;
class BoxCollider;

class Cam final : public Behaviour {
public:
    Cam();
    ~Cam() override;

    Ref<Animator> anim;  // receives "QuickTurn"

    // ---- scene data (private in the design)
    Ref<VirtualJoystick> moveJoystick;  // its horizontal axis turns the yaw
    Ref<FollowCamera> cineCam;
    Ref<TrocaArmas> trocaArmas;
    Ref<VirtualJoystick> joystick;  // reset to centre every frame while aiming
    Ref<PlayerController> jpc;
    Ref<SceneObject> target;  // its pitch goes to the spine and the grenade node
    Ref<SceneObject> player;
    Ref<SceneObject> spine;
    Ref<SceneObject> miraGN;
    Ref<BoxCollider> colisorFaca;

    float _Sensitivity = 0.0f;  // overwritten every frame from the carried settings
    float _MinX = 0.0f;         // pitch limits, degrees
    float _MaxX = 0.0f;
    float rigW = 0.0f;

    float x = 0.0f, y = 0.0f;  // copies of _xInput and _yInput
    Vector3 _withoutAimShoulderOffset{};
    Vector3 _aimWeaponShoulderOffset{};
    Vector3 _aimKnifeShoulderOffset{};
    Vector3 _aimGranadeShoulderOffset{};

    // The camera's yaw and pitch, degrees.
    static inline float _xInput = 0.0f;
    static inline float _yInput = 0.0f;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void HandleCorrerChanged(bool newValue);
    void HandleMiraChanged(bool newValue);
    void HandleMiraFChanged(bool newValue);
    void HandleRotacionaChanged(bool newValue);

    // Turns the look as a drag of `delta` pixels does (the game controller's right stick).
    void Look(Vector2 delta);

private:
    friend struct PlayerTestAccess;
    void ProcessTouch(const Touch& touch);
    Routine DelayQuickTurn();

    float fovTarget = 0.0f;
    bool delayQuickTurn = true;  // false during the cool-down after a quick turn
    bool resetaCam = false;
    bool resetaCamF = false;
    bool rotaciona = false;         // a quick turn is requested
    bool semHolderAvisado = false;  // the missing carried-data holder has been reported
    Vector3 _camShoulderOffset{};   // applied to the follow body at the start of the next late step
};
