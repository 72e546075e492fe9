#pragma once
// The main menu: the timed logo and touch prompt, the screens and their sounds, the graphics
// and sensitivity settings kept in the preferences store, the five outfits and new game.
// Its public operations are bound to the menu's buttons, dropdowns and scrollbar in the scene.
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/UI.h"

class Menu final : public Behaviour {
public:
    // Preferences store keys; the key text is the value.
    static constexpr const char* TextureQualityKey = "TextureQuality";
    static constexpr const char* AnisotropicFilteringKey = "AnisotropicFiltering";
    static constexpr const char* AntiAliasingKey = "AntiAliasing";
    static constexpr const char* ScrollbarKey = "Scrollbar";
    static constexpr const char* OutfitsKey = "Outfits";

    // This instance leaves the graphics settings alone (sensitivity and outfit only).
    bool _onMenu = false;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // Screens, bound to buttons; each plays its click first.
    void MenuInicial();
    void NovoJogo();
    void CarregarJogo();
    void Opcoes();
    void Extras();
    void Sair();
    void TelaVideo();
    void TelaSensi();
    // Saves the settings, then back to the first screen.
    void BackTelaInicial();
    void Outfit1();
    void Outfit2();
    void Outfit3();
    void Outfit4();
    void Outfit5();

    // Apply the dropdowns' indices to the renderer's quality settings.
    void SetTextureQuality();
    void SetAnisotropicFiltering();
    void SetAntiAliasing();
    // Copy the scrollbar's value / the shown outfit into the carried-data holder.
    void SetSensi();
    void SetOutfit();
    // Writes the settings to the preferences store and saves it.
    void SaveSettings();

private:
    void LoadSettings();
    // Shows the preview of the holder's outfit.
    void Outfits();
    void Tocar(const AudioClip& clip);
    Routine AtivaLogo();
    Routine AtivaToque();
    Routine ProximaCena();

    Ref<Dropdown> _dpd_TextureQuality;
    Ref<Dropdown> _dpd_AnisotropicFiltering;
    Ref<Dropdown> _dpd_AntiAliasing;
    Ref<Text> _txt_ValorSensi;
    Ref<Scrollbar> _scrb_SensiGeral;
    Ref<SceneObject> _obj_Outfit1;
    Ref<SceneObject> _obj_Outfit2;
    Ref<SceneObject> _obj_Outfit3;
    Ref<SceneObject> _obj_Outfit4;
    Ref<SceneObject> _obj_Outfit5;
    Ref<SceneObject> _obj_Head1;
    Ref<SceneObject> _obj_Head2;
    Ref<SceneObject> _obj_Hand;
    Ref<SceneObject> _obj_VideoUI;
    Ref<SceneObject> _obj_SensiUI;
    Ref<SceneObject> _obj_OpcoesUI;
    Ref<SceneObject> _obj_ConfigUI;
    Ref<SceneObject> _obj_ExtrasUI;
    Ref<SceneObject> _obj_MenuInicialUI;
    Ref<SceneObject> _obj_BackButtonUI;
    Ref<SceneObject> _obj_LogoUI;
    Ref<SceneObject> _obj_ToqueUI;
    Ref<SceneObject> _obj_BackUI;
    Ref<SceneObject> _obj_MenuButtonsUI;
    Ref<Button> _btn_Toque;
    bool _som = false;     // the new-game theme has been played
    int _int_Outfits = 0;  // the outfit shown and saved
    Ref<AudioSource> _auds_AudioSource;
    AudioClip _audc_Menu1;
    AudioClip _audc_Menu2;
    AudioClip _audc_Menu3;
    AudioClip _audc_Oxa;
    AudioClip _audc_Negado;
    AudioClip _audc_Logo;
};
