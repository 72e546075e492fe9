#pragma once
// The HUD's menu and case buttons: each opens its screen over the game, pauses the clock and
// hides the HUD; the back buttons close them and set the clock going again.
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/UI.h"

class MenuButton final : public Behaviour {
public:
    Ref<VirtualJoystick> joystick;  // reset to centre when a screen opens
    Ref<AudioSource> audioSource;
    AudioClip somMenu, somMaleta, somBack;
    Ref<Button> menuButton, maletaButton, backButton, back2Button;
    Ref<SceneObject> menuTela, maletaTela;
    Ref<SceneObject> todasUI;  // root of the whole HUD

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // Click listeners of the four buttons.
    void Menu();
    void Maleta();
    void Back();
    void Back2();

    [[nodiscard]] bool menuOpen() const { return menu; }
    [[nodiscard]] bool maletaOpen() const { return maleta; }

private:
    bool menu = false;
    bool maleta = false;
    bool back = false;  // raised only while its handler runs
    bool back2 = false;
};
