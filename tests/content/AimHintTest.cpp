// The aiming hint of the shipped village as a player meets it: it comes when a villager is near,
// and the press of the aim button that it asks for closes it at once.
#include <gtest/gtest.h>

#include "menus/Dicas.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "player/PlayerController.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

class AimHintTest : public ::testing::Test {
protected:
    void SetUp() override { ClassWide::Neutral(); }
    void TearDown() override { ClassWide::Neutral(); }
};

TEST_F(AimHintTest, TheAimingHintClosesAsSoonAsThePlayerAims) {
    TestWorld w;
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    ASSERT_EQ(w->activeScene().name, "Aldeia");
    // Every other hint already seen, so the aiming one is next; a villager a few steps ahead.
    PlayerPrefs::SetInt(Dicas::DicasKey, ((1 << Dicas::Quantas) - 1) & ~(1 << Dicas::Mirar));
    SceneObject* jogador = w.Find("Tolvo");
    SceneObject* aldrok = w.Find("Aldroks/Grupo/Aldrok0");
    ASSERT_TRUE(jogador && aldrok);
    aldrok->transform().SetPosition(jogador->transform().position() + jogador->transform().forward() * 6.0f);
    auto& dicas = *w.Find("HUD/Todas/Dicas")->GetComponent<Dicas>();
    for (int i = 0; i < 3 * 60 && dicas.atual() != Dicas::Mirar; ++i) w.Step();
    ASSERT_EQ(dicas.atual(), Dicas::Mirar);
    SceneObject& painel = w.Find("HUD")->transform().Find("Todas/Dica")->gameObject();
    ASSERT_TRUE(painel.activeInHierarchy());

    // A finger on the aim button, well inside the hint's six seconds.
    const Vector2 mira = ScreenRectOf(w.Find("HUD")->transform().Find("Todas/BotaoMira")->gameObject()).center();
    w.Touch(3, TouchPhase::Began, mira);
    w.Step();
    w.Touch(3, TouchPhase::Ended, mira);
    w.StepFrames(2);
    ASSERT_TRUE(PlayerController::mira);
    EXPECT_FALSE(dicas.mostrando());
    EXPECT_FALSE(painel.activeInHierarchy());
}

}  // namespace
