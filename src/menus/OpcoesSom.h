#pragma once
// The sound page of Options: music, effects and voices volumes on three sliders. A change is
// heard at once and kept in the preferences store; the stored volumes are applied as the menu
// starts, so they hold for the whole game.
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/UI.h"

class OpcoesSom final : public Behaviour {
public:
    // Preferences store keys (floats 0..1; a missing key is full volume).
    static constexpr const char* MusicaKey = "VolumeMusica";
    static constexpr const char* EfeitosKey = "VolumeEfeitos";
    static constexpr const char* VozesKey = "VolumeVozes";
    static constexpr float kDefaultVolume = 1.0f;

    Ref<Slider> _sld_Musica;
    Ref<Slider> _sld_Efeitos;
    Ref<Slider> _sld_Vozes;
    Ref<SceneObject> _obj_SomUI;     // the page
    Ref<SceneObject> _obj_OpcoesUI;  // the options page chooser
    Ref<AudioSource> _auds_AudioSource;
    AudioClip _audc_Clique;

    void Reflect(Reflector& r) override;
    void Start() override;

    // Bound to the chooser's "Som" button and to the back button.
    void TelaSom();
    void FecharSom();
    // Bound to the sliders: apply and store the volume.
    void SetMusica(float v);
    void SetEfeitos(float v);
    void SetVozes(float v);

    // Applies the stored volumes to the mixer (a missing key gives full volume).
    static void AplicarGuardados();

private:
    static void Guardar(const char* key, AudioBus bus, float v);
};
