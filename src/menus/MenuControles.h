#pragma once
// The controls page of the options: HUD button size and opacity, the left-handed layout and
// inverted look. Each change goes into the preferences at once (the HUD and the camera read them
// there) and the store is saved when the page is left, as the other settings are on leaving the
// options.
#include "platform/Behaviour.h"
#include "platform/UI.h"

class MenuControles final : public Behaviour {
public:
    Ref<SceneObject> pagina;  // this page
    Ref<SceneObject> opcoes;  // the options' page chooser, hidden while this page shows
    Ref<Slider> tamanho, opacidade;
    Ref<Text> valorTamanho, valorOpacidade, rotuloCanhoto, rotuloInverter;

    void Reflect(Reflector& r) override;
    void Start() override;

    // Bound to the page's controls.
    void Abrir();
    void Fechar();
    void SetTamanho(float v);
    void SetOpacidade(float v);
    void AlternarCanhoto();
    void AlternarInverter();

private:
    void Show();
};
