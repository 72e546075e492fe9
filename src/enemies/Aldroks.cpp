/*
 * Runs one enemy's behaviour as a fixed sequence of steps each frame: measure the distance and
 * chase, attack, handle death, react to contact flags, then show the weapon and choose dodges. The
 * attack and kick steps reuse the distance measured by the chase step, so that step has to come
 * first. Waits that are renewed every frame go through Schedule into queues served by one routine,
 * while one-off waits get a routine of their own. Class-wide flags let one enemy's alarm or pause
 * reach the others, and four of them are registered with the save game.
 */
#include "enemies/Aldroks.h"

#include "combat/Laser.h"
#include "enemies/InimigosMortos.h"
#include "platform/Physics.h"
#include "platform/SaveGame.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"

namespace {
constexpr float kNota = 10.0f;                                    // notices the player this close
constexpr float kAndar = 20.0f;                                   // walks this close, runs beyond
constexpr float kAtaque = 1.3f;                                   // swings this close
constexpr float kChute = 2.0f;                                    // a kick lands this close
const Color kQueimado{0.3882353f, 0.3882353f, 0.3882353f, 1.0f};  // burnt skin, 99/255
}  // namespace

// The deadline queues, deadlineFrame, invoke and the random source are not listed here, so they
// are purely run-time state.
void Aldroks::Reflect(Reflector& r) {
    r.Field("laser", laser);
    r.Field("vidaJogador", vidaJogador);
    r.Field("inimgosMortos", inimgosMortos);
    r.Field("agent", agent);
    r.Field("animator", animator);
    r.Field("modelFolder", modelFolder);
    r.Field("target", target);
    r.Field("targetRotation", targetRotation);
    r.Field("machadoR", machadoR);
    r.Field("machadoL", machadoL);
    r.Field("facaR", facaR);
    r.Field("facaL", facaL);
    r.Field("foiceR", foiceR);
    r.Field("foiceL", foiceL);
    r.Field("tridenteR", tridenteR);
    r.Field("player", player);
    r.Field("todosSons", todosSons);
    r.Field("colisorGeral", colisorGeral);
    r.Field("somCombateOBJ", somCombateOBJ);
    r.Field("efeitoGN2", efeitoGN2);
    r.Field("spawn1", spawn1);
    r.Field("spawn2", spawn2);
    r.Field("audioSource", audioSource);
    r.Field("audioSource2", audioSource2);
    r.Field("audioSource3", audioSource3);
    r.Field("audioSource4", audioSource4);
    r.Field("audioSource5", audioSource5);
    r.Field("audioSource6", audioSource6);
    r.Field("somForasteiro", somForasteiro);
    r.Field("somCombate", somCombate);
    r.Field("somAtaque", somAtaque);
    r.Field("somDanoCara", somDanoCara);
    r.Field("somMorrendo", somMorrendo);
    r.Field("somDanoHitChute", somDanoHitChute);
    r.Field("somGritoChute", somGritoChute);
    r.Field("somAtras", somAtras);
    r.Field("randowSpawn", randowSpawn);
    r.Field("qualBraco", qualBraco);
    r.Field("randownArmas", randownArmas);
    r.Field("numeroAnimacao", numeroAnimacao);
    r.Field("vidaAldrok", vidaAldrok);
    r.Field("rotationSpeed", rotationSpeed);
    r.Field("contadorSumirAldrok", contadorSumirAldrok);
    r.Field("todosAldroksTimer", todosAldroksTimer);
    r.Field("tempoProximaAnimacao", tempoProximaAnimacao);
    r.Field("tempoMinimo", tempoMinimo);
    r.Field("tempoMaximo", tempoMaximo);
    r.Field("inimigoDistancia", inimigoDistancia);
    r.Field("ativaBracoR", ativaBracoR);
    r.Field("ativaBracoL", ativaBracoL);
    r.Field("machado", machado);
    r.Field("faca", faca);
    r.Field("foice", foice);
    r.Field("tridente", tridente);
    r.Field("ativaLayerArma1", ativaLayerArma1);
    r.Field("ativaLayerArma2", ativaLayerArma2);
    r.Field("_persegui", _persegui);
    r.Field("perseguir", perseguir);
    r.Field("ativaPerseguir", ativaPerseguir);
    r.Field("ativaAtaque", ativaAtaque);
    r.Field("ativaOutros", ativaOutros);
    r.Field("delayParaAtaqueTodos", delayParaAtaqueTodos);
    r.Field("spawnTrava", spawnTrava);
    r.Field("perseguirPlayer", perseguirPlayer);
    r.Field("ativaDano", ativaDano);
    r.Field("ativaDanoDoze", ativaDanoDoze);
    r.Field("ativaChute", ativaChute);
    r.Field("danoCorpo", danoCorpo);
    r.Field("ativaDanoCaido", ativaDanoCaido);
    r.Field("caido", caido);
    r.Field("colisorAreaChute", colisorAreaChute);
    r.Field("colisorChute", colisorChute);
    r.Field("colisorGN1", colisorGN1);
    r.Field("colisorGN2", colisorGN2);
    r.Field("colisorGN3", colisorGN3);
    r.Field("colisorSomAtras", colisorSomAtras);
    r.Field("_deadInvokeEvent", _deadInvokeEvent);
    r.Field("events", events);
    r.Field("materiais", materiais);

    r.Method("AtivaDelayAtaque", &Aldroks::AtivaDelayAtaque);
    r.Method("DanoDoze", &Aldroks::DanoDoze);
    r.Method("SpeedOn", &Aldroks::SpeedOn);
    r.Method("SpeedOff", &Aldroks::SpeedOff);
    r.Method("AtaqueAldrok", &Aldroks::AtaqueAldrok);
    r.Method("DesativaDano", &Aldroks::DesativaDano);
    r.Method("TiroCara", &Aldroks::TiroCara);
    r.Method("Morrendo", &Aldroks::Morrendo);
    r.Method("AtivaPerseguir", &Aldroks::AtivaPerseguir);
    r.Method("DanoChute", &Aldroks::DanoChute);
    r.Method("AtivaChute", &Aldroks::AtivaChute);
    r.Method("AtivaChuteGN3", &Aldroks::AtivaChuteGN3);
    r.Method("SomGrito", &Aldroks::SomGrito);
    r.Method("AtivaCaido", &Aldroks::AtivaCaido);
    r.Method("AtivaDanoCaido", &Aldroks::AtivaDanoCaido);
    r.Method("DesativaCaido", &Aldroks::DesativaCaido);
    r.Method("DesativaCaidoTiro", &Aldroks::DesativaCaidoTiro);
}

