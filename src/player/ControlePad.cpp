/*
 * Polls the pad once a frame and turns button edges into clicks on whichever listed HUD button can
 * be pressed, so the state of the screen decides what a press means. Two controls are held instead
 * of clicked: the climb button gets a pointer down and later an up, and the aim trigger clicks one
 * button on press and another on release. The right stick is passed to the camera as a drag.
 */
#include "player/ControlePad.h"

#include <cmath>

#include "combat/TrocaArmas.h"
#include "platform/Services.h"
#include "player/Cam.h"
#include "player/PlayerController.h"

REGISTER_COMPONENT(ControlePad);

void ControlePad::Reflect(Reflector& r) {
    r.Field("mira", mira);
    r.Field("fogo", fogo);
    r.Field("faca", faca);
    r.Field("facaAtaque", facaAtaque);
    r.Field("correr", correr);
    r.Field("recarga", recarga);
    r.Field("interagir", interagir);
    r.Field("chute", chute);
    r.Field("porta", porta);
    r.Field("quickTurn", quickTurn);
    r.Field("menu", menu);
    r.Field("voltarMenu", voltarMenu);
    r.Field("maleta", maleta);
    r.Field("fecharMaleta", fecharMaleta);
    r.Field("escada", escada);
    r.Field("armas", armas);
    r.Field("trocaArmas", trocaArmas);
    r.Field("cam", cam);
    r.Field("velocidadeOlhar", velocidadeOlhar);
}

// List order is priority: the first button that passes wins, and null when none does, which
// callers treat as nothing to press.
Button* ControlePad::Pressable(std::initializer_list<const Ref<Button>*> buttons) {
    for (const Ref<Button>* b : buttons) {
        Button* x = b->get();
        if (x && x->isActiveAndEnabled() && x->interactable) return x;
    }
    return nullptr;
}

void ControlePad::Press(PadButton b, std::initializer_list<const Ref<Button>*> buttons) {
    if (!Input::GetPadButtonDown(b)) return;
    if (Button* x = Pressable(buttons)) x->Click();
}

void ControlePad::NextWeapon(int step) {
    if (armas.empty() || !trocaArmas) return;
    const TrocaArmas& t = *trocaArmas;
    // The grenade flags count only while granada is on, so a kind remembered from before does not
    // hide the fact that a gun is in use.
    const bool chosen[] = {t.arma1, t.arma2, t.granada && t.granada1, t.granada && t.granada2, t.granada && t.granada3};
    const int n = static_cast<int>(armas.size());
    int current = -1;
    for (int i = 0; i < n && i < 5; ++i)
        if (chosen[i]) {
            current = i;
            break;
        }
    // With nothing chosen, the start is placed so that the first try is an end of the row: forward
    // from -1 gives 0, backward from 0 gives the last.
    if (current < 0) current = step > 0 ? -1 : 0;
    for (int k = 1; k <= n; ++k) {
        // A C++ remainder keeps the sign of the dividend, so n is added back: from 0 with step -1
        // and n = 5, -1 becomes 4.
        const int i = ((current + step * k) % n + n) % n;
        if (i == current) return;
        if (Button* x = Pressable({&armas[static_cast<size_t>(i)]})) {
            x->Click();
            return;
        }
    }
}

void ControlePad::Update() {
    if (Input::padCount() == 0) return;
    if (Input::GetPadButtonDown(PadButton::A)) {
        if (Button* x = Pressable({&interagir, &chute, &porta})) {
            x->Click();
        } else if (escada && escada->isActiveAndEnabled()) {
            // Held like a finger on it: it climbs from the press to the release.
            const Vector2 at = ScreenRectOf(escada->gameObject()).center();
            escada->OnPointerDown(PointerEvent{kPadPointer, at, {}, at});
            segurandoEscada = true;
        }
    }
    if (segurandoEscada && (!Input::GetPadButton(PadButton::A) || !escada || !escada->isActiveAndEnabled())) {
        segurandoEscada = false;
        if (escada && escada->isActiveAndEnabled()) {
            const Vector2 at = ScreenRectOf(escada->gameObject()).center();
            escada->OnPointerUp(PointerEvent{kPadPointer, at, {}, at});
        }
    }
    Press(PadButton::B, {&correr});
    Press(PadButton::X, {&recarga});
    Press(PadButton::Y, {&faca});
    Press(PadButton::RightTrigger, {&fogo, &facaAtaque});
    Press(PadButton::LeftStick, {&quickTurn});
    Press(PadButton::Start, {&menu, &voltarMenu});
    Press(PadButton::Back, {&maleta, &fecharMaleta});
    // Aim is held on a pad: a press while already aiming would fire, so it only enters aim, and
    // the release leaves it as the run control does.
    if (Input::GetPadButtonDown(PadButton::LeftTrigger) && !PlayerController::mira && !PlayerController::miraF)
        if (Button* x = Pressable({&mira})) x->Click();
    // The mira test matters: outside aim, the run control toggles running instead of leaving aim.
    if (Input::GetPadButtonUp(PadButton::LeftTrigger) && PlayerController::mira)
        if (Button* x = Pressable({&correr})) x->Click();
    if (Input::GetPadButtonDown(PadButton::RightShoulder)) NextWeapon(1);
    if (Input::GetPadButtonDown(PadButton::LeftShoulder)) NextWeapon(-1);

    const Vector2 look{Input::GetPadAxis(PadAxis::RightX), Input::GetPadAxis(PadAxis::RightY)};
    // Frame time makes the turn rate independent of the frame rate: at 900, a full push in a 1/60
    // s frame is a 15 pixel drag.
    if (cam && look.magnitude() > GamepadState::kStickDeadZone) cam->Look(look * (velocidadeOlhar * Time::deltaTime()));
}
