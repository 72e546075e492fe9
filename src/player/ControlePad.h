#pragma once
// A game controller playing the HUD: each pad button presses the on-screen button a thumb would
// press for it, so the pad goes through the same hub operations, the same locks (a button hidden
// or not interactable is not pressed) and the same state. The left stick is the joystick (the UI
// system pushes it); the right stick looks as a drag does.
//
//   A  interact (else kick, else the door's kick, else held: climb the ladder)
//   B  run / leave aiming
//   X  reload                                       Y  knife
//   left trigger  aim while held (released: leave aim through the run control)
//   right trigger fire (else the knife's swing)
//   shoulders     previous / next weapon of the row  left stick click  quick turn
//   start         pause menu (open: back to the game)
//   back          the case (open: close it)
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Gamepad.h"
#include "platform/UI.h"

class Cam;
class TrocaArmas;

class ControlePad final : public Behaviour {
public:
    Ref<Button> mira, fogo, faca, facaAtaque, correr, recarga, interagir, chute, porta, quickTurn;
    Ref<Button> menu, voltarMenu, maleta, fecharMaleta;
    Ref<EventTrigger> escada;        // the climb button: held, not clicked
    std::vector<Ref<Button>> armas;  // the weapon row, in the order TrocaArmas counts them
    Ref<TrocaArmas> trocaArmas;
    Ref<Cam> cam;
    float velocidadeOlhar = 900.0f;  // look drag in pixels per second at full right stick

    void Reflect(Reflector& r) override;
    void Update() override;

    // The first of `buttons` a thumb could press now: shown and interactable.
    [[nodiscard]] static Button* Pressable(std::initializer_list<const Ref<Button>*> buttons);

private:
    void Press(PadButton b, std::initializer_list<const Ref<Button>*> buttons);
    void NextWeapon(int step);
    // The pointer id the pad holds the climb button with (no finger has it).
    static constexpr int kPadPointer = -50;
    bool segurandoEscada = false;
};
