/*
 * Lets the player take a box of rounds after a yes or no answer. The trigger handlers maintain
 * jogadorPerto, which gates both opening the dialog and accepting the box. Opening hides the
 * normal UI and freezes the world through ativadorObj, and the handlers for either answer reverse
 * both. Accepting also hands over the rounds and destroys the box, while declining leaves it for
 * another try.
 */
#include "world/CaixaDeBalas.h"

#include "combat/SistemaMunicao.h"
#include "platform/Physics.h"
#include "player/PlayerController.h"
#include "world/AtivadorObj.h"

void CaixaDeBalas::Reflect(Reflector& r) {
    r.Field("interagirButton", interagirButton);
    r.Field("simButton", simButton);
    r.Field("naoButton", naoButton);
    r.Field("telaPickUp", telaPickUp);
    r.Field("todasUI", todasUI);
    r.Field("sistemaMunicao", sistemaMunicao);
    r.Field("joystick", joystick);
    r.Field("joystickPlayerController", joystickPlayerController);
    r.Field("ativadorObj", ativadorObj);
    r.Field("somPegandoBalas", somPegandoBalas);
    r.Field("audioSource", audioSource);
    r.Field("balas", balas);
    r.Field("jogadorPerto", jogadorPerto);
    r.Method("Interagindo", &CaixaDeBalas::Interagindo);
    r.Method("Sim", &CaixaDeBalas::Sim);
    r.Method("Nao", &CaixaDeBalas::Nao);
    r.Method("TocarSomPegandoBalas", &CaixaDeBalas::TocarSomPegandoBalas);
}

// The dialog's buttons are shared, so one click can reach several boxes; the jogadorPerto checks
// in Interagindo and Sim let only a box with the player beside it react.
void CaixaDeBalas::Start() {
    interagirButton->onClick.AddListener(this, &CaixaDeBalas::Interagindo);
    simButton->onClick.AddListener(this, &CaixaDeBalas::Sim);
    naoButton->onClick.AddListener(this, &CaixaDeBalas::Nao);
}

void CaixaDeBalas::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    jogadorPerto = true;
    // No interact button while aiming a gun or the knife.
    interagirButton->gameObject().SetActive(!PlayerController::mira && !PlayerController::miraF);
}

void CaixaDeBalas::OnTriggerExit(Collider& other) {
    if (!other.CompareTag("Player")) return;
    jogadorPerto = false;
    interagirButton->gameObject().SetActive(false);
}

void CaixaDeBalas::Interagindo() {
    if (!jogadorPerto) return;
    telaPickUp->SetActive(true);
    todasUI->SetActive(false);
    // Centred before the world stops, so a direction held at the press does not carry on past the
    // dialog.
    joystick->ResetToCentre();
    ativadorObj->DeactivateObjects();
}

void CaixaDeBalas::Sim() {
    // Destroy does not remove the box at once, so balasColetadas keeps a second click from adding
    // the rounds twice.
    if (!jogadorPerto || balasColetadas) return;
    sistemaMunicao->ColetarBalas(balas);
    TocarSomPegandoBalas();
    simButton->onClick.RemoveListener(this, &CaixaDeBalas::Sim);
    // Hidden here because a destroyed box cannot be relied on to receive OnTriggerExit.
    interagirButton->gameObject().SetActive(false);
    balasColetadas = true;
    telaPickUp->SetActive(false);
    todasUI->SetActive(true);
    joystickPlayerController->DesativaItens();
    ativadorObj->ActivateObjects();
    Destroy(gameObject());
}

// Needs no jogadorPerto check: running it for several boxes just sets the same state again.
void CaixaDeBalas::Nao() {
    telaPickUp->SetActive(false);
    todasUI->SetActive(true);
    ativadorObj->ActivateObjects();
}

void CaixaDeBalas::TocarSomPegandoBalas() {
    if (somPegandoBalas) audioSource->PlayOneShot(somPegandoBalas);
}

REGISTER_COMPONENT(CaixaDeBalas);
