#pragma once
// A collectable item (herb, grenade pack, the shotgun) taken through the shared confirm dialog.
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/UI.h"

class AtivadorObj;
class PlayerController;
class MunicaoGN;
class VidaJogador;

class PickUp final : public Behaviour {
public:
    Ref<Button> interagirButton;
    Ref<Button> simButton;
    Ref<Button> naoButton;
    Ref<SceneObject> buttonDoze;  // the shotgun's weapon button; unset on other items
    Ref<SceneObject> dozeUI;      // the shotgun's HUD part; unset on other items
    Ref<SceneObject> destroyObj;
    Ref<SceneObject> telaPickUp;
    Ref<SceneObject> todasUI;
    AudioClip somPega;
    Ref<AudioSource> audioSource;
    Ref<VirtualJoystick> joystick;
    Ref<AtivadorObj> ativadorObj;
    Ref<PlayerController> joystickPlayerController;
    Ref<MunicaoGN> municaoGN;
    bool colidindo = false;
    bool ervaVerde = false;
    bool granada = false;
    Ref<VidaJogador> vidaJogador;

    void Reflect(Reflector& r) override;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Click handlers of the interact, yes and no buttons.
    void Interagindo();
    void Sim();
    void Nao();
};
