/*
 * Polls the aim and fire flags each frame and turns them into a shot, a grenade throw, an
 * automatic reload or an empty click, according to the selected weapon. Timed routines then undo
 * what each action set: they lower the fire flag, reopen the fire-rate lock and end the reload
 * animation. The fire flag is static state of the player controller, read and cleared here. Manual
 * reloads arrive separately, through a class-wide input notification, and have their own busy
 * flag.
 */
#include "combat/TiroSystem.h"

#include "combat/Laser.h"
#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "combat/TiroSystemEfeitos.h"
#include "combat/TrocaArmas.h"
#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "enemies/LocalDano.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "player/GlobalPlayerInput.h"
#include "player/PlayerController.h"
#include "world/Quebraveis.h"

void TiroSystem::Reflect(Reflector& r) {
    r.Field("animator", animator);
    r.Field("somSemMunicao", somSemMunicao);
    r.Field("projetilPrefab3", projetilPrefab3);
    r.Field("projetilPrefab4", projetilPrefab4);
    r.Field("projetilPrefab5", projetilPrefab5);
    r.Field("pontoTiroAR", pontoTiroAR);
    r.Field("pontoTiroGN", pontoTiroGN);
    r.Field("sistemaMunicao", sistemaMunicao);
    r.Field("sistemaMunicao2", sistemaMunicao2);
    r.Field("municaoGN1", municaoGN1);
    r.Field("municaoGN2", municaoGN2);
    r.Field("municaoGN3", municaoGN3);
    r.Field("audioSource", audioSource);
    r.Field("somRecargaHandgun", somRecargaHandgun);
    r.Field("somRecargaShotgun", somRecargaShotgun);
    r.Field("trocaArmas", trocaArmas);
    r.Field("range", range);
    r.Field("raioAmpliado", raioAmpliado);
    r.Field("jpc", jpc);
    r.Method("HandleRecargaChanged", &TiroSystem::HandleRecargaChanged);
    r.Method("TocarSomRecarga", &TiroSystem::TocarSomRecarga);
    r.Method("TocarSomSemMunicao", &TiroSystem::TocarSomSemMunicao);
    r.Method("DesativaRecarga", &TiroSystem::DesativaRecarga);
}

void TiroSystem::Start() { GlobalPlayerInput::OnRecargaChanged.Add(this, &TiroSystem::HandleRecargaChanged); }

// The notification is class-wide and outlives the scene, so the handler must go with us.
void TiroSystem::OnDestroy() { GlobalPlayerInput::OnRecargaChanged.Remove(this, &TiroSystem::HandleRecargaChanged); }

// For a surface 10 units from the laser, the stored distance is 9.97 and range becomes 10.02; the
// handgun ray then runs to 10.07, so both casts reach slightly past the measured point.
void TiroSystem::Update() {
    // The laser measured late in the previous frame.
    range = Laser::distancia + kAlcanceExtra;
    if (trocaArmas->arma1)
        Atirar(*sistemaMunicao, true);
    else if (trocaArmas->arma2)
        Atirar(*sistemaMunicao2, false);
    else if (trocaArmas->granada)
        LancarGranada();
}

void TiroSystem::Atirar(SistemaMunicao& s, bool handgun) {
    if (!(PlayerController::mira && PlayerController::ataque && podeAtirar)) return;

    // A negative magazine fails this test and the reload test below, and ends in the empty click.
    if (s.balasNoPente > 0) {
        animator->SetBool("Ataque", true);
        StartRoutine(DesativarAnimacao());
        s.Disparar();
        // The fire flag stays up until DesativarAnimacao lowers it, so without this lock the
        // following frames would fire again.
        podeAtirar = false;
        StartRoutine(AguardarProximoTiro());

        const Vector3 origem = pontoTiroAR->position();
        const Vector3 direcao = pontoTiroAR->forward();
        // Both casts return everything within reach, not just the nearest hit, so one shot can
        // affect several objects in a line.
        const std::vector<RaycastHit> hits =
            handgun ? Physics::RaycastAll(origem, direcao, range + kAlcanceExtraRaio, Physics::DefaultRaycastLayers)
                    : Physics::SphereCastAll(origem, raioAmpliado, direcao, range, Physics::DefaultRaycastLayers);
        // The effects get the same length as the cast above; change the two together.
        TiroEfeitos::Disparo(origem, direcao, handgun, hits, handgun ? range + kAlcanceExtraRaio : range);
        for (const RaycastHit& hit : hits) {
            SceneObject& alvo = hit.collider->gameObject();
            Debug::Log(alvo.name());
            if (handgun && (alvo.CompareTag("inimigo") || alvo.CompareTag("AldrokM"))) {
                // The handgun only raises a flag on the body part that was hit, whereas the
                // shotgun calls the damage method on the enemy found among the parents.
                if (auto* zona = alvo.GetComponent<LocalDano>()) zona->atingindoTiro = true;
            } else if (!handgun && alvo.CompareTag("inimigo")) {
                // Once per collider: a blast over several body parts hurts the enemy several times.
                if (auto* inimigo = alvo.GetComponentInParent<Aldroks>()) inimigo->DanoDoze();
            } else if (!handgun && alvo.CompareTag("AldrokM")) {
                // As above, this runs once for each collider hit.
                if (auto* inimigo = alvo.GetComponentInParent<AldrokMotoserra>()) inimigo->DanoDoze();
            } else if (alvo.CompareTag("Quebraveis")) {
                if (auto* q = alvo.GetComponent<Quebraveis>()) q->ReceberDano(kDanoQuebraveis);
            }
        }
    } else if (s.balasNoPente == 0 && s.balasReserva > 0) {
        // Automatic reload; the fire-rate lock stays as it is.
        PlayerController::ataque = false;
        // Lowering the fire flag above keeps this branch from starting again on the next frame.
        // The magazine is still empty here; ExecutarDisparoAposRecarga fills it after the wait.
        animator->SetBool("Recarga", true);
        TocarSomRecarga();
        jpc->InteractableButtonFalse();
        StartRoutine(ExecutarDisparoAposRecarga());
    } else {
        TocarSomSemMunicao();
        // No shot was fired, but the routine is still needed to lower the fire flag, which ends
        // the repeated clicks.
        StartRoutine(DesativarAnimacao());
    }
}

