#pragma once
// A hinged door: the player kicks it open from a spot in front of it, an enemy pushes it open,
// and it swings shut once both have left its exit zone.
#include "platform/Animator.h"
#include "platform/Behaviour.h"
#include "platform/UI.h"
#include "world/PortaExit.h"

class AbrirPortas final : public Behaviour {
public:
    Ref<PortaExit> portaExit;
    Ref<Transform> Ponto;        // where the player is drawn to during the kick
    Ref<Button> ButaoPorta;      // the kick-door button (may be shared by several doors)
    Ref<SceneObject> Tolvo_Obj;  // the player character
    Ref<Animator> animator;      // the player character's
    Ref<SceneObject> Porta_obj;  // the door leaf
    Quaternion frentePorta;      // the player's world rotation facing the door
    Quaternion AberturaPorta;    // the leaf's local rotation when open
    Quaternion RotacZero;        // the leaf's local rotation when shut
    bool portaFerro = false;     // marks an iron door for the scene; the door logic ignores it

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Click of the kick-door button: only the door holding the player's marker starts a kick.
    void But_AbrirPorta();
    // The enemy half of the per-frame step.
    void ZombieAbrirPorta();

private:
    friend struct DoorTestAccess;
    float contadorPortaAberta = 0.0f;
    float Contador_ = 0.0f;
    bool AbriBool = false;
    bool Trava = false;
    bool portaAbertaPe = false;
    bool chutePorta = false;
    bool abrirPortasZombie = false;
};
