#pragma once
// A thrown grenade (on each grenade template). Kind 1 goes off 2 s after the throw; kinds 2
// and 3 at their first collision. Going off shows the effect volume (which enemies recognise
// by its tag), the visual effect and the sound, and hides the model; removals follow.
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/SaveGame.h"

class TrocaArmas;
class Rigidbody;

// A continued game starts with no grenade in the air.
class Granadas final : public Behaviour, public Transient {
public:
    static constexpr float kFusivelGN1 = 2.0f;     // kind 1: timed fuse
    static constexpr float kFimGN3 = 0.5f;         // kind 3: removals start this long after going off
    static constexpr float kRemoveColisor = 0.1f;  // delays of the three removals, from the end of the fuse
    static constexpr float kRemoveEfeito = 1.5f;
    static constexpr float kRemoveGranada = 2.0f;

    void Reflect(Reflector& r) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(Collision& collision) override;

    [[nodiscard]] bool fusivelAceso() const { return ativaTempo; }
    [[nodiscard]] float tempoFusivel() const { return tempo; }

private:
    void AtivaEfeito();
    void Destroy();
    Routine DelayDestroy(Ref<SceneObject> obj, float delay);

    Ref<TrocaArmas> trocaArmas;
    Ref<SceneObject> colisorGN;
    Ref<SceneObject> efeitoGN;
    Ref<AudioSource> audioSource;
    Ref<Rigidbody> rigidbody;
    float velocidade = 0.0f;
    float tempo = 0.0f;
    bool ativaTempo = false;
    bool granada1 = false;
    bool granada2 = false;
    bool granada3 = false;
    bool detonou = false;   // gone off; later collisions change nothing
    bool terminou = false;  // removals started; later frames change nothing
};