// Example: a sound played at 40 s sets the deadline to 50, so at 45 s the answer is false. If the
// clock has since restarted and reads 3, the deadline is 47 s ahead, more than 10, and the sound
// is allowed.
bool Aldroks::ativaSomAtras() {
    const float agora = Time::time();
    // A deadline further off than the 10 s themselves comes from an earlier clock (another world).
    return agora >= proximoSomAtras || proximoSomAtras - agora > 10.0f;
}

// Counters, chase flags and health are reset here whatever values they held before, so a health
// value set on the object beforehand has no effect.
void Aldroks::Start() {
    agent = GetComponent<NavMeshAgent>();
    player = FindWithTag("Player");
    // A template cloned into a scene links to no scene object of its own: it takes the player's
    // health, the laser sight (which moves between weapon mounts) and the attack target here.
    if (!vidaJogador && player) vidaJogador = player->GetComponent<VidaJogador>();
    if (!target && player) target = &player->transform();
    if (!laser) laser = world().FindObjectOfType<Laser>(true);  // shown only while aiming
    inimigoDistancia = 0.0f;
    contadorSumirAldrok = 0.0f;
    todosAldroksTimer = 0.0f;
    perseguirPlayer = false;
    ativaPerseguir = false;
    vidaAldrok = 100;
    ativaOutros = false;
    draws_.Seed(world().random().NextU64());
}

