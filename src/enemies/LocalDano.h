#pragma once
// A hit zone on one body-part collider of an enemy: handgun and knife hits marked on it turn
// into damage, a hurt reaction and a short stagger on the zone's next frame. It serves the
// village enemy and, with `aldrokMotoserra`, the chainsaw enemy.
#include <string>

#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"

class LocalDano final : public Behaviour {
public:
    Ref<Animator> animator;        // the enemy's; the enemy behaviour that takes the damage sits beside it
    Ref<AudioSource> audioSource;  // pain sound
    std::string nomeAnimação;      // bool parameter of this zone's hurt reaction
    int perdaVidaTiro = 0;
    int randownNumber = 0;
    float contadorFerido = 0.0f;  // stagger timer, seconds
    float tempoFerido = 0.0f;     // stagger length, seconds
    bool contadorFeridBool = false;
    bool atingindoTiro = false;    // set by a handgun shot; consumed on the zone's next frame
    bool ativaDanoFaca = false;    // takes knife hits
    bool aldrokMotoserra = false;  // belongs to a chainsaw enemy

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider& other) override;

    // Turns pending hits into damage, the hurt reaction, the pain sound and a stagger.
    void Receber_tiro();
    // Knife-aim handlers: each flips its own toggle and ignores the value.
    void HandleMiraFChanged(bool valor);
    void HandleAtaqueFChanged(bool valor);

private:
    [[nodiscard]] int& VidaE() const;
    [[nodiscard]] int VidaP() const;
    void PararP(bool parar);

    // The enemy beside the animator, kept for that animator and kind: every zone asks for it
    // every frame, and finding it reads each component of the enemy's root. Once the enemy is
    // gone (its life ends) it is looked for again, and a missing one is the same fault as before.
    template <class T>
    [[nodiscard]] T& InimigoE() const;
    mutable Life vidaInimigoE_;
    mutable Component* inimigoE_ = nullptr;
    mutable const Animator* animadorE_ = nullptr;
    mutable bool inimigoEMotoserra_ = false;

    [[maybe_unused]] float contadorAtigindoTiro = 0.0f;  // kept as the rules list it; nothing reads it
    bool atingindoFaca = false;
    bool miraF = false;
    bool ataqueF = false;
    bool inscrito = false;
};
