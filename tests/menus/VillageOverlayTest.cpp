/*
 * Loads the village scene and drives its HUD through simulated touches, checking that the menu and
 * the case screen each open and close. An object added beforehand is carried across the load. Each
 * screen is closed by its own back button before the next step, so the checks depend on the order
 * of the taps.
 */
#include <gtest/gtest.h>

#include "menus/MenuButton.h"
#include "menus/TempDataManager.h"
#include "support/TestWorld.h"

namespace {

// The shipped village: its HUD's menu and case buttons, the pause screen's read-outs, back.
TEST(VillageOverlay, MenuAndCaseButtonsOfTheShippedHud) {
    TestWorld w;
    w.AddObjects(R"({"objects": [{"name": "Dados", "components": [{"type": "TempDataManager"}]}]})");
    // Has to come before LoadScene, or the object would go with the scene it was added to.
    w->KeepAcrossLoads(*w.Find("Dados"));
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(3);
    ASSERT_EQ(SceneManager::GetActiveScene().name, "Aldeia");
    auto* menu = w->FindObjectOfType<MenuButton>();
    ASSERT_NE(menu, nullptr);
    auto tap = [&](Button& b) {
        // The centre is taken before the press, so both touch phases land on the same point, with
        // a frame between them.
        Vector2 at = b.screenRect().center();
        w.Touch(9, TouchPhase::Began, at);
        w.Step();
        w.Touch(9, TouchPhase::Ended, at);
        w.Step();
    };

    tap(*menu->menuButton);
    EXPECT_TRUE(menu->menuOpen());
    EXPECT_TRUE(menu->menuTela->activeInHierarchy());
    EXPECT_FALSE(menu->todasUI->activeInHierarchy());
    w.StepFrames(40);
    // The pause screen's read-outs fill in.
    bool fps = false, memory = false;
    for (Text* t : w->FindObjectsOfType<Text>()) {
        fps |= t->text.rfind("FPS: ", 0) == 0;
        memory |= t->text.rfind("Total RAM: ", 0) == 0;
    }
    EXPECT_TRUE(fps);
    EXPECT_TRUE(memory);
    tap(*menu->backButton);
    EXPECT_FALSE(menu->menuOpen());
    EXPECT_FALSE(menu->menuTela->activeInHierarchy());
    EXPECT_TRUE(menu->todasUI->activeInHierarchy());

    tap(*menu->maletaButton);
    EXPECT_TRUE(menu->maletaOpen());
    EXPECT_TRUE(menu->maletaTela->activeInHierarchy());
    tap(*menu->back2Button);
    EXPECT_FALSE(menu->maletaOpen());
    EXPECT_TRUE(menu->todasUI->activeInHierarchy());
    // Opening and closing both screens must leave time running at normal speed.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
}

}  // namespace
