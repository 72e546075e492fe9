/*
 * Reloads the selected firearm from an on-screen button. The click moves the rounds at once, then
 * a routine keeps four buttons locked until the reload time has passed and opens them again. One
 * flag spans that whole time, so a second request changes nothing until the routine clears it.
 */
#include "combat/BotaoRecarga.h"

#include "combat/SistemaMunicao.h"
#include "combat/TrocaArmas.h"

void BotaoRecarga::Reflect(Reflector& r) {
    r.Field("recargaButton", recargaButton);
    r.Field("fireButton", fireButton);
    r.Field("miraButton", miraButton);
    r.Field("interagirButton", interagirButton);
    r.Field("sistemaMunicao", sistemaMunicao);
    r.Field("sistemaMunicao2", sistemaMunicao2);
    r.Field("trocaArmas", trocaArmas);
    r.Field("animator", animator);
    r.Field("somRecargaHandgun", somRecargaHandgun);
    r.Field("somRecargaShotgun", somRecargaShotgun);
    r.Field("audioSource", audioSource);
    r.Method("Recarregar", &BotaoRecarga::Recarregar);
    r.Method("TocarSomRecarga", &BotaoRecarga::TocarSomRecarga);
}

void BotaoRecarga::Start() { recargaButton->onClick.AddListener(this, &BotaoRecarga::Recarregar); }

void BotaoRecarga::Recarregar() {
    SistemaMunicao* loja = nullptr;
    if (trocaArmas->arma1)
        loja = &*sistemaMunicao;
    else if (trocaArmas->arma2)
        loja = &*sistemaMunicao2;
    // With neither firearm selected loja is null, and that test must stay first because the next
    // one dereferences it. The flag also stops calls that do not come through the locked button.
    if (!loja || !loja->PodeRecarregar() || recarregando) return;

    TocarSomRecarga();
    recarregando = true;
    loja->Recarregar();  // the counts change as the animation begins
    SetBotoes(false);
    StartRoutine(DesativarAnimacao());
    animator->SetTrigger("Recarga");
}

void BotaoRecarga::TocarSomRecarga() {
    const AudioClip* clip = nullptr;
    if (trocaArmas->arma1)
        clip = &somRecargaHandgun;
    else if (trocaArmas->arma2)
        clip = &somRecargaShotgun;
    // The pointer is null with neither firearm selected; the second test skips a clip that was not
    // set.
    if (clip && *clip) audioSource->PlayOneShot(*clip);
}

void BotaoRecarga::SetBotoes(bool interactable) {
    for (const Ref<Button>* b : {&fireButton, &miraButton, &recargaButton, &interagirButton})
        (*b)->interactable = interactable;
}

Routine BotaoRecarga::DesativarAnimacao() {
    co_await EndOfFrame();
    co_await Seconds(kTempoRecarga);
    audioSource->Stop();  // cuts a reload sound that is still playing
    SetBotoes(true);
    recarregando = false;
}

REGISTER_COMPONENT(BotaoRecarga);
