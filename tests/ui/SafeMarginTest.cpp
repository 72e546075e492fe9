// The shipped village HUD kept clear of a phone's cut-outs and rounded corners: with a margin set,
// every control lies inside it and still takes its touches; with none, the HUD fills the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/UISystem.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "support/TestWorld.h"
#include "ui/HudControls.h"

namespace {

struct Device {
    const char* what;
    int w, h;
    float dpi;
};
const Device kPhone{"20:9 phone", 2400, 1080, 438.6f}, kTablet{"4:3 tablet", 2048, 1536, 256.0f};

class SafeMarginTest : public ::testing::Test {
protected:
    void SetUp() override {
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        // No villager comes for the player while the controls are tried.
        if (SceneObject* o = w.Find("Aldroks/Grupo")) o->SetActive(false);
    }
    void On(const Device& d, float marginMm) {
        w->prefs().SetFloat(UISystem::SafeMarginKey, marginMm);
        w->input().SetScreenSize(d.w, d.h);
        w->input().SetScreenDpi(d.dpi);
        w.Step();
    }
    std::vector<Graphic*> Controls() { return HudControls(w); }
    SceneObject& Hud(const std::string& path) { return w.Find("HUD")->transform().Find(path)->gameObject(); }
    void Tap(const std::string& path) {
        const Vector2 at = ScreenRectOf(Hud(path)).center();
        w.Touch(9, TouchPhase::Began, at);
        w.Step();
        w.Touch(9, TouchPhase::Ended, at);
        w.Step();
    }
    // Whether a finger at the control's centre lands on it (or on a part of it).
    bool Reaches(Graphic& g) {
        Graphic* hit = w->GetSystem<UISystem>()->Raycast(g.screenRect().center());
        for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
            if (t == &g.transform()) return true;
        return false;
    }

    TestWorld w;
};

TEST_F(SafeMarginTest, EveryControlLiesInsideTheMarginAndStillTakesItsTouches) {
    const float mm = 5.0f;
    for (const Device& d : {kPhone, kTablet}) {
        On(d, mm);
        // The margin as a ruler would measure it on that glass.
        const float m = std::round(mm / 25.4f * d.dpi);
        ASSERT_GT(m, 30.0f);
        const Rect safe = w->GetSystem<UISystem>()->SafeRect();
        // Off the short edges only (landscape: the cut-out's side); the height stays whole.
        EXPECT_FLOAT_EQ(safe.x, m);
        EXPECT_FLOAT_EQ(safe.y, 0.0f);
        EXPECT_FLOAT_EQ(safe.width, static_cast<float>(d.w) - 2 * m);
        EXPECT_FLOAT_EQ(safe.height, static_cast<float>(d.h));

        std::string out, missed;
        const std::vector<Graphic*> controls = Controls();
        ASSERT_GT(controls.size(), 20u);
        for (Graphic* g : controls) {
            const Rect r = g->screenRect();
            if (r.x < m - 0.5f || r.y < -0.5f || r.x + r.width > static_cast<float>(d.w) - m + 0.5f ||
                r.y + r.height > static_cast<float>(d.h) + 0.5f)
                out += g->gameObject().path() + " at " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                       std::to_string(r.width) + "x" + std::to_string(r.height) + "\n";
            if (g->gameObject().activeInHierarchy() && !Reaches(*g)) missed += g->gameObject().path() + "\n";
        }
        EXPECT_TRUE(out.empty()) << d.what << ": outside the margin:\n" << out;
        EXPECT_TRUE(missed.empty()) << d.what << ": a finger on these reaches something else:\n" << missed;

        // A real tap through the moved layout: the pause button opens the pause screen, whose
        // back button closes it again.
        Tap("Todas/BotaoMenu");
        EXPECT_TRUE(Hud("TelaMenu").activeInHierarchy()) << d.what;
        Tap("TelaMenu/Voltar");
        EXPECT_FALSE(Hud("TelaMenu").activeInHierarchy()) << d.what;
        EXPECT_TRUE(Hud("Todas").activeInHierarchy()) << d.what;
    }
}

TEST_F(SafeMarginTest, NoMarginLaysTheHudOverTheWholeScreen) {
    // Unset on the desktop: none.
    EXPECT_FALSE(w->prefs().HasKey(UISystem::SafeMarginKey));
    Canvas* canvas = w.Find("HUD")->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    for (const Device& d : {kPhone, kTablet}) {
        On(d, 0.0f);
        const Rect whole = canvas->screenRect();
        EXPECT_EQ(whole.x, 0.0f);
        EXPECT_EQ(whole.y, 0.0f);
        EXPECT_EQ(whole.width, static_cast<float>(d.w));
        EXPECT_EQ(whole.height, static_cast<float>(d.h));
        // Some control sits closer to an edge than a margin would let it: the margin moves it.
        bool nearEdge = false;
        for (Graphic* g : Controls()) {
            const Rect r = g->screenRect();
            const float gap = std::min(r.x, static_cast<float>(d.w) - r.x - r.width);
            nearEdge = nearEdge || gap < std::round(5.0f / 25.4f * d.dpi) - 0.5f;
        }
        EXPECT_TRUE(nearEdge) << d.what;
    }
}

// A store edited by hand: a margin that is no length keeps the default, one too deep is held to
// the most the layout allows.
TEST(SafeMarginPixels, BadAndExtremeMarginsStayUsable) {
    struct Case {
        float mm;
        int w, h;
        float dpi, px;
    };
    const Case cases[] = {
        {4.0f, 2400, 1080, 438.6f, 69.0f},  // a phone's cut-out
        {4.0f, 1280, 720, 0.0f, 25.0f},     // density unknown: Android's baseline
        {0.0f, 2400, 1080, 438.6f, 0.0f},   // none
        {12.0f, 400, 300, 800.0f, 75.0f},   // never more than a quarter of the shorter side
        {4.0f, 0, 0, 438.6f, 0.0f},         // no screen yet
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(UISystem::SafeMarginPixels(c.mm, c.w, c.h, c.dpi), c.px) << c.mm;

    TestWorld w;
    w->input().SetScreenSize(2400, 1080);
    w->input().SetScreenDpi(254.0f);  // 10 pixels a millimetre
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [stored, px] :
         {std::pair{-3.0f, UISystem::kDefaultSafeMarginMm * 10}, std::pair{nan, UISystem::kDefaultSafeMarginMm * 10},
          std::pair{40.0f, UISystem::kMaxSafeMarginMm * 10}}) {
        w->prefs().SetFloat(UISystem::SafeMarginKey, stored);
        w.Step();
        EXPECT_FLOAT_EQ(w->GetSystem<UISystem>()->SafeRect().x, px) << stored;
    }
}

}  // namespace
