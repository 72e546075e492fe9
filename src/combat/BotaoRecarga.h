#pragma once
// The reload button: reloads the selected firearm at once and locks four buttons for the
// rest of the frame plus 0.7 s.
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/UI.h"

class SistemaMunicao;
class TrocaArmas;

class BotaoRecarga final : public Behaviour {
public:
    Ref<Button> recargaButton;
    Ref<Button> fireButton;
    Ref<Button> miraButton;
    Ref<Button> interagirButton;
    Ref<SistemaMunicao> sistemaMunicao;
    Ref<SistemaMunicao> sistemaMunicao2;
    Ref<TrocaArmas> trocaArmas;
    Ref<Animator> animator;
    AudioClip somRecargaHandgun;
    AudioClip somRecargaShotgun;

    static constexpr float kTempoRecarga = 0.7f;

    void Reflect(Reflector& r) override;
    void Start() override;

    // Plays the selected firearm's reload sound once.
    void TocarSomRecarga();

    [[nodiscard]] bool emRecarga() const { return recarregando; }

private:
    void Recarregar();
    void SetBotoes(bool interactable);
    Routine DesativarAnimacao();

    bool recarregando = false;
    Ref<AudioSource> audioSource;
};