void TiroSystem::LancarGranada() {
    if (!(PlayerController::mira && PlayerController::ataque && podeAtirar)) return;
    MunicaoGN* contador = nullptr;
    const Template* modelo = nullptr;
    bool tipo2 = false;
    if (trocaArmas->granada1) {
        contador = &*municaoGN1;
        modelo = &projetilPrefab3;
    } else if (trocaArmas->granada2) {
        contador = &*municaoGN2;
        modelo = &projetilPrefab4;
        tipo2 = true;
    } else if (trocaArmas->granada3) {
        contador = &*municaoGN3;
        modelo = &projetilPrefab5;
    } else {
        // Grenades are selected but no kind is, so there is nothing to throw and no state changes.
        return;
    }

    if (contador->granadas <= 0) {
        // No click for grenades; an empty kind 2 only drops the aim, leaving the fire flag up.
        PlayerController::mira = false;
        if (!tipo2) StartRoutine(DesativarAnimacao());
        return;
    }
    animator->SetBool("Ataque", true);
    // The new grenade's Awake reads the aim and fire flags to light the kind 1 fuse, so it must be
    // created while both are still up.
    Instantiate(*modelo, pontoTiroGN->position(), pontoTiroGN->rotation());
    StartRoutine(DesativarAnimacao());
    contador->DispararGranada();
    podeAtirar = false;
    StartRoutine(AguardarProximoTiro());
}

void TiroSystem::HandleRecargaChanged(bool) { Recarregar(); }

void TiroSystem::Recarregar() {
    SistemaMunicao* s = nullptr;
    if (trocaArmas->arma1)
        s = &*sistemaMunicao;
    else if (trocaArmas->arma2)
        s = &*sistemaMunicao2;
    // The null test comes first because grenades leave s unset. A full magazine, an empty reserve
    // or a manual reload under way makes the request do nothing.
    if (!s || !(s->balasNoPente < s->balasPorPente && s->balasReserva >= 1 && !recarregando)) return;

    TocarSomRecarga();
    recarregando = true;
    s->Recarregar();  // the counts change as the animation begins
    jpc->InteractableButtonFalse();
    // The rounds have already moved; this delay only times the animation, the locked buttons and
    // the busy flag.
    Invoke(&TiroSystem::DesativaRecarga, kTempoRecarga);
    animator->SetBool("Recarga", true);
}

// Ends only a manual reload. The automatic one restores the animator and buttons in its own
// routine and does not set recarregando.
void TiroSystem::DesativaRecarga() {
    animator->SetBool("Recarga", false);
    jpc->InteractableButtonTrue();
    recarregando = false;
}

void TiroSystem::TocarSomRecarga() {
    const AudioClip* clip = nullptr;
    if (trocaArmas->arma1)
        clip = &somRecargaHandgun;
    else if (trocaArmas->arma2)
        clip = &somRecargaShotgun;
    if (clip && *clip) audioSource->PlayOneShot(*clip);
}

void TiroSystem::TocarSomSemMunicao() {
    // Asked every frame while the fire flag stays up; it repeats only once the source is quiet.
    if (somSemMunicao && !audioSource->isPlaying()) audioSource->PlayOneShot(somSemMunicao);
}

// The wait is chosen once, from the weapon selected when the routine gets here; switching later
// does not change it. With nothing selected the lock opens without a wait.
Routine TiroSystem::AguardarProximoTiro() {
    if (trocaArmas->arma1)
        co_await Seconds(kEsperaHandgun);
    else if (trocaArmas->arma2 || trocaArmas->granada)
        co_await Seconds(kEsperaOutros);
    podeAtirar = true;
}

// Shared by shots, throws and empty clicks. It lowers the fire flag well before the lock reopens:
// 0.1 s after the frame ends, against 0.5 s for the handgun and 1 s for the others.
Routine TiroSystem::DesativarAnimacao() {
    co_await EndOfFrame();
    co_await Seconds(kTempoAnimacao);
    animator->SetBool("Ataque", false);
    PlayerController::ataque = false;
}

Routine TiroSystem::ExecutarDisparoAposRecarga() {
    co_await EndOfFrame();
    co_await Seconds(kTempoRecarga);
    // The animation and buttons are restored before the store is checked, so the early exit below
    // cannot leave the controls locked.
    animator->SetBool("Recarga", false);
    jpc->InteractableButtonTrue();

    // The selection is read after the wait, so the refill goes to the firearm held now; with
    // grenades in hand nothing is refilled.
    SistemaMunicao* s = nullptr;
    if (trocaArmas->arma1)
        s = &*sistemaMunicao;
    else if (trocaArmas->arma2)
        s = &*sistemaMunicao2;
    if (!s || !s->PodeDisparar()) co_return;
    StartRoutine(DesativarAnimacao());
    // Refill only a magazine that is still empty: one refilled meanwhile (reload control, R key)
    // would otherwise lose a bullet to a shot that never happens.
    if (s->balasNoPente == 0) s->Disparar();
}

REGISTER_COMPONENT(TiroSystem);
