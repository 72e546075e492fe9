#pragma once
// The village enemy: notices the player, chases and strikes, dodges the laser, reacts to kicks
// and grenades, falls, dies, sinks away and is counted. The pack coordinates through the
// class-wide flags below, which live for the whole run (a load or a restart keeps them).
#include <string>
#include <vector>

#include "enemies/Deadlines.h"
#include "enemies/KickAndFall.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Navigation.h"
#include "platform/Rendering.h"

class Laser;
class VidaJogador;
class InimigosMortos;

class Aldroks final : public KickAndFall<Aldroks> {
    friend class KickAndFall<Aldroks>;

public:
    // ---- "Scripts". Unset, the first three are taken from the scene on the first frame; the
    // pack's shared objects (kill counter, combat music, outsider shout) may be absent.
    Ref<Laser> laser;
    Ref<VidaJogador> vidaJogador;
    Ref<InimigosMortos> inimgosMortos;
    // ---- "Nav Mesh"
    Ref<NavMeshAgent> agent;  // first frame: the one on this object
    // ---- "Animator"
    Ref<Animator> animator;
    // ---- "Transforms"
    Ref<Transform> modelFolder;  // lowered into the ground after death
    Ref<Transform> target;       // what the attack turns to
    Quaternion targetRotation = Quaternion::identity();
    // ---- "Game Objetos"
    Ref<SceneObject> machadoR, machadoL, facaR, facaL, foiceR, foiceL, tridenteR;
    Ref<SceneObject> player;  // first frame: the object tagged "Player"
    Ref<SceneObject> todosSons;
    Ref<SceneObject> colisorGeral;   // carries the body capsule, switched off at death
    Ref<SceneObject> somCombateOBJ;  // the combat music, shared by the pack; may be unset
    Ref<SceneObject> efeitoGN2;      // fire after an incendiary grenade
    Template spawn1;                 // dropped at death one time in four
    Template spawn2;
    // ---- "Audios Sources"
    Ref<AudioSource> audioSource;    // attack swing
    Ref<AudioSource> audioSource2;   // hit in the face
    Ref<AudioSource> audioSource3;   // dying
    Ref<AudioSource> audioSource4;   // kick impact
    Ref<AudioSource> audioSource5;   // scream when kicked or stunned
    Ref<AudioSource> audioSource6;   // enemy behind
    Ref<AudioSource> somForasteiro;  // the outsider shout, shared; may be unset
    Ref<AudioSource> somCombate;     // the combat music, shared; may be unset
    // ---- "Audios Clips"
    AudioClip somAtaque, somDanoCara, somMorrendo, somDanoHitChute, somGritoChute, somAtras;
    // ---- "Numeros Ints"
    int randowSpawn = 0;
    int qualBraco = 0;
    int randownArmas = 0;
    int numeroAnimacao = 0;  // dodge draw: 0 none, else 1..15
    int vidaAldrok = 100;
    // ---- "Numeros Floats"
    float rotationSpeed = 2.0f;
    float contadorSumirAldrok = 0.0f;   // death timer: 1 per 5 s
    float todosAldroksTimer = 0.0f;     // hurt alert: 1 per 3 s
    float tempoProximaAnimacao = 0.0f;  // clock time of the next dodge draw
    float tempoMinimo = 1.0f;
    float tempoMaximo = 10.0f;
    float inimigoDistancia = 0.0f;  // to the player, as of the last chase step
    // ---- hand and weapon
    bool ativaBracoR = false, ativaBracoL = false;
    bool machado = false, faca = false, foice = false, tridente = false;
    bool ativaLayerArma1 = false, ativaLayerArma2 = false;
    // ---- "Estados Ações"
    bool _persegui = false;       // ignores the class-wide chase order
    bool perseguir = false;       // noticed the player by distance once
    bool ativaPerseguir = false;  // chase forced: hurt
    bool ativaAtaque = false;
    bool ativaOutros = false;  // hurt: runs the hurt alert
    bool delayParaAtaqueTodos = false;
    bool spawnTrava = true;  // the drop is still to be drawn
    bool perseguirPlayer = false;
    bool ativaDano = false;  // the weapon hurts now
    bool ativaDanoDoze = false;
    bool ativaChute = false;  // kickable now
    bool danoCorpo = false;
    bool ativaDanoCaido = false;  // hits on the fallen enemy make it react
    bool caido = false;
    // ---- "Colisor Ativo"
    bool colisorAreaChute = false, colisorChute = false;
    bool colisorGN1 = false, colisorGN2 = false, colisorGN3 = false;
    bool colisorSomAtras = false;
    bool _deadInvokeEvent = false;
    EventList events;  // invoked once, 3.5 s after death, when _deadInvokeEvent
    // ---- "Listas"
    std::vector<Ref<Renderer>> materiais;  // darkened by fire

