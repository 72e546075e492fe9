#pragma once
// Menus played with a game controller: the d-pad moves a focus over the controls shown under the
// roots (top to bottom, then left to right), A presses the focused one, B presses the first back
// button shown. Left and right move a slider, a scrollbar or a dropdown that has the focus. A
// frame drawn round the focused control shows where it is, while a pad is connected.
#include <vector>

#include "platform/Behaviour.h"
#include "platform/UI.h"

class MenuFocus final : public Behaviour {
public:
    std::vector<Ref<SceneObject>> raizes;  // where to look for controls (empty: this object)
    std::vector<Ref<Button>> voltar;       // B presses the first one shown
    Color corFoco{1.0f, 0.82f, 0.25f, 0.95f};

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // The controls the focus moves over now, in its order.
    [[nodiscard]] std::vector<Graphic*> Controls() const;
    [[nodiscard]] Graphic* focused() const { return foco.get(); }
    [[nodiscard]] SceneObject* frame() const { return moldura.get(); }

private:
    void Move(const std::vector<Graphic*>& controls, int step);
    void Adjust(Graphic& g, int step);
    void PlaceFrame();

    Ref<Graphic> foco;
    Ref<SceneObject> moldura;  // the focus frame, made on the first frame
    bool shown = false;        // there were controls to focus in the last frame
};
