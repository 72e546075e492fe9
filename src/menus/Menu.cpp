/*
 * Runs the menu on a shared data holder, `TempDataManager::instance`, with the preferences store
 * behind it. `Start` loads the stored settings into the widgets and the holder, then begins a
 * chain of timed routines that reveals the logo and the touch prompt. After that, button handlers
 * switch scene objects on and off, while `Update` copies the holder's outfit back into
 * `_int_Outfits` and refreshes the preview and the sensitivity label. Settings reach the store
 * only through `SaveSettings`, which `BackTelaInicial` calls. Both ways into the game put the
 * target scene's name in the holder before loading "Tela Load".
 */
#include "menus/Menu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "menus/TempDataManager.h"
#include "platform/Rendering.h"
#include "platform/SaveGame.h"
#include "platform/Services.h"

REGISTER_COMPONENT(Menu);

namespace {
// The pattern "0.0": one decimal, halves away from zero (the scrollbar never goes negative).
std::string UmaDecimal(float v) {
    // Works in whole tenths, so rounding happens once: 0.25 becomes 2.5, then 3, and prints "0.3".
    // The sign comes from the rounded number, so -0.04 prints "0.0" with no minus.
    const long dec = std::lround(v * 10.0f);
    const long abs = dec < 0 ? -dec : dec;
    return std::string(dec < 0 ? "-" : "") + std::to_string(abs / 10) + "." + std::to_string(abs % 10);
}

// The reference is used without a null test, so each object passed here must be assigned in the
// scene.
void Mostrar(const Ref<SceneObject>& o, bool ativo) { o->SetActive(ativo); }

// A stored int outside [0, maior] (a store edited by hand or left by another build) gives the
// key's default and a warning, so a bad file cannot pick a mode or outfit that does not exist.
int IntGuardado(const char* chave, int maior, int padrao) {
    // A missing key also yields `padrao`, which is returned without being checked against `maior`.
    // With `maior` 4, a stored 7 logs the warning and gives the default. The store itself is not
    // corrected here; that waits for the next `SaveSettings`.
    const int v = PlayerPrefs::GetInt(chave, padrao);
    if (v >= 0 && v <= maior) return v;
    Debug::LogWarning(std::string("preferência '") + chave + "' fora do intervalo (" + std::to_string(v) +
                      "): usando o padrão");
    return padrao;
}

// The sensitivity is the scrollbar's value, which lives in [0, 1].
float FloatGuardado(const char* chave, float padrao) {
    const float v = PlayerPrefs::GetFloat(chave, padrao);
    // A stored NaN fails both comparisons, so it too ends in the default.
    if (v >= 0.0f && v <= 1.0f) return v;
    Debug::LogWarning(std::string("preferência '") + chave + "' fora do intervalo (" + std::to_string(v) +
                      "): usando o padrão");
    return padrao;
}

// Three options give 2. An empty list gives 0 rather than -1, which keeps a stored 0 in range and
// avoids a warning for it.
int UltimaOpcao(const Ref<Dropdown>& d) { return d->options.empty() ? 0 : static_cast<int>(d->options.size()) - 1; }
}  // namespace