void Aldroks::Update() {
    MovimentoZombie();
    Ataque();
    Morte();
    Colisores();

    // tridente alone decides the layer; the other weapon flags share LayerArma1. The choice is
    // made again every frame, so changing the flag is enough to switch the pose.
    ativaLayerArma2 = tridente;
    ativaLayerArma1 = !tridente;
    MudarParaLayer(tridente ? "LayerArma2" : "LayerArma1");
    MostrarArma();

    // The class-wide order reaches every enemy but the ones set to ignore it; being hurt, any.
    if (ativaPerseguirTodos && !_persegui) perseguirPlayer = true;
    // Morte has already cleared perseguirPlayer for a dead enemy, but its health is below 100, so
    // this line sets it again. That is why the chase, dodge and music conditions must test
    // vidaAldrok as well.
    if (ativaPerseguir) perseguirPlayer = true;

    // The laser on any enemy while the player aims: now and then duck or side-step.
    if (laser->colidiuInimigo && perseguirPlayer && vidaAldrok > 0 && PlayerController::mira) {
        // A draw stays in numeroAnimacao until the next one or until DesativarAnimacao zeroes it.
        // Five of the values 1 to 15 are multiples of 3, so on average one draw in three gives a
        // dodge.
        if (Time::time() >= tempoProximaAnimacao) {
            numeroAnimacao = draws_.Range(1, 16);
            tempoProximaAnimacao = Time::time() + draws_.Range(tempoMinimo, tempoMaximo);
        }
        AnimacaoAleatoria();
    }

    // Has to follow the chase orders above, so that the player's death overrides both of them
    // within the same frame.
    if (vidaJogador->vidaAtual <= 0.0f)
        perseguirPlayer = false;
    else if (perseguirPlayer && vidaAldrok > 0 && somCombateOBJ)
        somCombateOBJ->SetActive(true);

    // The shared sounds are the scene's; a scene may have none of them.
    if (somForasteiro && somForasteiro->isPlaying()) ativaSomForasteiro = false;
    // Morte reads this when it removes an enemy, and switches the music object off only if the
    // source was no longer playing.
    if (somCombate) ativaSomCombate = !somCombate->isPlaying();
}

void Aldroks::MovimentoZombie() {
    const Vector3 alvo = player->transform().position();
    inimigoDistancia = Vector3::Distance(transform().position(), alvo);
    // perseguir latches the first sighting: moving back beyond 10 units does not end the chase,
    // and the distance test does not start it a second time.
    if (inimigoDistancia <= kNota && !perseguir) {
        perseguir = true;
        perseguirPlayer = true;
    }
    // During the group pause the walk and run flags are left as AtivaDelayAtaque set them; without
    // this test they would be switched on again in the next frame.
    if (!paraAtaqueTodos && perseguirPlayer) {
        const bool perto = inimigoDistancia <= kAndar;
        animator->SetBool("Andar", perto);
        animator->SetBool("Correr", !perto);
    }
    if (perseguirPlayer && vidaAldrok > 0) {
        agent->SetDestination(alvo);
        // The timer grows by 1 per 3 s, so reaching 2.0 takes 6 s of chasing while hurt. After
        // that the whole class is ordered to chase.
        if (ativaOutros) todosAldroksTimer += Time::deltaTime() / 3.0f;
        if (todosAldroksTimer >= 2.0f) {
            ativaPerseguirTodos = true;
            if (ativaSomForasteiro && somForasteiro) somForasteiro->gameObject().SetActive(true);
        }
    }
    if (ativaSomAtras() && colisorSomAtras && vidaAldrok > 0) AtivaSomAtras();
    // The shared flag tells every enemy to pause, and delayParaAtaqueTodos makes this one join
    // only once. Without the latch a new 5.17 s routine would start in each frame of the pause.
    if (!delayParaAtaqueTodos && paraAtaqueTodos) {
        delayParaAtaqueTodos = true;
        AtivaDelayAtaque();
    }
    // Losing any health forces the chase whatever the distance. Update acts on ativaPerseguir
    // later in this same frame, while the alert timer above starts counting in the next one.
    if (vidaAldrok < 100) {
        ativaPerseguir = true;
        ativaOutros = true;
    }
}

void Aldroks::Ataque() {
    // Depends on distance alone, even when the enemy is not chasing; Morte clears it again for a
    // dead enemy.
    ativaAtaque = inimigoDistancia <= kAtaque;
    if (perseguirPlayer && inimigoDistancia <= kAtaque) {
        animator->SetBool("Ataque", true);
        const Vector3 olhar = target->position() - transform().position();
        targetRotation = Quaternion::LookRotation(olhar);
        // Turns part of the way each frame: with rotationSpeed 2 and a frame of 1/60 s the
        // fraction is about 0.033. The clamp keeps a frame longer than 0.5 s from turning past the
        // target.
        transform().SetRotation(Quaternion::Nlerp(transform().rotation(), targetRotation,
                                                  Mathf::Clamp01(rotationSpeed * Time::deltaTime())));
        Schedule(desativarAnimacaoAtaque, 3.17f);  // a new reset every frame in range
    }
    // Repeats in every frame while the player's health is zero or less. The animator goes off
    // after 2 s and the sounds after 3.5 s.
    if (vidaJogador->vidaAtual <= 0.0f) {
        Schedule(desativaSom, 3.5f);
        Schedule(desativarAnimacao2, 2.0f);
    }
}

