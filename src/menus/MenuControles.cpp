/*
 * Lets the player adjust the control preferences and echoes the result in the labels. Each handler
 * writes one preference and then calls `Show`, which reads everything back through
 * `ControlSettings`, so the labels follow the settings rather than the widgets. The changes are
 * saved together in `Fechar`. Widget references are tested before use, so a page may leave some
 * unassigned.
 */
#include "menus/MenuControles.h"

#include <cmath>
#include <cstdio>

#include "platform/Services.h"
#include "player/ControlSettings.h"

REGISTER_COMPONENT(MenuControles);

namespace {
std::string Percent(float v) {
    char buf[16];
    // Rounds instead of truncating, so 0.758 reads "76%", not "75%". The longest 32-bit int, the
    // percent sign and the terminator take 13 of the 16 bytes.
    std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(std::lround(v * 100.0f)));
    return buf;
}
}  // namespace

void MenuControles::Reflect(Reflector& r) {
    r.Field("pagina", pagina);
    r.Field("opcoes", opcoes);
    r.Field("tamanho", tamanho);
    r.Field("opacidade", opacidade);
    r.Field("valorTamanho", valorTamanho);
    r.Field("valorOpacidade", valorOpacidade);
    r.Field("rotuloCanhoto", rotuloCanhoto);
    r.Field("rotuloInverter", rotuloInverter);
    r.Method("Abrir", &MenuControles::Abrir);
    r.Method("Fechar", &MenuControles::Fechar);
    r.Method("SetTamanho", &MenuControles::SetTamanho);
    r.Method("SetOpacidade", &MenuControles::SetOpacidade);
    r.Method("AlternarCanhoto", &MenuControles::AlternarCanhoto);
    r.Method("AlternarInverter", &MenuControles::AlternarInverter);
}

void MenuControles::Start() {
    if (tamanho) {
        // The limits go in before the value, so it is set against this range and not the slider's
        // earlier one. Setting it without notifying keeps start-up from counting as a player's
        // change.
        tamanho->minValue = ControlSettings::kMinScale;
        tamanho->maxValue = ControlSettings::kMaxScale;
        tamanho->SetValueWithoutNotify(ControlSettings::ButtonScale());
    }
    if (opacidade) {
        opacidade->minValue = ControlSettings::kMinOpacity;
        opacidade->maxValue = ControlSettings::kMaxOpacity;
        opacidade->SetValueWithoutNotify(ControlSettings::ButtonOpacity());
    }
    Show();
}

void MenuControles::Show() {
    if (valorTamanho) valorTamanho->text = Percent(ControlSettings::ButtonScale());
    if (valorOpacidade) valorOpacidade->text = Percent(ControlSettings::ButtonOpacity());
    if (rotuloCanhoto) rotuloCanhoto->text = ControlSettings::LeftHanded() ? "Canhoto: sim" : "Canhoto: não";
    if (rotuloInverter)
        rotuloInverter->text = ControlSettings::InvertLook() ? "Inverter olhar: sim" : "Inverter olhar: não";
}

void MenuControles::Abrir() {
    if (opcoes) opcoes->SetActive(false);
    if (pagina) pagina->SetActive(true);
    Show();
}

void MenuControles::Fechar() {
    // The active test makes a call on an already closed page do nothing, not even save.
    if (pagina && pagina->activeSelf()) {
        pagina->SetActive(false);
        PlayerPrefs::Save();
    }
}

void MenuControles::SetTamanho(float v) {
    PlayerPrefs::SetFloat(ControlSettings::ButtonScaleKey, v);
    // Must follow the write, since `Show` reads the stored setting and not `v`.
    Show();
}

void MenuControles::SetOpacidade(float v) {
    PlayerPrefs::SetFloat(ControlSettings::ButtonOpacityKey, v);
    Show();
}

void MenuControles::AlternarCanhoto() {
    // Flips the setting as `ControlSettings` reports it: on writes 0, off writes 1.
    PlayerPrefs::SetInt(ControlSettings::LeftHandedKey, ControlSettings::LeftHanded() ? 0 : 1);
    Show();
}

void MenuControles::AlternarInverter() {
    PlayerPrefs::SetInt(ControlSettings::InvertLookKey, ControlSettings::InvertLook() ? 0 : 1);
    Show();
}
