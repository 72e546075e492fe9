/*
 * Drives one chainsaw enemy from chase to attack to death. Each Update moves the chase on,
 * measures the distance to the player, decides the attack, settles death and then applies kicks
 * and grenades, so later steps work with this frame's distance while flags they set often act on
 * the next frame. Animation events and the shotgun call in between frames and change the same
 * health, flags and animator values. Timed endings go through Schedule, which keeps a single
 * routine running for all the Deadlines members.
 */
#include "enemies/AldrokMotoserra.h"

#include "enemies/Aldroks.h"
#include "enemies/Motoserra.h"
#include "platform/Physics.h"
#include "platform/SaveGame.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "player/VidaJogador.h"

namespace {
// Distance at which the chase starts. It has no matching outer limit: a player who gets farther
// away again is still chased.
constexpr float kNota = 10.0f;
constexpr float kAtaque = 0.9f;
constexpr float kChute = 2.0f;
constexpr int kVidaFuria = 300;  // below this it chases from anywhere
const Color kQueimado{0.3882353f, 0.3882353f, 0.3882353f, 1.0f};
}  // namespace

// The private drop latch and the class-wide chase flag are not listed here; Persist and the
// registration at the end of the file carry them.
void AldrokMotoserra::Reflect(Reflector& r) {
    r.Field("target", target);
    r.Field("vidaAldrok", vidaAldrok);
    r.Field("randowSpawn", randowSpawn);
    r.Field("randowNumber", randowNumber);
    r.Field("rotationSpeed", rotationSpeed);
    r.Field("kickButton", kickButton);
    r.Field("spawn1", spawn1);
    r.Field("spawn2", spawn2);
    r.Field("colisorGeral", colisorGeral);
    r.Field("fumacaMotoserra", fumacaMotoserra);
    r.Field("somMorrendo", somMorrendo);
    r.Field("somBasta", somBasta);
    r.Field("todosSons", todosSons);
    r.Field("efeitoGN2", efeitoGN2);
    r.Field("audioSource", audioSource);
    r.Field("audioSource2", audioSource2);
    r.Field("audioSource3", audioSource3);
    r.Field("audioSource4", audioSource4);
    r.Field("audioSource5", audioSource5);
    r.Field("audioSource6", audioSource6);
    r.Field("audioSource7", audioSource7);
    r.Field("somGrito", somGrito);
    r.Field("somLigandoMotoserra", somLigandoMotoserra);
    r.Field("somCortandoMotoserra", somCortandoMotoserra);
    r.Field("somGritoChute", somGritoChute);
    r.Field("somDanoHitChute", somDanoHitChute);
    r.Field("agent", agent);
    r.Field("perseguirPlayer", perseguirPlayer);
    r.Field("ativaOutros", ativaOutros);
    r.Field("ativaPerseguir", ativaPerseguir);
    r.Field("ataque", ataque);
    r.Field("ativaDano", ativaDano);
    r.Field("colisorChute", colisorChute);
    r.Field("colisorAreaChute", colisorAreaChute);
    r.Field("colisorGN1", colisorGN1);
    r.Field("colisorGN2", colisorGN2);
    r.Field("colisorGN3", colisorGN3);
    r.Field("colisorSomAtras", colisorSomAtras);
    r.Field("ativaChute", ativaChute);
    r.Field("ativaDanoCaido", ativaDanoCaido);
    r.Field("danoCorpo", danoCorpo);
    r.Field("caido", caido);
    r.Field("targetRotation", targetRotation);
    r.Field("vidaJogador", vidaJogador);
    r.Field("motoserra", motoserra);
    r.Field("inimigoDistancia", inimigoDistancia);
    r.Field("materiais", materiais);
    r.Field("animator", animator);

    r.Method("DanoDoze", &AldrokMotoserra::DanoDoze);
    r.Method("SpeedOn", &AldrokMotoserra::SpeedOn);
    r.Method("SpeedOff", &AldrokMotoserra::SpeedOff);
    r.Method("AudioAtaque", &AldrokMotoserra::AudioAtaque);
    r.Method("DesativaDano", &AldrokMotoserra::DesativaDano);
    r.Method("MotoserraLigada", &AldrokMotoserra::MotoserraLigada);
    r.Method("AudioMotoserra", &AldrokMotoserra::AudioMotoserra);
    r.Method("DesativaAnimLigarMoto", &AldrokMotoserra::DesativaAnimLigarMoto);
    r.Method("DanoChute", &AldrokMotoserra::DanoChute);
    r.Method("AtivaChute", &AldrokMotoserra::AtivaChute);
    r.Method("AtivaChuteGN3", &AldrokMotoserra::AtivaChuteGN3);
    r.Method("SomGrito", &AldrokMotoserra::SomGrito);
    r.Method("AtivaCaido", &AldrokMotoserra::AtivaCaido);
    r.Method("AtivaDanoCaido", &AldrokMotoserra::AtivaDanoCaido);
    r.Method("DesativaCaido", &AldrokMotoserra::DesativaCaido);
    r.Method("DesativaCaidoTiro", &AldrokMotoserra::DesativaCaidoTiro);
}

