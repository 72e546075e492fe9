#include "menus/SeletorIdioma.h"

#include "platform/Services.h"
#include "platform/Texts.h"

REGISTER_COMPONENT(SeletorIdioma);

void SeletorIdioma::Reflect(Reflector& r) {
    r.Field("_dpd_Idioma", _dpd_Idioma);
    r.Method("Escolher", &SeletorIdioma::Escolher);
}

void SeletorIdioma::Start() {
    // Each language is listed by its own name, so the list reads the same in every language.
    _dpd_Idioma->options.clear();
    for (int i = 0; i < Texts::languageCount(); ++i) _dpd_Idioma->options.push_back(Texts::languageName(i));
    _dpd_Idioma->SetValueWithoutNotify(Texts::language());
    _dpd_Idioma->onValueChanged.AddListener(this, &SeletorIdioma::Escolher);
}

void SeletorIdioma::Escolher(int indice) {
    if (indice < 0 || indice >= Texts::languageCount()) return;
    Texts::SetLanguage(indice);
    PlayerPrefs::SetInt(Texts::LanguageKey, indice);
    PlayerPrefs::Save();
}
