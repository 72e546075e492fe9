#include "menus/MenuButton.h"

#include "platform/Services.h"

REGISTER_COMPONENT(MenuButton);

void MenuButton::Reflect(Reflector& r) {
    r.Field("joystick", joystick);
    r.Field("audioSource", audioSource);
    r.Field("somMenu", somMenu);
    r.Field("somMaleta", somMaleta);
    r.Field("somBack", somBack);
    r.Field("menuButton", menuButton);
    r.Field("maletaButton", maletaButton);
    r.Field("backButton", backButton);
    r.Field("back2Button", back2Button);
    r.Field("menuTela", menuTela);
    r.Field("maletaTela", maletaTela);
    r.Field("todasUI", todasUI);
    r.Method("Menu", &MenuButton::Menu);
    r.Method("Maleta", &MenuButton::Maleta);
    r.Method("Back", &MenuButton::Back);
    r.Method("Back2", &MenuButton::Back2);
}

void MenuButton::Start() {
    menuButton->onClick.AddListener(this, &MenuButton::Menu);
    maletaButton->onClick.AddListener(this, &MenuButton::Maleta);
    backButton->onClick.AddListener(this, &MenuButton::Back);
    back2Button->onClick.AddListener(this, &MenuButton::Back2);
}

void MenuButton::Menu() {
    menu = true;
    // Scale 0 stops scaled time, but Update still runs, so the resume key keeps working.
    Time::SetTimeScale(0.0f);
    audioSource->PlayOneShot(somMenu);
    menuTela->SetActive(true);
    todasUI->SetActive(false);
    // Centres the stick so that a push held while the HUD disappears does not linger.
    joystick->ResetToCentre();
}

void MenuButton::Maleta() {
    maleta = true;
    Time::SetTimeScale(0.0f);
    audioSource->PlayOneShot(somMaleta);
    maletaTela->SetActive(true);
    todasUI->SetActive(false);
    joystick->ResetToCentre();
}

// No count of open screens: closing either one sets the clock going.
void MenuButton::Back() {
    // Raised and lowered within this one call, so it is false again once the handler returns.
    back = true;
    menu = false;
    Time::SetTimeScale(1.0f);
    audioSource->PlayOneShot(somBack);
    menuTela->SetActive(false);
    todasUI->SetActive(true);
    back = false;
}

void MenuButton::Back2() {
    back2 = true;
    // Clears only the case screen's flag; the menu's is left as it is.
    maleta = false;
    Time::SetTimeScale(1.0f);
    audioSource->PlayOneShot(somBack);
    maletaTela->SetActive(false);
    todasUI->SetActive(true);
    back2 = false;
}

// Desktop test keys: P pauses, R resumes.
void MenuButton::Update() {
    // Sent away mid-play (a call, the home button, another window): the pause menu waits for the
    // player's return. An open screen, or the HUD hidden by a cut-scene, is already a stop.
    if (Application::leftForeground() && !menu && !maleta && todasUI->activeSelf()) Menu();
    if (Input::GetKeyDown(Key::P)) Time::SetTimeScale(0.0f);
    if (Input::GetKeyDown(Key::R)) Time::SetTimeScale(1.0f);
}
