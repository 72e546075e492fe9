/*
 * Launches a thrown grenade, sets it off and removes what it leaves behind. After the launch in
 * Start, kind 1 waits for the timer in Update, while kinds 2 and 3 go off in OnCollisionEnter,
 * which also starts that timer. Both paths run AtivaEfeito, and the timer ends in Destroy. The
 * flag detonou closes the collision path and terminou the timer path, so neither stage repeats.
 */
#include "combat/Granadas.h"

#include "combat/TrocaArmas.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "player/PlayerController.h"

void Granadas::Reflect(Reflector& r) {
    r.Field("trocaArmas", trocaArmas);
    r.Field("colisorGN", colisorGN);
    r.Field("efeitoGN", efeitoGN);
    r.Field("audioSource", audioSource);
    r.Field("rigidbody", rigidbody);
    r.Field("velocidade", velocidade);
    r.Field("tempo", tempo);
    r.Field("ativaTempo", ativaTempo);
    r.Field("granada1", granada1);
    r.Field("granada2", granada2);
    r.Field("granada3", granada3);
}

void Granadas::Awake() {
    rigidbody = GetComponent<Rigidbody>();
    trocaArmas = FindObjectOfType<TrocaArmas>();
}

void Granadas::Start() { rigidbody->SetVelocity(transform().forward() * velocidade); }

void Granadas::Update() {
    if (ativaTempo) {
        tempo += Time::deltaTime();
        if (!terminou) {
            // Kind 3 is tested first and leaves at 0.5 s, so its effect volume goes about 0.6 s
            // after the collision. Kind 2 has no limit of its own: it waits the full 2 s, and its
            // volume goes at about 2.1 s.
            if (tempo >= kFimGN3 && granada3) {
                Destroy();
            } else if (tempo >= kFusivelGN1) {
                if (granada1) AtivaEfeito();
                Destroy();
            }
        }
    }
    // A fresh kind-1 grenade meets this on its first frame, while the fire flag that threw it is
    // still up: the fuse starts with the throw.
    if (granada1 && trocaArmas->granada1 && trocaArmas->granada && PlayerController::mira && PlayerController::ataque)
        ativaTempo = true;
}

void Granadas::OnCollisionEnter(Collision&) {
    // Kind 1 may bounce freely; only its fuse sets it off.
    if (!(granada2 || granada3) || detonou) return;
    ativaTempo = true;
    AtivaEfeito();
}

void Granadas::AtivaEfeito() {
    detonou = true;
    colisorGN->SetActive(true);
    efeitoGN->SetActive(true);
    audioSource->SetEnabled(true);
    if (auto* modelo = GetComponentInParent<MeshRenderer>()) modelo->SetEnabled(false);
}

// The three waits run side by side from this moment, not one after another, and the grenade's own
// object goes last.
void Granadas::Destroy() {
    terminou = true;
    StartRoutine(DelayDestroy(colisorGN, kRemoveColisor));
    StartRoutine(DelayDestroy(efeitoGN, kRemoveEfeito));
    StartRoutine(DelayDestroy(Ref<SceneObject>(gameObject()), kRemoveGranada));
}

Routine Granadas::DelayDestroy(Ref<SceneObject> obj, float delay) {
    co_await Seconds(delay);
    // The object may already be gone when the wait ends.
    if (obj) world().Destroy(*obj);
}

REGISTER_COMPONENT(Granadas);
