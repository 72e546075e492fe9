#pragma once
// Lays out the weapon row's selection: the gold frame and the ammunition counts follow the chosen
// weapon's button, so "10 / 40" reads under that weapon's own icon and name, out of the play area.
// Layout only: which objects show and what the labels say stay the weapon switcher's, the player
// controller's and the HUD counter's; this moves the frame of the grenades (one frame for the
// three kinds) onto the chosen kind's button, moves the counts' block under the chosen button and
// shows beside the magazine count the reserve of that same firearm (none for grenades).
#include <vector>

#include "platform/Behaviour.h"
#include "platform/UI.h"

class TrocaArmas;

class MolduraArma final : public Behaviour {
public:
    Ref<TrocaArmas> trocaArmas;
    Ref<UIRect> linha;                 // the weapon row
    std::vector<Ref<UIRect>> botoes;   // handgun, shotgun, grenade kinds 1, 2, 3, in the row
    Ref<UIRect> fundoGranada;          // the grenades' frame, in the row
    Vector2 folgaFundo{5, 5};          // the frame's corner from its button's
    Ref<UIRect> contadores;            // the counts' block, beside the row
    Vector2 folgaContadores{0, -108};  // the block's corner from the chosen button's
    Ref<SceneObject> reservaPistola;   // shown with the handgun chosen
    Ref<SceneObject> reservaEscopeta;  // shown with the shotgun chosen
    Ref<SceneObject> barra;            // the "/" between the magazine and a reserve

    void Reflect(Reflector& r) override;
    void LateUpdate() override;

    // The chosen button's index in `botoes` (-1: nothing chosen), by the switcher's flags in the
    // order every reader tests them.
    [[nodiscard]] int Escolhido() const;
};