// The controller is found at creation too, so a shotgun blast that lands before the first
// frame (or on an enemy switched off by the world freeze) still has it.
void AldrokMotoserra::Awake() {
    // A controller assigned beforehand is kept at this point; Start then takes the one on this
    // object in any case.
    if (!animator) animator = GetComponent<Animator>();
}

void AldrokMotoserra::Start() {
    animator = GetComponent<Animator>();
    agent = GetComponent<NavMeshAgent>();
    player = playerDistancia = FindWithTag("Player");
    // A cloned template takes the player's health and the attack target from the scene.
    if (!vidaJogador && player) vidaJogador = player->GetComponent<VidaJogador>();
    // Filled in just when empty, so a target set in the scene wins over the player.
    if (!target && player) target = &player->transform();
    inimigoDistancia = 0.0f;
    todosAldroksTimer = 0.0f;
    vidaAldrok = 3000;
    todosAldroksPerseguir = false;
    draws_.Seed(world().random().NextU64());
}

void AldrokMotoserra::Update() {
    // Chase.
    if (perseguirPlayer && vidaAldrok > 0) {
        Schedule(desativaAnimLigarMoto, 3.0f);  // a new delayed call every frame
        // Counts thirds of a second, and just while chasing with ativaOutros set: the limit of 2
        // is reached after 6 seconds. The flag it raises is static, so it sets the whole pack
        // chasing.
        if (ativaOutros) todosAldroksTimer += Time::deltaTime() / 3.0f;
        if (todosAldroksTimer >= 2.0f) todosAldroksPerseguir = true;
        animator->SetBool("Andando", true);
        agent->SetDestination(player->transform().position());
    }
    // Health 299 forces the chase, 300 does not. Nothing in this class lowers the flag again.
    if (vidaAldrok < kVidaFuria) ativaPerseguir = true;

    inimigoDistancia = Vector3::Distance(transform().position(), playerDistancia->transform().position());

    // Attack: tested every frame, no latch. A dead enemy neither attacks nor turns.
    const bool vivo = vidaAldrok > 0;
    // The chase block has already run, so a chase started here sets its first destination on the
    // next frame. For a dead enemy MorteVida clears the flag again below.
    if (inimigoDistancia <= kNota) perseguirPlayer = true;
    if (vivo && inimigoDistancia <= kAtaque) {
        ataque = true;
        targetRotation = Quaternion::LookRotation(target->position() - transform().position());
        // Turns by a fraction of the remaining angle: at speed 2 and a frame of 1/60 s about
        // 0.033. The clamp keeps a long frame from overshooting, as 0.6 s would give 1.2.
        transform().SetRotation(Quaternion::Nlerp(transform().rotation(), targetRotation,
                                                  Mathf::Clamp01(rotationSpeed * Time::deltaTime())));
    } else {
        ataque = false;
    }
    animator->SetBool("Ataque", ataque);
    if (vidaJogador->vidaAtual <= 0.0f) {
        Schedule(desativaSom, 3.5f);
        Schedule(desativarAnimacao, 2.0f);
    }

    // Death is settled before contacts are applied, so health that Colisores takes to 0 or below
    // leads to the death step on the next frame.
    MorteVida();
    Colisores();

    // Health 0 is below the fury threshold too: without the check the smoke the death step put
    // out would be lit again in the same frame.
    if (vidaAldrok > 0) {
        if (todosAldroksPerseguir) perseguirPlayer = true;
        if (ativaPerseguir) {
            perseguirPlayer = true;
            fumacaMotoserra->SetActive(true);
        } else if (perseguirPlayer) {
            fumacaMotoserra->SetActive(true);
        }
    }

    // Once the blade has reached the player it stands cutting, for the rest of that life.
    if (Motoserra::colidindo) {
        // This has to come last: within 10 units the distance test raises perseguirPlayer every
        // frame, and clearing it here keeps the chase block from running on the next one.
        // colidindo belongs to the class, so every chainsaw enemy that updates reacts to it.
        agent->speed = 0.0f;
        perseguirPlayer = false;
        ataque = false;
        animator->SetBool("Cortando", true);
        audioSource4->gameObject().SetActive(false);
        audioSource5->gameObject().SetActive(true);
    }
}