    // ---- class-wide, for the whole run
    static inline bool ativaSomForasteiro = true;  // the outsider shout not heard yet
    static inline bool ativaSomCombate = true;     // the combat music is not playing
    static inline bool ativaPerseguirTodos = false;
    static inline bool paraAtaqueTodos = false;  // the group pause
    // Scaled clock time from which the enemy-behind sound may play again. A time rather than a
    // flag set back by the enemy that played it: that enemy may be removed, or the scene
    // changed, before its 10 s are over, and the sound must not go silent for the rest of the run.
    static inline float proximoSomAtras = 0.0f;
    // Whether the enemy-behind sound may play now (at most once per 10 s for the whole pack).
    [[nodiscard]] static bool ativaSomAtras();

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // The group pause: every enemy holds back for 5.17 s after a hit on the player.
    void AtivaDelayAtaque();
    // The shotgun's damage, falling off with distance; once per call.
    void DanoDoze();
    // Health the shotgun takes at `distancia` from the player.
    [[nodiscard]] static int DanoDozePorDistancia(float distancia);
    // Navigation speed 0.1 (walks at the clip's pace) / 0 (holds still).
    void SpeedOn();
    void SpeedOff();

    // Animation events.
    void AtaqueAldrok();
    void DesativaDano();
    void TiroCara();
    void Morrendo();
    void AtivaPerseguir();
    void DanoChute();
    void AtivaChute();
    void AtivaChuteGN3();
    void SomGrito();
    void AtivaCaido();
    void AtivaDanoCaido();
    void DesativaCaido();
    // A hit on the fallen enemy: up again 0.5 s later.
    void DesativaCaidoTiro();

    // Sets the weight of the named layer to 1 and every other to 0; warns when it is missing.
    void MudarParaLayer(const std::string& nome);
    void AtivaSomAtras();
    void AnimacaoAleatoria();
    // The source of this enemy's draws (its weapon's blows draw from it too).
    [[nodiscard]] RandomSource& draws() { return draws_; }

private:
    void MovimentoZombie();
    void Ataque();
    void Morte();
    void Colisores();
    void MostrarArma();

    // The per-frame waits: "Ataque" off 3.17 s after each frame in range, the sounds off 3.5 s and
    // the animator off 2 s after each frame of the player's death, the fire off 3.5 s after each
    // burning frame, "Chute" off 1 s after each kick or blast.
    void Schedule(Deadlines& p, float seconds);
    Routine RunDeadlines();
    Deadlines desativarAnimacaoAtaque, desativaSom, desativarAnimacao2, tempoGN2, tempoChute;
    long long deadlineFrame = -2;  // frame the deadline sequence last ran

    // This enemy's draws (dodges, the drop, its weapon's blows) come from a source of its own,
    // seeded on its first frame: from one source shared by the pack, each enemy's numbers would
    // depend on which others drew in the same frame, and which frame a draw lands on differs with
    // the frame rate.
    RandomSource draws_;

    Routine DesativaDelayAtaque();
    Routine DesativarAnimacao();
    Routine TempoGN3();

    bool invoke = false;  // the death event list has run
};
