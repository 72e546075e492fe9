#pragma once
// The language choice in Options: a dropdown listing the languages of the text tables. A choice
// changes every drawn text at once and is kept in the preferences store straight away.
#include "platform/Behaviour.h"
#include "platform/UI.h"

class SeletorIdioma final : public Behaviour {
public:
    Ref<Dropdown> _dpd_Idioma;

    void Reflect(Reflector& r) override;
    void Start() override;

    // Chooses language `indice` and stores it.
    void Escolher(int indice);
};
