/*
 * Declares the ammunition box component, whose links to the dialog, the ammunition system and the
 * world freeze are filled in from outside.
 */
#pragma once
// A box of handgun or shotgun rounds, taken through the shared confirm dialog.
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/UI.h"

// Declarations are enough for the Ref members; the source file includes the full definitions it
// calls into.
class AtivadorObj;
class PlayerController;
class SistemaMunicao;

class CaixaDeBalas final : public Behaviour {
public:
    Ref<Button> interagirButton;
    Ref<Button> simButton;
    Ref<Button> naoButton;
    Ref<SceneObject> telaPickUp;
    Ref<SceneObject> todasUI;
    Ref<SistemaMunicao> sistemaMunicao;
    Ref<VirtualJoystick> joystick;
    Ref<PlayerController> joystickPlayerController;
    Ref<AtivadorObj> ativadorObj;
    AudioClip somPegandoBalas;  // may be unset
    Ref<AudioSource> audioSource;
    // Rounds passed to sistemaMunicao when the player accepts.
    int balas = 0;
    bool jogadorPerto = false;

    void Reflect(Reflector& r) override;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void Interagindo();
    void Sim();
    void Nao();
    void TocarSomPegandoBalas();

private:
    friend struct WorldTestAccess;
    // Set once the rounds are handed over; from then on Sim does nothing.
    bool balasColetadas = false;
};
