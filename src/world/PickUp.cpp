/*
 * Gives the player an item after a yes or no answer. The trigger handlers set colidindo, which
 * must be true for Interagindo to open the dialog and for Sim to grant anything. Opening freezes
 * the world through ativadorObj and swaps the normal UI for the dialog; Sim and Nao swap it back
 * and resume the world.
 */
#include "world/PickUp.h"

#include "combat/MunicaoGN.h"
#include "platform/Physics.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"
#include "world/AtivadorObj.h"

void PickUp::Reflect(Reflector& r) {
    r.Field("interagirButton", interagirButton);
    r.Field("simButton", simButton);
    r.Field("naoButton", naoButton);
    r.Field("buttonDoze", buttonDoze);
    r.Field("dozeUI", dozeUI);
    r.Field("destroyObj", destroyObj);
    r.Field("telaPickUp", telaPickUp);
    r.Field("todasUI", todasUI);
    r.Field("somPega", somPega);
    r.Field("audioSource", audioSource);
    r.Field("joystick", joystick);
    r.Field("ativadorObj", ativadorObj);
    r.Field("joystickPlayerController", joystickPlayerController);
    r.Field("municaoGN", municaoGN);
    r.Field("colidindo", colidindo);
    r.Field("ervaVerde", ervaVerde);
    r.Field("granada", granada);
    r.Field("vidaJogador", vidaJogador);
    r.Method("Interagindo", &PickUp::Interagindo);
    r.Method("Sim", &PickUp::Sim);
    r.Method("Nao", &PickUp::Nao);
}

void PickUp::Start() {
    interagirButton->onClick.AddListener(this, &PickUp::Interagindo);
    // The dialog is shared with other items, so their handlers can hear the same click; colidindo
    // picks out the item the player is touching.
    simButton->onClick.AddListener(this, &PickUp::Sim);
    naoButton->onClick.AddListener(this, &PickUp::Nao);
}

void PickUp::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    colidindo = true;
    interagirButton->gameObject().SetActive(true);
}

void PickUp::OnTriggerExit(Collider& other) {
    if (!other.CompareTag("Player")) return;
    colidindo = false;
    interagirButton->gameObject().SetActive(false);
}

void PickUp::Interagindo() {
    if (!colidindo) return;
    telaPickUp->SetActive(true);
    todasUI->SetActive(false);
    joystick->ResetToCentre();
    ativadorObj->DeactivateObjects();
}

void PickUp::Sim() {
    if (!colidindo) return;
    // Both links must be set for the shotgun to be unlocked; with just one, neither object is
    // shown.
    if (buttonDoze && dozeUI) {
        buttonDoze->SetActive(true);
        dozeUI->SetActive(true);
    }
    // The two flags are independent, so an item with both grants both. vidaJogador and municaoGN
    // are used only under their own flag and may stay unset on other items.
    if (ervaVerde) vidaJogador->ervaVerde += 1;
    if (granada) municaoGN->granadas += 5;
    interagirButton->gameObject().SetActive(false);
    telaPickUp->SetActive(false);
    todasUI->SetActive(true);
    joystickPlayerController->DesativaItens();
    ativadorObj->ActivateObjects();
    audioSource->PlayOneShot(somPega);
    // The object removed is a link of its own, not necessarily this one, and it must be set on
    // each item.
    Destroy(*destroyObj);
}

// Leaves colidindo and the interact button alone, so the player can reopen the dialog without
// stepping out first.
void PickUp::Nao() {
    telaPickUp->SetActive(false);
    todasUI->SetActive(true);
    ativadorObj->ActivateObjects();
}

REGISTER_COMPONENT(PickUp);
