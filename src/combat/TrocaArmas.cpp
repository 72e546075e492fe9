/*
 * Switches between the handgun, the shotgun and three grenade kinds, and keeps the posture and the
 * laser in step with the choice. A button press runs a handler that shows and hides objects and
 * interface parts and rewrites the flags, but touches neither the animator nor the laser. Update
 * reads the flags every frame and applies both. Until a first selection sets a flag, neither is
 * changed. The references are used unchecked, so they must be assigned before Start.
 */
#include "combat/TrocaArmas.h"

#include "platform/Services.h"
#include "player/VidaJogador.h"

void TrocaArmas::Reflect(Reflector& r) {
    r.Field("laser", laser);
    r.Field("handgunLaser", handgunLaser);
    r.Field("shotgunLaser", shotgunLaser);
    r.Field("audioSource", audioSource);
    r.Field("somAquipaArma", somAquipaArma);
    r.Field("handGun", handGun);
    r.Field("shotGun", shotGun);
    r.Field("_btn_Granada1", _btn_Granada1);
    r.Field("_btn_Granada2", _btn_Granada2);
    r.Field("_btn_Granada3", _btn_Granada3);
    r.Field("recargaButton", recargaButton);
    r.Field("objGranada1", objGranada1);
    r.Field("objGranada2", objGranada2);
    r.Field("objGranada3", objGranada3);
    r.Field("objHandgun", objHandgun);
    r.Field("objShotgun", objShotgun);
    r.Field("granada1EUI", granada1EUI);
    r.Field("granada2EUI", granada2EUI);
    r.Field("granada3EUI", granada3EUI);
    r.Field("handgunUI", handgunUI);
    r.Field("shotgunUI", shotgunUI);
    r.Field("granadaBack", granadaBack);
    r.Field("pistolaBack", pistolaBack);
    r.Field("shotgunBack", shotgunBack);
    r.Field("animator", animator);
    r.Field("vidaJogador", vidaJogador);
    r.Field("granada", granada);
    r.Field("granada1", granada1);
    r.Field("granada2", granada2);
    r.Field("granada3", granada3);
    r.Field("arma1", arma1);
    r.Field("arma2", arma2);
    r.Method("AtivaHandgun", &TrocaArmas::AtivaHandgun);
    r.Method("AtivaShotgun", &TrocaArmas::AtivaShotgun);
    r.Method("Granada1", &TrocaArmas::Granada1);
    r.Method("Granada2", &TrocaArmas::Granada2);
    r.Method("Granada3", &TrocaArmas::Granada3);
    r.Method("AtivaGranada", &TrocaArmas::AtivaGranada);
    r.Method("MudarParaLayer", &TrocaArmas::MudarParaLayer);
}

// AtivaGranada gets no button of its own: the three grenade handlers call it first and then pick
// the kind.
void TrocaArmas::Start() {
    handGun->onClick.AddListener(this, &TrocaArmas::AtivaHandgun);
    shotGun->onClick.AddListener(this, &TrocaArmas::AtivaShotgun);
    _btn_Granada1->onClick.AddListener(this, &TrocaArmas::Granada1);
    _btn_Granada2->onClick.AddListener(this, &TrocaArmas::Granada2);
    _btn_Granada3->onClick.AddListener(this, &TrocaArmas::Granada3);
}

void TrocaArmas::Update() {
    // The layer depends on health as well as on the weapon, so it is chosen again each frame and
    // not just on a button press.
    TrocaLayerAnim();
    // The pose is set again every frame, so whatever moved the laser in between is undone.
    if (arma1) {
        // With false the laser is not moved to hold its world pose under the new parent; the next
        // two lines give it the pose relative to the mount. With a grenade selected neither branch
        // runs and the laser keeps its last mount.
        laser->SetParent(&*handgunLaser, false);
        laser->SetLocalPosition(kLaserPosHandgun);
        laser->SetLocalEulerAngles(kLaserRotHandgun);
    } else if (arma2) {
        laser->SetParent(&*shotgunLaser, false);
        laser->SetLocalPosition(kLaserPosShotgun);
        laser->SetLocalEulerAngles(kLaserRotShotgun);
    }
}

void TrocaArmas::SetAtivo(const Ref<SceneObject>& o, bool ativo) { o->SetActive(ativo); }