// The names are plain strings, so renaming a member in C++ does not rename its registered entry.
// `_som` and the timed routines are not registered.
void Menu::Reflect(Reflector& r) {
    r.Field("_dpd_TextureQuality", _dpd_TextureQuality);
    r.Field("_dpd_AnisotropicFiltering", _dpd_AnisotropicFiltering);
    r.Field("_dpd_AntiAliasing", _dpd_AntiAliasing);
    r.Field("_txt_ValorSensi", _txt_ValorSensi);
    r.Field("_scrb_SensiGeral", _scrb_SensiGeral);
    r.Field("_obj_Outfit1", _obj_Outfit1);
    r.Field("_obj_Outfit2", _obj_Outfit2);
    r.Field("_obj_Outfit3", _obj_Outfit3);
    r.Field("_obj_Outfit4", _obj_Outfit4);
    r.Field("_obj_Outfit5", _obj_Outfit5);
    r.Field("_obj_Head1", _obj_Head1);
    r.Field("_obj_Head2", _obj_Head2);
    r.Field("_obj_Hand", _obj_Hand);
    r.Field("_obj_VideoUI", _obj_VideoUI);
    r.Field("_obj_SensiUI", _obj_SensiUI);
    r.Field("_obj_OpcoesUI", _obj_OpcoesUI);
    r.Field("_obj_ConfigUI", _obj_ConfigUI);
    r.Field("_obj_ExtrasUI", _obj_ExtrasUI);
    r.Field("_obj_MenuInicialUI", _obj_MenuInicialUI);
    r.Field("_obj_BackButtonUI", _obj_BackButtonUI);
    r.Field("_obj_LogoUI", _obj_LogoUI);
    r.Field("_obj_ToqueUI", _obj_ToqueUI);
    r.Field("_obj_BackUI", _obj_BackUI);
    r.Field("_obj_MenuButtonsUI", _obj_MenuButtonsUI);
    r.Field("_btn_Toque", _btn_Toque);
    r.Field("_onMenu", _onMenu);
    r.Field("_int_Outfits", _int_Outfits);
    r.Field("_auds_AudioSource", _auds_AudioSource);
    r.Field("_audc_Menu1", _audc_Menu1);
    r.Field("_audc_Menu2", _audc_Menu2);
    r.Field("_audc_Menu3", _audc_Menu3);
    r.Field("_audc_Oxa", _audc_Oxa);
    r.Field("_audc_Negado", _audc_Negado);
    r.Field("_audc_Logo", _audc_Logo);

    r.Method("MenuInicial", &Menu::MenuInicial);
    r.Method("NovoJogo", &Menu::NovoJogo);
    r.Method("CarregarJogo", &Menu::CarregarJogo);
    r.Method("Opcoes", &Menu::Opcoes);
    r.Method("Extras", &Menu::Extras);
    r.Method("Sair", &Menu::Sair);
    r.Method("TelaVideo", &Menu::TelaVideo);
    r.Method("TelaSensi", &Menu::TelaSensi);
    r.Method("BackTelaInicial", &Menu::BackTelaInicial);
    r.Method("Outfit1", &Menu::Outfit1);
    r.Method("Outfit2", &Menu::Outfit2);
    r.Method("Outfit3", &Menu::Outfit3);
    r.Method("Outfit4", &Menu::Outfit4);
    r.Method("Outfit5", &Menu::Outfit5);
    r.Method("SetTextureQuality", &Menu::SetTextureQuality);
    r.Method("SetAnisotropicFiltering", &Menu::SetAnisotropicFiltering);
    r.Method("SetAntiAliasing", &Menu::SetAntiAliasing);
    r.Method("SetSensi", &Menu::SetSensi);
    r.Method("SetOutfit", &Menu::SetOutfit);
    r.Method("SaveSettings", &Menu::SaveSettings);
}

void Menu::Start() {
    // The holder must exist by now, and must receive the stored outfit before `Outfits` runs,
    // because that method overwrites `_int_Outfits` with whatever the holder contains.
    LoadSettings();
    StartRoutine(AtivaLogo());
}

void Menu::Update() {
    Outfits();
    _txt_ValorSensi->text = UmaDecimal(_scrb_SensiGeral->value());
}

// ---------------------------------------------------------------- settings

void Menu::LoadSettings() {
    if (!_onMenu) {
        // The upper limit comes from the dropdown's own list, so its options must be filled in
        // before this runs.
        _dpd_TextureQuality->SetValue(IntGuardado(TextureQualityKey, UltimaOpcao(_dpd_TextureQuality), 0));
        // Anisotropic filtering has three modes: off, on, forced on.
        _dpd_AnisotropicFiltering->SetValue(
            IntGuardado(AnisotropicFilteringKey, std::min(UltimaOpcao(_dpd_AnisotropicFiltering), 2), 0));
        _dpd_AntiAliasing->SetValue(IntGuardado(AntiAliasingKey, UltimaOpcao(_dpd_AntiAliasing), 0));
    }
    _scrb_SensiGeral->SetValue(FloatGuardado(ScrollbarKey, 0.2f));
    _int_Outfits = IntGuardado(OutfitsKey, 4, 0);  // five outfits
    // The setters read the widgets and `_int_Outfits`, not the store, so they come after all the
    // values above are loaded.
    if (!_onMenu) {
        SetTextureQuality();
        SetAnisotropicFiltering();
        SetAntiAliasing();
    }
    SetSensi();
    SetOutfit();
}