// Each queue must keep a single wait length, because ExpireDue looks only at the front and relies
// on ascending times. A shorter wait added behind a longer one would be held up until the longer
// one fell due.
void Aldroks::Schedule(Deadlines& p, float seconds) {
    // The clock does not move within a frame: the end of this frame is now.
    p.Schedule(static_cast<double>(Time::time()) + seconds);
    // A sequence that ran last frame is alive; one ended (its object switched off) is not.
    if (deadlineFrame < Time::frameCount() - 1) {
        // Set at once, so a second Schedule in the same frame does not start a second routine.
        // Example: if the routine last ran in frame 100, a call in frame 101 finds it alive (100 <
        // 100 is false), while a call in frame 102 starts a new one (100 < 101).
        deadlineFrame = Time::frameCount();
        StartRoutine(RunDeadlines());
    }
}

// Serves all five queues and ends when they are empty. Several deadlines of one queue that fall
// due in the same frame lead to a single action.
Routine Aldroks::RunDeadlines() {
    for (;;) {
        co_await NextFrame();
        deadlineFrame = Time::frameCount();
        const double now = Time::time();
        if (desativarAnimacaoAtaque.ExpireDue(now)) animator->SetBool("Ataque", false);
        if (desativaSom.ExpireDue(now)) todosSons->SetActive(false);
        if (desativarAnimacao2.ExpireDue(now)) animator->SetEnabled(false);
        if (tempoGN2.ExpireDue(now)) efeitoGN2->SetActive(false);
        if (tempoChute.ExpireDue(now)) animator->SetBool("Chute", false);
        if (desativarAnimacaoAtaque.empty() && desativaSom.empty() && desativarAnimacao2.empty() && tempoGN2.empty() &&
            tempoChute.empty()) {
            // Marks the routine as ended. If the current frame number stayed here, a Schedule call
            // in this frame or the next would take the routine for alive and its deadline would
            // wait with nothing to serve it. The value -2 also passes the test in Schedule at
            // frame 0.
            deadlineFrame = -2;
            co_return;
        }
    }
}

void Aldroks::Morte() {
    if (vidaAldrok <= 0) {
        animator->SetBool("Morrer", true);
        ativaAtaque = false;
        if (auto* capsula = colisorGeral->GetComponent<CapsuleCollider>()) capsula->SetEnabled(false);
        // Damage may push health below zero, and grenade flags that stay set keep subtracting, so
        // the value is brought back to zero each frame.
        vidaAldrok = 0;
        contadorSumirAldrok += Time::deltaTime() / 5.0f;
        perseguirPlayer = false;
        audioSource->Stop();
        // spawnTrava allows a single draw per death; without it the drop would be drawn again in
        // every frame until removal.
        if (spawnTrava) {
            randowSpawn = draws_.Range(1, 5);
            if (randowSpawn == 2) Instantiate(spawn1, transform().position(), Quaternion::identity());
            spawnTrava = false;
        }
    }
    if (contadorSumirAldrok >= 0.7f && _deadInvokeEvent && !invoke) {
        invoke = true;
        events.Invoke();
    }
    // Sinks a third of a unit per second for the 2.5 s before removal, about 0.83 units in all.
    if (contadorSumirAldrok >= 1.0f) modelFolder->Translate(Vector3::down() * (Time::deltaTime() / 3.0f));
    // The isDestroyed test keeps the kill from being counted twice if this step runs again on an
    // object already marked for removal.
    if (contadorSumirAldrok >= 1.5f && !gameObject().isDestroyed()) {
        Destroy(gameObject());
        if (InimigosMortos* contador = inimgosMortos.get()) contador->numeroInimigos += 1;
        if (ativaSomCombate && somCombateOBJ) somCombateOBJ->SetActive(false);
    }
}

