/*
 * The player's entry swaps the doors and raises two flags, and Update does the rest from those
 * flags alone. For a first short stretch it holds both actors on their marks, while a slower clock
 * runs towards the door animation and the removal of this object.
 */
#include "world/AtivarCenaMotoss.h"

#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Reflect.h"
#include "platform/Services.h"

void AtivarCenaMotoss::Reflect(Reflector& r) {
    r.Field("aldrokMotoss", aldrokMotoss);
    r.Field("PontoLocalAldrokMot", PontoLocalAldrokMot);
    r.Field("PortaCena", PortaCena);
    r.Field("PortaPrincip", PortaPrincip);
    r.Field("PortaPrincip2", PortaPrincip2);
    r.Field("tolvoObj", tolvoObj);
    r.Field("PontoTolvo", PontoTolvo);
    r.Field("RotacTolvo", RotacTolvo);
    r.Field("PularJanela", PularJanela);
    r.Field("contadorTempoTotal", contadorTempoTotal);
    r.Field("animacPorta", animacPorta);
}

void AtivarCenaMotoss::OnTriggerEnter(Collider& other) {
    if (entrouColisor || !other.gameObject().CompareTag("Player")) return;
    PortaPrincip2->SetActive(false);
    PortaCena->SetActive(true);
    // Raised before the checkpoint is requested, so the state Persist writes already has the
    // arrival begun. It also makes later entries return at once.
    entrouColisor = true;
    trava = true;
    SaveGame::Checkpoint("chegada da motosserra");
}

// A game continued during the arrival plays the rest of it, and never plays it twice.
void AtivarCenaMotoss::Persist(Reflector& r) {
    r.Field("entrouColisor", entrouColisor);
    r.Field("contador", contador);
    r.Field("trava", trava);
}

void AtivarCenaMotoss::Update() {
    if (!entrouColisor) return;
    float dt = Time::deltaTime();
    // Done here rather than on entry, because a continued game has the flag restored and never
    // runs the entry code again.
    if (auto* audio = GetComponent<AudioSource>()) audio->SetEnabled(true);
    if (trava) {
        // Reaches 1 after 0.1 s. With frames of 0.04 s it reads 0.4, 0.8, 1.2, so the actors are
        // placed three times; the test comes after the placing, so even one long frame places them
        // once.
        contador += 10.0f * dt;
        aldrokMotoss->transform().SetPosition(PontoLocalAldrokMot->transform().position());
        // The player's facing is built from x, y, z of the stored rotation with 10 as w.
        Quaternion q{RotacTolvo.x, RotacTolvo.y, RotacTolvo.z, 10.0f};
        // With 10 as w the length is never zero. A stored (0, 10, 0) normalises to a turn of 90
        // degrees about y.
        tolvoObj->transform().SetRotation(q.normalized());
        tolvoObj->transform().SetPosition(PontoTolvo->transform().position());
        if (contador >= 1.0f) trava = false;
    }
    contadorTempoTotal += dt / 23.0f;
    if (contadorTempoTotal >= 0.98f) {
        animacPorta->SetActive(true);
        // This block runs again on the frames before the delayed removal, when the scene door is
        // already gone, hence the test.
        if (PortaCena) Destroy(*PortaCena);
        Destroy(gameObject(), 1.3f);
    }
    PularJanela->SetActive(true);
}

REGISTER_COMPONENT(AtivarCenaMotoss);