void Menu::SetTextureQuality() { QualitySettings::SetMasterTextureLimit(_dpd_TextureQuality->value()); }
void Menu::SetAnisotropicFiltering() { QualitySettings::SetAnisotropicFiltering(_dpd_AnisotropicFiltering->value()); }
void Menu::SetAntiAliasing() { QualitySettings::SetAntiAliasing(_dpd_AntiAliasing->value()); }
void Menu::SetSensi() { TempDataManager::instance->_sensiGeral = _scrb_SensiGeral->value(); }
// This copies in the opposite direction to `Outfits`: here the member feeds the holder, which is
// needed once at loading. From then on the holder leads.
void Menu::SetOutfit() { TempDataManager::instance->_outfits = _int_Outfits; }

void Menu::SaveSettings() {
    // An in-game instance never showed the stored graphics settings: writing its dropdowns
    // back would overwrite the player's choices with whatever they happen to show.
    if (!_onMenu) {
        PlayerPrefs::SetInt(TextureQualityKey, _dpd_TextureQuality->value());
        PlayerPrefs::SetInt(AnisotropicFilteringKey, _dpd_AnisotropicFiltering->value());
        PlayerPrefs::SetInt(AntiAliasingKey, _dpd_AntiAliasing->value());
    }
    PlayerPrefs::SetFloat(ScrollbarKey, _scrb_SensiGeral->value());
    // `_int_Outfits` is the value last copied by `Outfits`, so a newly clicked outfit is saved
    // once an `Update` has passed.
    PlayerPrefs::SetInt(OutfitsKey, _int_Outfits);
    PlayerPrefs::Save();
}

// ---------------------------------------------------------------- outfits

void Menu::Outfit1() { TempDataManager::instance->_outfits = 0; }
// The stored value is one less than the number in the name: `Outfit2` stores 1. Only the holder is
// written; the preview and `_int_Outfits` follow at the next `Update`.
void Menu::Outfit2() { TempDataManager::instance->_outfits = 1; }
void Menu::Outfit3() { TempDataManager::instance->_outfits = 2; }
void Menu::Outfit4() { TempDataManager::instance->_outfits = 3; }
void Menu::Outfit5() { TempDataManager::instance->_outfits = 4; }

void Menu::Outfits() {
    _int_Outfits = TempDataManager::instance->_outfits;
    // An out-of-range number leaves the previews as they were, though `_int_Outfits` has already
    // taken it.
    if (_int_Outfits < 0 || _int_Outfits > 4) return;
    // The order here is the outfit numbering. With `_int_Outfits` at 2, only `_obj_Outfit3` stays
    // on. A sixth outfit would need this array, the loop bound, the range test above and the limit
    // in `LoadSettings` changed together.
    const Ref<SceneObject>* previews[] = {&_obj_Outfit1, &_obj_Outfit2, &_obj_Outfit3, &_obj_Outfit4, &_obj_Outfit5};
    for (int k = 0; k < 5; ++k) Mostrar(*previews[k], k == _int_Outfits);
    // The fifth outfit has its own head and no bare hand.
    const bool quinto = _int_Outfits == 4;
    Mostrar(_obj_Head1, !quinto);
    Mostrar(_obj_Head2, quinto);
    Mostrar(_obj_Hand, !quinto);
}

// ---------------------------------------------------------------- screens

void Menu::Tocar(const AudioClip& clip) { _auds_AudioSource->PlayOneShot(clip); }

