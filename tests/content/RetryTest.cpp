// Dying in the village and pressing "Tentar de novo" on the game-over screen: the new life starts
// clear of what the last one was doing when it ended (aiming, the chainsaw's cut), while the
// carried counts stay.
#include <gtest/gtest.h>

#include <algorithm>

#include "enemies/AldrokMotoserra.h"
#include "enemies/Motoserra.h"
#include "menus/TempDataManager.h"
#include "platform/Animator.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

float FlatDistance(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

class RetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassWide::Neutral();
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        Calm();
    }
    void TearDown() override { ClassWide::Neutral(); }

    // No villager comes for the player meanwhile.
    void Calm() {
        if (SceneObject* o = w.Find("Aldroks/Grupo")) o->SetActive(false);
    }
    SceneObject& Hud(const std::string& path) { return w.Find("HUD")->transform().Find(path)->gameObject(); }
    SceneObject& Tolvo() { return *w.Find("Tolvo"); }
    VidaJogador& Vida() { return *Tolvo().GetComponent<VidaJogador>(); }
    Animator& Corpo() { return *Tolvo().GetComponent<Animator>(); }
    void Tap(const std::string& path) {
        const Vector2 at = ScreenRectOf(Hud(path)).center();
        w.Touch(9, TouchPhase::Began, at);
        w.Step();
        w.Touch(9, TouchPhase::Ended, at);
        w.Step();
    }
    // Waits for the game-over screen's button and presses it.
    void Retry() {
        for (int i = 0; i < 60 * 20 && !Hud("GameOver/Reiniciar").activeInHierarchy(); ++i) w.Step();
        ASSERT_TRUE(Hud("GameOver/Reiniciar").activeInHierarchy()) << "no retry button";
        Tap("GameOver/Reiniciar");
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        ASSERT_GT(Vida().vidaAtual, 99.0f) << "not a new life";
        Calm();
    }
    // Opens the chainsaw scene (as the first wave does) and walks in from the road until the
    // scene puts the player on his mark; the brute then comes for him.
    SceneObject* OpenTheChainsawScene() {
        Transform* cena = w.Find("Aldroks")->transform().Find("CenaMotosserra");
        cena->gameObject().SetActive(true);
        w.Step();
        const Vector3 mark = cena->Find("MarcaJogador")->position();
        Tolvo().transform().SetPosition({-1.0f, 0.1f, -26.0f});
        w.Step();
        auto* mover = Tolvo().GetComponent<CharacterController>();
        for (int i = 0; i < 400 && FlatDistance(Tolvo().transform().position(), mark) >= 0.2f; ++i) {
            mover->Move({-0.06f, -0.05f, 0.02f});
            w.Step();
        }
        EXPECT_LT(FlatDistance(Tolvo().transform().position(), mark), 0.2f);
        return &cena->Find("Motosserra")->gameObject();
    }
    // Steps until the brute has cut the player (or 15 s); the closest he came.
    float LetTheBruteCome(SceneObject& brute) {
        float closest = 1e9f;
        for (int i = 0; i < 60 * 15 && Vida().vidaAtual > 0.0f; ++i) {
            w.Step();
            closest = std::min(closest, FlatDistance(Tolvo().transform().position(), brute.transform().position()));
        }
        return closest;
    }

    TestWorld w;
};

TEST_F(RetryTest, DyingWhileAimingLeavesTheNextLifeFreeToWalkAndAim) {
    Tap("Todas/BotaoMira");
    ASSERT_TRUE(PlayerController::mira);
    ASSERT_TRUE(Hud("Todas/EfeitoMira").activeSelf());
    Vida().DiminuirVida(100.0f);  // what an enemy's blow does
    Retry();

    // Not aiming: "Mirar" unlit, no aim pose, and the stick walks him.
    w.StepFrames(2);
    EXPECT_FALSE(PlayerController::mira);
    EXPECT_FALSE(Hud("Todas/EfeitoMira").activeSelf());
    EXPECT_FALSE(Corpo().GetBool("Mira"));
    auto* stick = Hud("Todas/Joystick").GetComponent<VirtualJoystick>();
    const Vector3 start = Tolvo().transform().position();
    stick->PushFromKeys({0, 1});
    w.StepFor(1.0f);
    stick->PushFromKeys({0, 0});
    EXPECT_GT(FlatDistance(Tolvo().transform().position(), start), 1.5f) << "could not walk";

    // A press of "Mirar" aims as in the first life: fire button and laser.
    Tap("Todas/BotaoMira");
    EXPECT_TRUE(PlayerController::mira);
    EXPECT_TRUE(Hud("Todas/BotaoFogo").activeInHierarchy());
    EXPECT_TRUE(Tolvo().GetComponent<PlayerController>()->miraLaser->activeInHierarchy());
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
}

TEST_F(RetryTest, AChainsawDeathBelongsToThatLifeOnly) {
    SceneObject* brute = OpenTheChainsawScene();
    LetTheBruteCome(*brute);
    ASSERT_TRUE(Motoserra::colidindo) << "the chainsaw never cut the player";
    EXPECT_TRUE(Corpo().GetBool("MorrerChain"));
    Retry();
    EXPECT_FALSE(Motoserra::colidindo);

    // A blow of another enemy now is a plain death, not a beheading.
    Vida().DiminuirVida(100.0f);
    w.StepFrames(2);
    EXPECT_TRUE(Corpo().GetBool("Morrer"));
    EXPECT_FALSE(Corpo().GetBool("MorrerChain"));
    Retry();

    // And the brute of the new life chases the player down instead of standing cutting.
    brute = OpenTheChainsawScene();
    auto* motoserra = brute->GetComponent<AldrokMotoserra>();
    const float closest = LetTheBruteCome(*brute);
    EXPECT_TRUE(motoserra->perseguirPlayer || Motoserra::colidindo);
    EXPECT_LT(closest, 1.5f) << "he never came";
    EXPECT_LE(Vida().vidaAtual, 0.0f) << "he never reached the player";
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
}

}  // namespace
