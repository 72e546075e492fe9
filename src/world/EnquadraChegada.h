#pragma once
// The chainsaw enemy's arrival seen before it is fought: as his scene starts, a camera of its
// own frames him from in front for a few seconds while the player's controls, look and HUD are
// held; then the player's camera and control come back. A game continued after the arrival
// began does not frame it again, and one saved while framing (the arrival's own checkpoint is)
// gets the player's camera, look and HUD back at once.
#include "platform/Behaviour.h"
#include "platform/Camera.h"
#include "platform/SaveGame.h"
#include "platform/UI.h"

class AtivarCenaMotoss;

class EnquadraChegada final : public Behaviour, public Persistent {
public:
    Ref<AtivarCenaMotoss> chegada;           // the arrival's trigger
    Ref<SceneObject> alvo;                   // who is framed
    Ref<SceneObject> camera;                 // the framing camera's object, inactive until then
    Ref<Camera> camJogo;                     // the player's camera, off while framed
    Ref<SceneObject> hud;                    // hidden while framed: its controls take no touch
    Ref<Behaviour> olhar;                    // the look control, held while framed
    Ref<VirtualJoystick> joystick;           // back to centre as control is taken
    float duracao = 2.5f;                    // seconds framed (game time)
    Vector3 deslocamento{1.4f, 1.5f, 4.0f};  // the camera in the framed one's frame: right, up, ahead
    float alturaAlvo = 1.3f;                 // the point looked at, above his feet

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void Persist(Reflector& r) override;

    [[nodiscard]] bool framing() const { return framing_; }

private:
    void Begin();
    void End();
    void Pose();
    bool seen_ = false;
    bool framing_ = false;
    bool heldMovement_ = false;  // the movement hold as it was before
    bool framedHere_ = false;    // framing begun in this load, not brought in by a save
    float elapsed_ = 0.0f;
};
