#include "menus/MenuFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/Gamepad.h"
#include "platform/Services.h"
#include "platform/World.h"

REGISTER_COMPONENT(MenuFocus);

namespace {
bool Usable(const Graphic& g) {
    if (auto* b = dynamic_cast<const Button*>(&g)) return b->interactable;
    if (auto* s = dynamic_cast<const Slider*>(&g)) return s->interactable;
    if (auto* s = dynamic_cast<const Scrollbar*>(&g)) return s->interactable;
    if (auto* d = dynamic_cast<const Dropdown*>(&g)) return d->interactable;
    return false;
}

// Rows within this many pixels of each other are one row (buttons side by side).
constexpr float kRowSlack = 12.0f;
constexpr float kFrameWidth = 4.0f;  // reference pixels
}  // namespace

void MenuFocus::Reflect(Reflector& r) {
    r.Field("raizes", raizes);
    r.Field("voltar", voltar);
    r.Field("corFoco", corFoco);
}

void MenuFocus::Start() {
    // The frame: four thin bars round an empty middle, so the focused control's label stays
    // readable; on top of this object's canvas, where it is made last.
    Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
    if (!canvas && !raizes.empty() && raizes.front()) canvas = raizes.front()->GetComponentInParent<Canvas>();
    Transform* parent = canvas ? &canvas->transform() : &transform();
    SceneObject& f = World::Current()->CreateObject("FocoPad", parent);
    UIRect& r = f.AddComponent<UIRect>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    struct Bar {
        Vector2 amin, amax, size;
    } bars[] = {{{0, 1}, {1, 1}, {0, kFrameWidth}},
                {{0, 0}, {1, 0}, {0, kFrameWidth}},
                {{0, 0}, {0, 1}, {kFrameWidth, 0}},
                {{1, 0}, {1, 1}, {kFrameWidth, 0}}};
    for (const Bar& b : bars) {
        SceneObject& bar = World::Current()->CreateObject("Borda", &f.transform());
        UIRect& br = bar.AddComponent<UIRect>();
        br.anchorMin = b.amin;
        br.anchorMax = b.amax;
        br.sizeDelta = b.size;
        Image& img = bar.AddComponent<Image>();
        img.color = corFoco;
        img.raycastTarget = false;
    }
    f.SetActive(false);
    moldura = Ref<SceneObject>(&f);
}

std::vector<Graphic*> MenuFocus::Controls() const {
    std::vector<Graphic*> out;
    auto collect = [&](const SceneObject& root) {
        for (Graphic* g : root.GetComponentsInChildren<Graphic>())
            if (g->isActiveAndEnabled() && Usable(*g) && std::find(out.begin(), out.end(), g) == out.end())
                out.push_back(g);
    };
    if (raizes.empty()) collect(gameObject());
    for (const Ref<SceneObject>& root : raizes)
        if (root) collect(*root);
    std::stable_sort(out.begin(), out.end(), [](Graphic* a, Graphic* b) {
        const Vector2 pa = a->screenRect().center(), pb = b->screenRect().center();
        if (std::fabs(pa.y - pb.y) > kRowSlack) return pa.y > pb.y;  // higher first (origin bottom left)
        return pa.x < pb.x;
    });
    return out;
}

void MenuFocus::Move(const std::vector<Graphic*>& controls, int step) {
    const auto it = std::find(controls.begin(), controls.end(), foco.get());
    const int n = static_cast<int>(controls.size());
    int i = it == controls.end() ? (step > 0 ? -1 : 0) : static_cast<int>(it - controls.begin());
    i = ((i + step) % n + n) % n;
    foco = Ref<Graphic>(controls[static_cast<size_t>(i)]);
}

void MenuFocus::Adjust(Graphic& g, int step) {
    if (auto* s = dynamic_cast<Slider*>(&g)) {
        const float unit = s->wholeNumbers ? 1.0f : (s->maxValue - s->minValue) / 10.0f;
        s->SetValue(s->value() + unit * static_cast<float>(step));
    } else if (auto* sb = dynamic_cast<Scrollbar*>(&g)) {
        sb->SetValue(std::clamp(sb->value() + 0.1f * static_cast<float>(step), 0.0f, 1.0f));
    } else if (auto* d = dynamic_cast<Dropdown*>(&g)) {
        d->SetValue(std::clamp(d->value() + step, 0, std::max(0, static_cast<int>(d->options.size()) - 1)));
    }
}

void MenuFocus::Update() {
    // Looked for with or without a pad, so a pad's first press on a screen already showing
    // counts like any other.
    const std::vector<Graphic*> controls = Controls();
    const bool shownBefore = shown;
    shown = !controls.empty();
    if (Input::padCount() == 0 || controls.empty()) {
        foco = nullptr;
        if (moldura) moldura->SetActive(false);
        return;
    }
    // The focus stays on its control while that is shown; else it goes to the first one.
    if (std::find(controls.begin(), controls.end(), foco.get()) == controls.end())
        foco = Ref<Graphic>(controls.front());

    // A screen that a press opened in this frame (the pick-up dialog opened by A on the
    // interact button) takes no part of that same press.
    if (!shownBefore) {
        PlaceFrame();
        return;
    }

    const bool slides = dynamic_cast<Slider*>(foco.get()) || dynamic_cast<Scrollbar*>(foco.get()) ||
                        dynamic_cast<Dropdown*>(foco.get());
    if (Input::GetPadButtonDown(PadButton::DpadDown)) Move(controls, 1);
    if (Input::GetPadButtonDown(PadButton::DpadUp)) Move(controls, -1);
    if (Input::GetPadButtonDown(PadButton::DpadRight)) slides ? Adjust(*foco, 1) : Move(controls, 1);
    if (Input::GetPadButtonDown(PadButton::DpadLeft)) slides ? Adjust(*foco, -1) : Move(controls, -1);

    if (Input::GetPadButtonDown(PadButton::A)) {
        if (auto* b = dynamic_cast<Button*>(foco.get()))
            b->Click();
        else if (auto* d = dynamic_cast<Dropdown*>(foco.get()); d && !d->options.empty())
            d->SetValue((d->value() + 1) % static_cast<int>(d->options.size()));
    } else if (Input::GetPadButtonDown(PadButton::B)) {
        for (const Ref<Button>& b : voltar)
            if (b && b->isActiveAndEnabled() && b->interactable) {
                b->Click();
                break;
            }
    }
    PlaceFrame();
}

void MenuFocus::PlaceFrame() {
    if (!moldura) return;
    Graphic* g = foco.get();
    // A press may have hidden the focused control (the screen changed): the next frame finds
    // the new screen's first one.
    if (!g || !g->isActiveAndEnabled()) {
        moldura->SetActive(false);
        return;
    }
    UIRect* r = moldura->GetComponent<UIRect>();
    Canvas* canvas = r ? r->canvas() : nullptr;
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    const Rect parent =
        moldura->transform().parent() ? ScreenRectOf(moldura->transform().parent()->gameObject()) : Rect{};
    const Rect target = g->screenRect();
    const float pad = kFrameWidth;
    r->anchoredPosition = {(target.x - parent.x) / scale - pad, (target.y - parent.y) / scale - pad};
    r->sizeDelta = {target.width / scale + 2 * pad, target.height / scale + 2 * pad};
    moldura->SetActive(true);
}