// deadlineFrame is the last frame on which the routine was known to run. At frame 100 a value of
// 99 or 100 means it is alive and nothing is started; an older one, such as 90 after the routine
// was cut off, starts a new one.
void AldrokMotoserra::Schedule(Deadlines& p, float seconds) {
    p.Schedule(static_cast<double>(Time::time()) + seconds);
    if (deadlineFrame < Time::frameCount() - 1) {
        // Marked at once, so a second Schedule in the same frame does not start a second routine.
        deadlineFrame = Time::frameCount();
        StartRoutine(RunDeadlines());
    }
}

Routine AldrokMotoserra::RunDeadlines() {
    for (;;) {
        // Waiting comes first, so a deadline is tested on the frame after it was set at the
        // earliest.
        co_await NextFrame();
        deadlineFrame = Time::frameCount();
        const double now = Time::time();
        if (desativaAnimLigarMoto.ExpireDue(now)) DesativaAnimLigarMoto();
        if (desativaSom.ExpireDue(now)) todosSons->SetActive(false);
        if (desativarAnimacao.ExpireDue(now)) {
            animator->SetBool("Ataque", false);
            animator->SetBool("Andando", false);
            animator->SetBool("Parado", true);
        }
        if (tempoGN2.ExpireDue(now)) efeitoGN2->SetActive(false);
        if (tempoChute.ExpireDue(now)) animator->SetBool("Chute", false);
        if (desativaAnimLigarMoto.empty() && desativaSom.empty() && desativarAnimacao.empty() && tempoGN2.empty() &&
            tempoChute.empty()) {
            // Resets the mark so that the next Schedule starts a routine. Had the routine ended at
            // frame 100 with the mark left at 100, a call at frame 101 would take it for running
            // and its deadline would wait with nobody to expire it. The value -2 also works at
            // frame 0, where -1 would not.
            deadlineFrame = -2;
            co_return;
        }
    }
}

// Runs again on every frame after death. The steps can be repeated without changing the result,
// except the drop, which spawnTrava limits to one.
void AldrokMotoserra::MorteVida() {
    if (vidaAldrok > 0) return;
    // The body stays where it fell: no sinking, no removal, no count.
    if (auto* capsula = colisorGeral->GetComponent<CapsuleCollider>()) capsula->SetEnabled(false);
    animator->SetBool("Morrer", true);
    // Brings an overshoot such as -100 back to 0.
    vidaAldrok = 0;
    audioSource->Stop();
    audioSource2->Stop();
    somMorrendo->SetActive(true);
    if (auto* a = GetComponent<NavMeshAgent>()) a->SetEnabled(false);
    perseguirPlayer = false;
    fumacaMotoserra->SetActive(false);
    if (spawnTrava) {
        // The upper bound is left out, so the draw is 1 or 2, one value for each drop.
        randowSpawn = draws_.Range(1, 3);
        if (randowSpawn == 1) Instantiate(spawn1, transform().position(), Quaternion::identity());
        if (randowSpawn == 2) Instantiate(spawn2, transform().position(), Quaternion::identity());
        spawnTrava = false;
    }
}

