#pragma once
// The chainsaw enemy: a heavy chaser with 3000 health whose blade beheads the player. Kicks,
// grenades, falls and the shotgun work as on the village enemy; its body stays where it falls.
#include <vector>

#include "enemies/Deadlines.h"
#include "enemies/KickAndFall.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Navigation.h"
#include "platform/Rendering.h"
#include "platform/SaveGame.h"
#include "platform/UI.h"

class VidaJogador;
class Motoserra;

class AldrokMotoserra final : public KickAndFall<AldrokMotoserra>, public Persistent {
    friend class KickAndFall<AldrokMotoserra>;

public:
    Ref<Transform> target;  // what the attack turns to
    int vidaAldrok = 3000;
    int randowSpawn = 0;
    int randowNumber = 0;
    float rotationSpeed = 2.0f;
    Ref<Button> kickButton;
    Template spawn1, spawn2;           // the two possible drops
    Ref<SceneObject> colisorGeral;     // carries the body capsule
    Ref<SceneObject> fumacaMotoserra;  // exhaust smoke while chasing
    Ref<SceneObject> somMorrendo;      // dying sound, switched on at death
    Ref<SceneObject> somBasta;
    Ref<SceneObject> todosSons;
    Ref<SceneObject> efeitoGN2;
    Ref<AudioSource> audioSource;   // attack scream
    Ref<AudioSource> audioSource2;  // running chainsaw
    Ref<AudioSource> audioSource3;  // start-up
    Ref<AudioSource> audioSource4;  // cutting
    Ref<AudioSource> audioSource5;  // scream when stunned
    Ref<AudioSource> audioSource6;  // scream when kicked
    Ref<AudioSource> audioSource7;  // kick impact
    AudioClip somGrito, somLigandoMotoserra, somCortandoMotoserra, somGritoChute, somDanoHitChute;
    Ref<NavMeshAgent> agent;  // first frame: the one on this object
    bool perseguirPlayer = false;
    bool ativaOutros = false;
    bool ativaPerseguir = false;  // chase forced: health below 300
    bool ataque = false;
    bool ativaDano = false;  // the chainsaw hurts now
    bool colisorChute = false, colisorAreaChute = false;
    bool colisorGN1 = false, colisorGN2 = false, colisorGN3 = false, colisorSomAtras = false;
    bool ativaChute = false, ativaDanoCaido = false, danoCorpo = false, caido = false;
    Quaternion targetRotation = Quaternion::identity();
    Ref<VidaJogador> vidaJogador;
    Ref<Motoserra> motoserra;
    float inimigoDistancia = 0.0f;         // to the player, as of the last distance step
    std::vector<Ref<Renderer>> materiais;  // darkened by fire once dead

    // Every chainsaw enemy chases; cleared by each one's first frame.
    static inline bool todosAldroksPerseguir = false;

    void Reflect(Reflector& r) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    // A game continued after his death keeps that his item has dropped.
    void Persist(Reflector& r) override;

    // The shotgun's damage, by the same distances as the village enemy; once per call.
    void DanoDoze();
    void SpeedOn();
    void SpeedOff();

    // Animation events.
    void AudioAtaque();
    void DesativaDano();
    void MotoserraLigada();
    void AudioMotoserra();
    void DesativaAnimLigarMoto();
    void DanoChute();
    void AtivaChute();
    void AtivaChuteGN3();
    void SomGrito();
    void AtivaCaido();
    void AtivaDanoCaido();
    void DesativaCaido();
    void DesativaCaidoTiro();

private:
    void MorteVida();
    void Colisores();
    // The per-frame waits (see Deadlines): the start-up pose off 3 s after each chasing frame, the
    // sounds off 3.5 s and the idle pose 2 s after each frame of the player's death, the fire and
    // the kick stagger.
    void Schedule(Deadlines& p, float seconds);
    Routine RunDeadlines();
    Deadlines desativaAnimLigarMoto, desativaSom, desativarAnimacao, tempoGN2, tempoChute;
    long long deadlineFrame = -2;
    // This enemy's draws (the drop) come from a source of its own, seeded on its first
    // frame: from one source shared by the pack, each enemy's numbers would depend on which
    // others drew in the same frame, and which frame a draw lands on differs with the frame rate.
    RandomSource draws_;
    Routine TempoGN3();

    Ref<SceneObject> player;
    Ref<SceneObject> playerDistancia;
    Ref<Animator> animator;
    float todosAldroksTimer = 0.0f;
    bool spawnTrava = true;
};