// Runs after Morte, so damage dealt here leads to death in the next frame. The grenade kinds
// exclude each other within a frame, with colisorGN1 tested first.
void Aldroks::Colisores() {
    if (colisorChute && colisorAreaChute && inimigoDistancia <= kChute) {
        animator->SetBool("Chute", true);
        Schedule(tempoChute, 1.0f);
    }
    // Grenade flags of the first two kinds stay set: the damage repeats until removal.
    if (colisorGN1) {
        vidaAldrok -= 100;
        animator->SetBool("GN1", true);
    } else if (colisorGN2) {
        vidaAldrok -= 100;
        animator->SetBool("GN2", true);
        efeitoGN2->SetActive(true);
        for (auto& m : materiais)
            if (Renderer* r = m.get()) r->material().color = kQueimado;
        Schedule(tempoGN2, 3.5f);
    } else if (colisorGN3) {
        animator->SetBool("GN3", true);
        StartRoutine(TempoGN3());
        // Cleared at once, unlike the other two flags, because each pass starts another 20 s
        // routine. This kind takes no health.
        colisorGN3 = false;
    }
}

Routine Aldroks::TempoGN3() {
    co_await EndOfFrame();
    co_await Seconds(20.0f);
    animator->SetBool("GN3", false);
}

// The right hand wins when both arm flags are set, and it clears the left one. If several weapon
// flags are set, the first in the order machado, faca, foice, tridente is shown: machado with faca
// shows only machado. With no weapon flag, the objects of the active hand stay as they were.
void Aldroks::MostrarArma() {
    auto mostrar = [](const Ref<SceneObject>& o, bool on) { o->SetActive(on); };
    if (ativaBracoR) {
        ativaBracoL = false;
        animator->SetBool("BracoEsq", false);
        if (machado || faca || foice || tridente) {
            const bool m = machado, f = !m && faca, s = !m && !f && foice, t = !m && !f && !s && tridente;
            mostrar(machadoR, m);
            mostrar(facaR, f);
            mostrar(foiceR, s);
            mostrar(tridenteR, t);
        }
        mostrar(machadoL, false);
        mostrar(facaL, false);
        mostrar(foiceL, false);
    } else if (ativaBracoL) {
        ativaBracoR = false;
        animator->SetBool("BracoEsq", true);
        // tridente has no left-hand object, so it is not tested here; with that flag alone the
        // left objects keep their state.
        if (machado || faca || foice) {
            const bool m = machado, f = !m && faca, s = !m && !f && foice;
            mostrar(machadoL, m);
            mostrar(facaL, f);
            mostrar(foiceL, s);
        }
        mostrar(machadoR, false);
        mostrar(facaR, false);
        mostrar(foiceR, false);
        mostrar(tridenteR, false);
    }
}

void Aldroks::MudarParaLayer(const std::string& nome) {
    const int indice = animator->GetLayerIndex(nome);
    // Returning leaves the current weights alone; going on with a negative index would match no
    // layer and set every weight to 0.
    if (indice < 0) {
        Debug::LogWarning("A Layer " + nome + " não foi encontrada no Animator.");
        return;
    }
    Animator& a = *animator;
    const int camadas = a.layerCount();  // asked once: the loop runs for every enemy every frame
    for (int i = 0; i < camadas; ++i) a.SetLayerWeight(i, i == indice ? 1.0f : 0.0f);
}

void Aldroks::AtivaSomAtras() {
    audioSource6->PlayOneShot(somAtras);
    proximoSomAtras = Time::time() + 10.0f;
}

void Aldroks::AnimacaoAleatoria() {
    static const char* const kEsquivas[] = {"Abaixar", "PassoDireita", "PassoEsquerda", "EsquivaDireita",
                                            "EsquivaEsquerda"};
    // Only 3, 6, 9, 12 and 15 pass, and they map to entries 0 to 4: 6 gives 6 / 3 - 1 = 1,
    // "PassoDireita". Zero has to be rejected separately, since it is also divisible by 3 and
    // would give index -1.
    if (numeroAnimacao <= 0 || numeroAnimacao % 3 != 0 || numeroAnimacao > 15) return;
    if (PlayerController::mira) animator->SetBool(kEsquivas[numeroAnimacao / 3 - 1], true);
    StartRoutine(DesativarAnimacao());
}

// Update calls AnimacaoAleatoria in each aiming frame, so several of these routines overlap until
// the first one zeroes numeroAnimacao after about 0.5 s. The last of them ends about 1 s after the
// draw, which is the default tempoMinimo, so a much shorter minimum could let one wipe out a new
// draw.
Routine Aldroks::DesativarAnimacao() {
    co_await EndOfFrame();
    co_await Seconds(0.5f);
    numeroAnimacao = 0;
    for (const char* p : {"Abaixar", "PassoDireita", "PassoEsquerda", "EsquivaDireita", "EsquivaEsquerda"})
        animator->SetBool(p, false);
}