void TrocaArmas::AtivaHandgun() {
    audioSource->PlayOneShot(somAquipaArma);
    recargaButton->gameObject().SetActive(true);
    // The list holds pointers to the members, so the loop copies no Ref.
    for (auto* o : {&objGranada1, &objGranada2, &objGranada3, &granada1EUI, &granada2EUI, &granada3EUI})
        SetAtivo(*o, false);
    SetAtivo(objHandgun, true);
    SetAtivo(handgunUI, true);
    SetAtivo(objShotgun, false);
    SetAtivo(shotgunUI, false);
    SetAtivo(granadaBack, false);
    SetAtivo(pistolaBack, true);
    SetAtivo(shotgunBack, false);
    // After a handler exactly one of granada, arma1 and arma2 is true. The flags granada1 to
    // granada3 keep their last values here, so they tell the kind only while granada is set.
    granada = false;
    arma1 = true;
    arma2 = false;
}

void TrocaArmas::AtivaShotgun() {
    audioSource->PlayOneShot(somAquipaArma);
    recargaButton->gameObject().SetActive(true);
    for (auto* o : {&objGranada1, &objGranada2, &objGranada3, &granada1EUI, &granada2EUI, &granada3EUI})
        SetAtivo(*o, false);
    SetAtivo(objShotgun, true);
    SetAtivo(shotgunUI, true);
    SetAtivo(objHandgun, false);
    SetAtivo(handgunUI, false);
    SetAtivo(granadaBack, false);
    SetAtivo(pistolaBack, false);
    SetAtivo(shotgunBack, true);
    granada = false;
    arma1 = false;
    arma2 = true;
}

// Leaves the objects, interface parts and flags of the separate grenade kinds alone; the caller
// sets them afterwards.
void TrocaArmas::AtivaGranada() {
    audioSource->PlayOneShot(somAquipaArma);
    recargaButton->gameObject().SetActive(false);
    SetAtivo(objHandgun, false);
    SetAtivo(handgunUI, false);
    SetAtivo(objShotgun, false);
    SetAtivo(shotgunUI, false);
    SetAtivo(granadaBack, true);
    SetAtivo(pistolaBack, false);
    SetAtivo(shotgunBack, false);
    granada = true;
    arma1 = false;
    arma2 = false;
}

// All three kinds are written, on and off, because going straight from one grenade to another
// passes through no step that hides the previous one.
void TrocaArmas::Granada1() {
    AtivaGranada();
    granada1 = true;
    granada2 = false;
    granada3 = false;
    SetAtivo(objGranada1, true);
    SetAtivo(objGranada2, false);
    SetAtivo(objGranada3, false);
    SetAtivo(granada1EUI, true);
    SetAtivo(granada2EUI, false);
    SetAtivo(granada3EUI, false);
}

void TrocaArmas::Granada2() {
    AtivaGranada();
    granada1 = false;
    granada2 = true;
    granada3 = false;
    SetAtivo(objGranada1, false);
    SetAtivo(objGranada2, true);
    SetAtivo(objGranada3, false);
    SetAtivo(granada1EUI, false);
    SetAtivo(granada2EUI, true);
    SetAtivo(granada3EUI, false);
}

void TrocaArmas::Granada3() {
    AtivaGranada();
    granada1 = false;
    granada2 = false;
    granada3 = true;
    SetAtivo(objGranada1, false);
    SetAtivo(objGranada2, false);
    SetAtivo(objGranada3, true);
    SetAtivo(granada1EUI, false);
    SetAtivo(granada2EUI, false);
    SetAtivo(granada3EUI, true);
}

void TrocaArmas::TrocaLayerAnim() {
    // The bound is included: 63 gives the injured layer, 64 the healthy one. Healing above it
    // brings the healthy layer back on the next Update.
    const bool ferido = vidaJogador->vidaAtual <= kVidaFerido;
    if (arma1)
        MudarParaLayer(ferido ? "LayerVida1" : "LayerArma1");
    else if (arma2)
        MudarParaLayer(ferido ? "LayerVida2" : "LayerArma2");
    else if (granada)
        MudarParaLayer(ferido ? "LayerVidaGN" : "LayerGN");
}

void TrocaArmas::MudarParaLayer(std::string layerName) {
    const int indice = animator->GetLayerIndex(layerName);
    // Returning before the loop leaves the current weights standing; going on with a negative
    // index would set every layer to 0.
    if (indice < 0) {
        Debug::LogWarning("A Layer " + layerName + " não foi encontrada no Animator.");
        return;
    }
    // With four layers and indice 2 the weights become 0, 0, 1, 0, so nothing of the previous
    // posture stays blended in.
    for (int i = 0; i < animator->layerCount(); ++i) animator->SetLayerWeight(i, i == indice ? 1.0f : 0.0f);
}

REGISTER_COMPONENT(TrocaArmas);
