// The first minute in the shipped village: hints shown once ever, the objective line, and
// neither of them in the way of a control.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "enemies/InimigosMortos.h"
#include "menus/Dicas.h"
#include "platform/Texts.h"
#include "platform/UI.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

struct Store {
    fs::path path =
        fs::temp_directory_path() / ("aldeia_dicas_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    Store() { fs::remove(path); }
    ~Store() { fs::remove(path); }
};

class FirstMinuteTest : public ::testing::Test {
protected:
    void SetUp() override { ClassWide::Neutral(); }
    void TearDown() override { ClassWide::Neutral(); }

    static void Arrive(TestWorld& w) {
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        if (SceneObject* g = w.Find("Aldroks/Grupo")) g->SetActive(false);  // nobody comes meanwhile
    }
    static SceneObject& Hud(TestWorld& w, const std::string& path) {
        Transform* t = w.Find("HUD")->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    static void Tap(TestWorld& w, Vector2 at) {
        w.Touch(9, TouchPhase::Began, at);
        w.Step();
        w.Touch(9, TouchPhase::Ended, at);
        w.Step();
    }
};

// The walking hint comes on arrival, is kept in the store file at once, closes at a tap, and
// after a restart of the game with the same store it never comes again.
TEST_F(FirstMinuteTest, AHintIsShownOnceAcrossARestart) {
    Store store;
    {
        TestWorld w({}, store.path.string());
        Arrive(w);
        auto& dicas = *w.Find("HUD/Todas/Dicas")->GetComponent<Dicas>();
        w.StepFor(1.5f);
        ASSERT_EQ(dicas.atual(), Dicas::Mover);
        SceneObject& painel = Hud(w, "Todas/Dica");
        EXPECT_TRUE(painel.activeInHierarchy());
        EXPECT_EQ(Hud(w, "Todas/Dica/Texto").GetComponent<Text>()->text, Texts::Get("dica.mover", 0));
        Preferences onDisk(store.path.string());
        EXPECT_EQ(onDisk.GetInt(Dicas::DicasKey, 0) & (1 << Dicas::Mover), 1 << Dicas::Mover);

        Tap(w, ScreenRectOf(painel).center());
        EXPECT_FALSE(painel.activeInHierarchy());
        EXPECT_FALSE(dicas.mostrando());
    }
    TestWorld w({}, store.path.string());
    Arrive(w);
    auto& dicas = *w.Find("HUD/Todas/Dicas")->GetComponent<Dicas>();
    for (int i = 0; i < 8 * 60; ++i) {
        w.Step();
        ASSERT_NE(dicas.atual(), Dicas::Mover) << "frame " << i;
    }
}

// A hint goes by itself after its few seconds; the one that matters next follows it.
TEST_F(FirstMinuteTest, HintsCloseByThemselvesAndTheNextOneFollowsWhenItMatters) {
    TestWorld w;
    Arrive(w);
    auto& dicas = *w.Find("HUD/Todas/Dicas")->GetComponent<Dicas>();
    w.StepFor(1.5f);
    ASSERT_EQ(dicas.atual(), Dicas::Mover);
    w.StepFor(dicas.duracaoDica);
    EXPECT_FALSE(dicas.mostrando());
    // Looking matters once the player has walked: the stick pushed by a thumb.
    const Vector2 stick = ScreenRectOf(Hud(w, "Todas/Joystick")).center();
    w.Touch(1, TouchPhase::Began, stick);
    w.Step();
    w.Touch(1, TouchPhase::Moved, stick + Vector2(0, 80), Vector2(0, 80));
    w.StepFor(0.5f);
    w.Touch(1, TouchPhase::Ended, stick + Vector2(0, 80));
    w.StepFor(1.5f);
    EXPECT_EQ(dicas.atual(), Dicas::Olhar);
}

// The objective line shows on arrival and fades away, and comes back when a wave opens.
TEST_F(FirstMinuteTest, TheObjectiveLineShowsOnArrivalAndAtEachWave) {
    TestWorld w;
    Arrive(w);
    SceneObject& linha = Hud(w, "Todas/Objetivo");
    EXPECT_TRUE(linha.activeInHierarchy());
    EXPECT_EQ(linha.GetComponent<Text>()->text, Texts::Get("objetivo.chegada", 0));
    w.StepFor(4.5f);
    EXPECT_LT(linha.GetComponent<Text>()->color.a, 0.9f);  // fading
    w.StepFor(1.0f);
    EXPECT_FALSE(linha.activeInHierarchy());

    // Five kills open the first wave through the kill counter.
    w.Find("Sistemas/Mortos")->GetComponent<InimigosMortos>()->numeroInimigos = 5;
    w.StepFrames(3);
    EXPECT_TRUE(linha.activeInHierarchy());
    EXPECT_EQ(linha.GetComponent<Text>()->text, Texts::Get("objetivo.onda", 0));
}

// The hint panel is the only part that takes touches, and it lies over no control of the HUD, so
// it never takes a press meant for one.
TEST_F(FirstMinuteTest, TheHintPanelCoversNoControl) {
    TestWorld w;
    Arrive(w);
    const Rect painel = ScreenRectOf(Hud(w, "Todas/Dica"));
    EXPECT_FALSE(Hud(w, "Todas/Objetivo").GetComponent<Text>()->raycastTarget);
    std::string covered;
    for (Graphic* g : w->FindObjectsOfType<Graphic>(true)) {
        SceneObject& o = g->gameObject();
        if (!g->raycastTarget || o.path().rfind("HUD/Todas/", 0) != 0 || o.path().rfind("HUD/Todas/Dica", 0) == 0)
            continue;
        const Rect r = g->screenRect();
        const bool overlaps = r.x < painel.x + painel.width && painel.x < r.x + r.width &&
                              r.y < painel.y + painel.height && painel.y < r.y + r.height;
        if (overlaps) covered += o.path() + "\n";
    }
    EXPECT_TRUE(covered.empty()) << covered;
}

}  // namespace

namespace {
// Aiming holds the stick and a second tap on Mirar fires, so once the fire hint has been seen a
// player who aims is told that Correr lowers the weapon; the hint goes as soon as it is lowered.
TEST_F(FirstMinuteTest, AimingTellsHowToLowerTheWeaponUntilItIsLowered) {
    Store store;
    TestWorld w({}, store.path.string());
    // Every hint but this one seen already, the fire hint among them.
    w->prefs().SetInt(Dicas::DicasKey, ((1 << Dicas::Quantas) - 1) & ~(1 << Dicas::Baixar));
    Arrive(w);
    auto& dicas = *w.Find("HUD/Todas/Dicas")->GetComponent<Dicas>();
    w.StepFor(3.0f);
    EXPECT_FALSE(dicas.mostrando()) << "nothing to say while walking";
    Tap(w, ScreenRectOf(Hud(w, "Todas/BotaoMira")).center());
    w.StepFor(1.0f);
    ASSERT_EQ(dicas.atual(), Dicas::Baixar);
    EXPECT_EQ(Hud(w, "Todas/Dica/Texto").GetComponent<Text>()->text, Texts::Get("dica.baixar", 0));
    Tap(w, ScreenRectOf(Hud(w, "Todas/BotaoCorrer")).center());
    w.StepFor(0.2f);
    EXPECT_FALSE(dicas.mostrando()) << "the weapon is lowered: nothing left to teach";
}
}  // namespace