void AldrokMotoserra::Colisores() {
    // Both contact flags and a distance of at most 2 are needed. While they hold, the stagger's
    // end is scheduled anew each frame.
    if (colisorChute && colisorAreaChute && inimigoDistancia <= kChute) {
        animator->SetBool("Chute", true);
        Schedule(tempoChute, 1.0f);
    }
    // One grenade kind is handled per frame, the first in this order. The flags of the first two
    // are not lowered here, so each frame they stay up costs another 100 health: five frames take
    // 500.
    if (colisorGN1) {
        vidaAldrok -= 100;
        animator->SetBool("GN1", true);
    } else if (colisorGN2) {
        vidaAldrok -= 100;
        animator->SetBool("GN2", true);
        efeitoGN2->SetActive(true);
        // The chainsaw enemy shows the burn only once it is dead.
        if (vidaAldrok <= 0)
            for (auto& m : materiais)
                if (Renderer* r = m.get()) r->material().color = kQueimado;
        Schedule(tempoGN2, 3.5f);
    } else if (colisorGN3) {
        animator->SetBool("GN3", true);
        StartRoutine(TempoGN3());
        // Lowered at once, so one hit starts one TempoGN3. This kind takes no health.
        colisorGN3 = false;
    }
}

Routine AldrokMotoserra::TempoGN3() {
    co_await EndOfFrame();
    // The same 20 seconds as in AtivaChuteGN3; change the two together.
    co_await Seconds(20.0f);
    animator->SetBool("GN3", false);
}

void AldrokMotoserra::OnTriggerEnter(Collider& other) { NoteContactEnter(other); }

void AldrokMotoserra::OnTriggerExit(Collider& other) { NoteContactExit(other); }

void AldrokMotoserra::Persist(Reflector& r) { r.Field("spawnTrava", spawnTrava); }

void AldrokMotoserra::DanoDoze() {
    animator->SetBool("Chute", true);
    Schedule(tempoChute, 1.0f);
    // Uses the distance of the last Update, which is 0 before the first one. Health may go below 0
    // here; MorteVida sets it to 0 on the next Update.
    vidaAldrok -= Aldroks::DanoDozePorDistancia(inimigoDistancia);
}

void AldrokMotoserra::SpeedOn() { agent->speed = 0.1f; }
void AldrokMotoserra::SpeedOff() { agent->speed = 0.0f; }

// Besides the sounds this raises ativaDano, which stays up until DesativaDano is called, so the
// two events belong together in an attack.
void AldrokMotoserra::AudioAtaque() {
    ativaDano = true;
    audioSource->PlayOneShot(somGrito);
    audioSource4->PlayOneShot(somCortandoMotoserra);
}
void AldrokMotoserra::DesativaDano() { ativaDano = false; }
void AldrokMotoserra::MotoserraLigada() { audioSource2->Play(); }
void AldrokMotoserra::AudioMotoserra() { audioSource3->PlayOneShot(somLigandoMotoserra); }
// Reached in two ways: by name through Reflect, and from RunDeadlines once a chasing frame's delay
// is over.
void AldrokMotoserra::DesativaAnimLigarMoto() { animator->SetBool("LigaM", false); }

void AldrokMotoserra::DanoChute() { TakeKick(*audioSource6, *audioSource7); }
void AldrokMotoserra::AtivaChute() { OpenKickWindow(4.15f); }
void AldrokMotoserra::AtivaChuteGN3() {
    OpenKickWindow(20.0f);
    SomGrito();
}
void AldrokMotoserra::SomGrito() { audioSource5->PlayOneShot(somGritoChute); }
void AldrokMotoserra::AtivaCaido() { Fall(); }
void AldrokMotoserra::AtivaDanoCaido() { ativaDanoCaido = true; }
void AldrokMotoserra::DesativaCaido() { GetUp(); }
void AldrokMotoserra::DesativaCaidoTiro() { GetUpSoon(); }

REGISTER_COMPONENT(AldrokMotoserra);

// The flag belongs to the class and to no single enemy, so it is registered for saving once, when
// the program's static objects are built.
static const SaveGame::ClassWide saveTodosPerseguir{"AldrokMotoserra.todosAldroksPerseguir",
                                                    AldrokMotoserra::todosAldroksPerseguir};
