#pragma once
// The weapon switcher: five buttons select the handgun, the shotgun or a grenade kind. The
// selection lives in six public flags that the rest of the game reads in the order
// arma1, arma2, granada (then granada1..granada3 for the kind).
#include <string>

#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/UI.h"

class VidaJogador;

class TrocaArmas final : public Behaviour {
public:
    // Fixed pose of the laser sight on each gun's mount.
    static constexpr Vector3 kLaserPosHandgun{1.96f, -0.024f, 0.028f};
    static constexpr Vector3 kLaserRotHandgun{0.0f, 90.0f, 0.0f};
    static constexpr Vector3 kLaserPosShotgun{-0.000292f, -0.0063f, -0.000215f};
    static constexpr Vector3 kLaserRotShotgun{90.0f, 0.0f, 0.0f};
    static constexpr float kVidaFerido = 63.0f;  // at or below this the injured postures are used

private:
    Ref<Transform> laser;
    Ref<Transform> handgunLaser;
    Ref<Transform> shotgunLaser;

public:
    Ref<AudioSource> audioSource;
    AudioClip somAquipaArma;
    Ref<Button> handGun;
    Ref<Button> shotGun;
    Ref<Button> _btn_Granada1;
    Ref<Button> _btn_Granada2;
    Ref<Button> _btn_Granada3;
    Ref<Button> recargaButton;
    Ref<SceneObject> objGranada1;
    Ref<SceneObject> objGranada2;
    Ref<SceneObject> objGranada3;
    Ref<SceneObject> objHandgun;
    Ref<SceneObject> objShotgun;
    Ref<SceneObject> granada1EUI;
    Ref<SceneObject> granada2EUI;
    Ref<SceneObject> granada3EUI;
    Ref<SceneObject> handgunUI;
    Ref<SceneObject> shotgunUI;
    Ref<SceneObject> granadaBack;
    Ref<SceneObject> pistolaBack;
    Ref<SceneObject> shotgunBack;
    Ref<Animator> animator;
    Ref<VidaJogador> vidaJogador;
    bool granada = false;
    bool granada1 = false;
    bool granada2 = false;
    bool granada3 = false;
    bool arma1 = false;
    bool arma2 = false;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // Grenade selections (bound to the three grenade buttons).
    void Granada1();
    void Granada2();
    void Granada3();
    // What every grenade selection shares.
    void AtivaGranada();
    // Gives `layerName` weight 1 and every other layer 0; warns when the layer is missing.
    void MudarParaLayer(std::string layerName);

private:
    void AtivaHandgun();
    void AtivaShotgun();
    void TrocaLayerAnim();
    void SetAtivo(const Ref<SceneObject>& o, bool ativo);
};