// Sets the class-wide flag, so the other living instances start their own pause from
// MovimentoZombie.
void Aldroks::AtivaDelayAtaque() {
    paraAtaqueTodos = true;
    perseguirPlayer = false;
    animator->SetBool("Parar", true);
    animator->SetBool("Andar", false);
    animator->SetBool("Correr", false);
    StartRoutine(DesativaDelayAtaque());
}

Routine Aldroks::DesativaDelayAtaque() {
    co_await EndOfFrame();
    co_await Seconds(5.17f);
    perseguirPlayer = true;
    // The flag is shared, so the first enemy to finish ends the pause for the class. Each enemy
    // releases its own latch below, which lets it join the next pause.
    paraAtaqueTodos = false;
    delayParaAtaqueTodos = false;
    animator->SetBool("Parar", false);
    animator->SetBool("Andar", true);
}

// ---------------------------------------------------------------- contacts

void Aldroks::OnTriggerEnter(Collider& other) { NoteContactEnter(other); }

void Aldroks::OnTriggerExit(Collider& other) { NoteContactExit(other); }

// ---------------------------------------------------------------- damage

int Aldroks::DanoDozePorDistancia(float distancia) {
    // The limits belong to the nearer band: exactly 5.0 costs 20, exactly 2.0 costs 50 and exactly
    // 1.0 costs 100.
    if (distancia > 5.0f) return 1;
    if (distancia > 2.0f) return 20;
    if (distancia > 1.0f) return 50;
    return 100;
}

// Uses the distance from the last chase step instead of measuring again. At 3 units each call
// takes 20, so five calls use up the full 100; Morte handles the result in its next run.
void Aldroks::DanoDoze() {
    animator->SetBool("Chute", true);
    Schedule(tempoChute, 1.0f);
    vidaAldrok -= DanoDozePorDistancia(inimigoDistancia);
}

void Aldroks::SpeedOn() { agent->speed = 0.1f; }
void Aldroks::SpeedOff() { agent->speed = 0.0f; }

// Opens the damage window that DesativaDano closes; ativaDano stays set until that second call.
void Aldroks::AtaqueAldrok() {
    ativaDano = true;
    audioSource->PlayOneShot(somAtaque);
}
void Aldroks::DesativaDano() { ativaDano = false; }
void Aldroks::TiroCara() { audioSource2->PlayOneShot(somDanoCara); }
void Aldroks::Morrendo() { audioSource3->PlayOneShot(somMorrendo); }
// Sets perseguir as well, so the distance check counts the player as already noticed.
void Aldroks::AtivaPerseguir() { perseguir = perseguirPlayer = true; }

void Aldroks::DanoChute() { TakeKick(*audioSource5, *audioSource4); }
void Aldroks::AtivaChute() { OpenKickWindow(4.15f); }
void Aldroks::AtivaChuteGN3() {
    // Matches the 20 s after which TempoGN3 clears the "GN3" animation flag.
    OpenKickWindow(20.0f);
    SomGrito();
}
void Aldroks::SomGrito() { audioSource5->PlayOneShot(somGritoChute); }
void Aldroks::AtivaCaido() { Fall(); }
void Aldroks::AtivaDanoCaido() { ativaDanoCaido = true; }
void Aldroks::DesativaCaido() { GetUp(); }
void Aldroks::DesativaCaidoTiro() { GetUpSoon(); }

REGISTER_COMPONENT(Aldroks);

// The pack's shared state goes on in a continued game as it was.
static const SaveGame::ClassWide saveSomForasteiro{"Aldroks.ativaSomForasteiro", Aldroks::ativaSomForasteiro};
// proximoSomAtras is not registered with these: it is a clock time, and ativaSomAtras discards one
// that lies too far ahead.
static const SaveGame::ClassWide saveSomCombate{"Aldroks.ativaSomCombate", Aldroks::ativaSomCombate};
static const SaveGame::ClassWide savePerseguirTodos{"Aldroks.ativaPerseguirTodos", Aldroks::ativaPerseguirTodos};
static const SaveGame::ClassWide saveParaAtaqueTodos{"Aldroks.paraAtaqueTodos", Aldroks::paraAtaqueTodos};
