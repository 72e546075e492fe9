#pragma once
// The game-over screen: its restart button reloads the current scene directly.
#include "platform/Behaviour.h"
#include "platform/UI.h"

class VidaJogador;

class TelaGameOver final : public Behaviour {
public:
    Ref<Button> reiniciarButton;
    Ref<VidaJogador> vidaJogador;  // the player's health; kept in the scene data, not used

    void Reflect(Reflector& r) override;
    void Start() override;

    // Click handler of the restart button.
    void Reiniciar();
};
