// The game's menu scene walked with a game controller: the d-pad moves a visible focus, A
// presses, B goes back; the controls page's settings reach the preferences.
#include <gtest/gtest.h>

#include <stdexcept>

#include "menus/MenuFocus.h"
#include "menus/TempDataManager.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "player/ControlSettings.h"
#include "support/TestWorld.h"

namespace {

constexpr int kPad = 0;

class MenuFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        TempDataManager::instance = nullptr;
        w.LoadScene("content/scenes/menu.scene.json");
        w.Step();
        focus = w.Find("MenuControles")->GetComponent<MenuFocus>();
        ASSERT_NE(focus, nullptr);
    }
    void Press(PadButton b) {
        w->input().pad().SetButton(kPad, b, true);
        w.Step();
        w->input().pad().SetButton(kPad, b, false);
        w.Step();
    }
    std::string Focused() const { return focus->focused() ? focus->focused()->gameObject().name() : "-"; }
    // Found hidden too.
    SceneObject& Page(const std::string& path) {
        Transform* t = w.Find("Canvas")->transform().Find("_obj_MenuButtonsUI/" + path);
        if (!t) throw std::runtime_error("no " + path);
        return t->gameObject();
    }

    TestWorld w;
    MenuFocus* focus = nullptr;
};

TEST_F(MenuFocusTest, TheDpadWalksTheMenuAndAPressesWhatHasTheFocus) {
    w.StepFor(3.1f);                       // logo, then the touch prompt
    EXPECT_EQ(focus->focused(), nullptr);  // no pad yet: no focus drawn
    // The pad's very first press (plugged in with it) already counts.
    Press(PadButton::A);
    w.Step();
    EXPECT_EQ(Focused(), "NovoJogo");  // the top of the first screen

    // Down twice, up once, down once: top to bottom, round at the ends.
    Press(PadButton::DpadDown);
    Press(PadButton::DpadDown);
    EXPECT_EQ(Focused(), "Opcoes");
    Press(PadButton::DpadUp);
    Press(PadButton::DpadDown);
    EXPECT_EQ(Focused(), "Opcoes");
    // The frame is drawn round the focused button.
    ASSERT_TRUE(focus->frame()->activeInHierarchy());
    const Rect frame = ScreenRectOf(*focus->frame()), button = ScreenRectOf(Page("_obj_MenuInicialUI/Opcoes"));
    EXPECT_LT(frame.x, button.x);
    EXPECT_GT(frame.x + frame.width, button.x + button.width);
    EXPECT_TRUE(frame.Contains(button.center()));
    EXPECT_LT(frame.width, button.width * 1.2f);

    Press(PadButton::A);
    w.Step();
    ASSERT_TRUE(Page("_obj_ConfigUI").activeInHierarchy());
    // The options: its page buttons and the language choice, then the back button at the bottom left.
    std::vector<std::string> order;
    for (Graphic* g : focus->Controls()) order.push_back(g->gameObject().name());
    EXPECT_EQ(order, (std::vector<std::string>{"Video", "Sensi", "Som", "Escolha", "Controles", "_obj_BackButtonUI"}));

    // Into the controls page; right on a slider moves it and the setting is stored at once.
    while (Focused() != "Controles") Press(PadButton::DpadDown);
    Press(PadButton::A);
    w.Step();
    ASSERT_TRUE(Page("_obj_ConfigUI/ControlesUI").activeInHierarchy());
    EXPECT_EQ(Focused(), "Tamanho");
    Press(PadButton::DpadRight);
    EXPECT_NEAR(w->prefs().GetFloat(ControlSettings::ButtonScaleKey, 0), 1.06f, 1e-4);
    Press(PadButton::DpadDown);
    Press(PadButton::DpadDown);
    EXPECT_EQ(Focused(), "Canhoto");
    Press(PadButton::A);
    EXPECT_EQ(w->prefs().GetInt(ControlSettings::LeftHandedKey, 0), 1);
    EXPECT_EQ(Page("_obj_ConfigUI/ControlesUI/Canhoto/Rotulo").GetComponent<Text>()->text, "Canhoto: sim");

    // B: back to the first screen, the page closed, the store saved.
    Press(PadButton::B);
    w.Step();
    EXPECT_FALSE(Page("_obj_ConfigUI").activeInHierarchy());
    EXPECT_FALSE(Page("_obj_ConfigUI/ControlesUI").activeSelf());
    EXPECT_TRUE(Page("_obj_MenuInicialUI").activeInHierarchy());
    EXPECT_EQ(Focused(), "NovoJogo");

    // Unplugged: the frame goes.
    w->input().pad().Disconnect(kPad);
    w.Step();
    EXPECT_FALSE(focus->frame()->activeInHierarchy());
}

}  // namespace