void Menu::MenuInicial() {
    Tocar(_audc_Menu2);
    Mostrar(_obj_BackUI, true);
    Mostrar(_obj_MenuButtonsUI, true);
    Mostrar(_obj_LogoUI, false);
    Mostrar(_obj_ToqueUI, false);
    // The button is switched separately from `_obj_ToqueUI`, matching `AtivaToque`, which turns
    // both on.
    _btn_Toque->gameObject().SetActive(false);
}

void Menu::NovoJogo() {
    // `_som` is not reset anywhere in this class, so the clip plays once per instance however
    // often the button is pressed.
    if (!_som) {
        _som = true;
        Tocar(_audc_Oxa);
    }
    // Every press starts its own sequence.
    StartRoutine(ProximaCena());
}

// With a saved game, through the loading screen into the saved moment; without one, refused.
void Menu::CarregarJogo() {
    // An empty scene name means there is nothing to continue; the early return leaves the holder's
    // next scene untouched.
    const std::string cena = SaveGame::Continue();
    if (cena.empty()) {
        Tocar(_audc_Negado);
        return;
    }
    Tocar(_audc_Menu2);
    // `LoadScene` is given only the loading screen's name, so the real destination has to be in
    // the holder first.
    TempDataManager::instance->_nextSceneName = cena;
    SceneManager::LoadScene("Tela Load");
}

void Menu::Opcoes() {
    Tocar(_audc_Menu3);
    Mostrar(_obj_ConfigUI, true);
    Mostrar(_obj_BackButtonUI, true);
    Mostrar(_obj_MenuInicialUI, false);
}

void Menu::Extras() {
    Tocar(_audc_Menu2);
    Mostrar(_obj_ExtrasUI, true);
    Mostrar(_obj_BackButtonUI, true);
    Mostrar(_obj_MenuInicialUI, false);
}

// Quitting from the pause menu keeps the moment (the main menu has nothing to keep).
void Menu::Sair() {
    if (_onMenu) SaveGame::Checkpoint("saída pelo menu");
    Application::Quit();
}

void Menu::TelaVideo() {
    Tocar(_audc_Menu2);
    Mostrar(_obj_VideoUI, true);
    Mostrar(_obj_SensiUI, false);
    Mostrar(_obj_OpcoesUI, false);
}

void Menu::TelaSensi() {
    Tocar(_audc_Menu2);
    Mostrar(_obj_SensiUI, true);
    Mostrar(_obj_VideoUI, false);
    Mostrar(_obj_OpcoesUI, false);
}

void Menu::BackTelaInicial() {
    SaveSettings();
    Tocar(_audc_Menu1);
    Mostrar(_obj_MenuInicialUI, true);
    // `TelaVideo` and `TelaSensi` turn this chooser off and `Opcoes` does not turn it on, so it is
    // restored here for the next visit.
    Mostrar(_obj_OpcoesUI, true);
    // One handler serves every sub-screen, so it hides them all without asking which was open.
    // From the video or sensitivity page it goes straight to the first screen, not to the chooser.
    Mostrar(_obj_VideoUI, false);
    Mostrar(_obj_SensiUI, false);
    Mostrar(_obj_ConfigUI, false);
    Mostrar(_obj_ExtrasUI, false);
    Mostrar(_obj_BackButtonUI, false);
}

// ---------------------------------------------------------------- timed sequences

Routine Menu::AtivaLogo() {
    co_await EndOfFrame();
    co_await Seconds(1.5f);
    Tocar(_audc_Logo);
    Mostrar(_obj_LogoUI, true);
    // The prompt's wait starts only once the logo is showing, so the logo appears about 1.5
    // seconds after `Start` and the prompt about 3.
    StartRoutine(AtivaToque());
}

Routine Menu::AtivaToque() {
    co_await EndOfFrame();
    co_await Seconds(1.5f);
    Mostrar(_obj_ToqueUI, true);
    _btn_Toque->gameObject().SetActive(true);
}

Routine Menu::ProximaCena() {
    co_await EndOfFrame();
    // The current scene stays up for these four seconds, and nothing here cancels the wait once it
    // has begun.
    co_await Seconds(4.0f);
    TempDataManager::instance->_nextSceneName = "Opening";
    SceneManager::LoadScene("Tela Load");
}
