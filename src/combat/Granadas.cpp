#include "combat/Granadas.h"

#include "combat/GranadasEfeitos.h"
#include "combat/TrocaArmas.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Services.h"
#include "platform/World.h"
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
    // The kind-1 fuse is lit by the throw that makes the grenade, so it is decided now, while the
    // fire flag that threw it is up. By the grenade's first frame the last grenade of the kind has
    // already dropped the aim (the controller updates first), and its fuse would never start.
    if (granada1 && trocaArmas && trocaArmas->granada1 && trocaArmas->granada && PlayerController::mira &&
        PlayerController::ataque)
        ativaTempo = true;
}

void Granadas::Start() { rigidbody->SetVelocity(transform().forward() * velocidade); }

void Granadas::Update() {
    if (ativaTempo) {
        tempo += Time::deltaTime();
        if (!terminou) {
            if (tempo >= kFimGN3 && granada3) {
                Destroy();
            } else if (tempo >= kFusivelGN1) {
                if (granada1) AtivaEfeito();
                Destroy();
            }
        }
    }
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
    GranadasEfeitos::NoChao(granada1 ? 1 : granada2 ? 2 : 3, transform().position());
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
