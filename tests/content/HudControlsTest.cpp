// The village's HUD controls, driven by fingers on the screen as a player's thumbs would.
#include <gtest/gtest.h>

#include "engine/render/FontAtlas.h"
#include "menus/TempDataManager.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "player/Escada.h"
#include "support/TestWorld.h"

namespace {

class HudControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        // No villager comes for the player while the controls are tried.
        for (const char* path : {"Aldroks/Grupo"})
            if (SceneObject* o = w.Find(path)) o->SetActive(false);
    }
    // HUD objects are found hidden too.
    SceneObject& Hud(const std::string& path) {
        Transform* t = w.Find("HUD")->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    Vector2 CentreOf(const std::string& path) { return ScreenRectOf(Hud(path)).center(); }
    void Finger(int id, TouchPhase phase, Vector2 at) {
        w.Touch(id, phase, at);
        w.Step();
    }
    void Tap(const std::string& path) {
        const Vector2 at = CentreOf(path);
        Finger(9, TouchPhase::Began, at);
        Finger(9, TouchPhase::Ended, at);
    }

    TestWorld w;
};

TEST_F(HudControlsTest, LadderClimbsWhileTheClimbButtonIsHeld) {
    SceneObject& player = *w.Find("Tolvo");
    SceneObject& zone = *w.Find("CasaA/ZonaEscada");
    player.transform().SetPosition(zone.transform().position() - Vector3(0, 1.5f, 0));
    w.StepFor(0.3f);
    SceneObject& climb = Hud("Todas/BotaoEscada");
    ASSERT_TRUE(climb.activeInHierarchy());

    auto& escada = *player.GetComponent<Escada>();
    const Vector2 at = CentreOf("Todas/BotaoEscada");
    const float start = player.transform().position().y;
    Finger(0, TouchPhase::Began, at);
    EXPECT_TRUE(escada.button);
    w.StepFor(0.3f);
    const float held = player.transform().position().y;
    EXPECT_GT(held, start + 0.6f);

    // Let go half-way: the climb stops and the climber drops back.
    Finger(0, TouchPhase::Ended, at);
    EXPECT_FALSE(escada.button);
    w.StepFor(0.2f);
    EXPECT_LT(player.transform().position().y, held - 0.1f);

    // Held to the top: he comes out on the loft's floor, and leaving the ladder hides the button,
    // which lets go of the climb though the finger is still down.
    Finger(1, TouchPhase::Began, at);
    w.StepFor(2.0f);
    EXPECT_NEAR(player.transform().position().y, 3.0f, 0.1f);
    EXPECT_FALSE(climb.activeInHierarchy());
    EXPECT_FALSE(escada.button);
    Finger(1, TouchPhase::Ended, at);
    w.StepFor(0.5f);
    EXPECT_NEAR(player.transform().position().y, 3.0f, 0.1f);
}

TEST_F(HudControlsTest, PauseMenuStopsTheClockAndKeepsTheSensitivityAndOutfitChosenThere) {
    w->prefs().SetInt("TextureQuality", 2);
    w->prefs().SetFloat("Scrollbar", 0.5f);
    w->prefs().SetInt("Outfits", 1);
    auto& som = *w.Find("Sistemas/SomMenu")->GetComponent<AudioSource>();
    TempDataManager& holder = *TempDataManager::instance;

    Tap("Todas/BotaoMenu");
    SceneObject& pause = Hud("TelaMenu");
    EXPECT_TRUE(pause.activeInHierarchy());
    EXPECT_FALSE(Hud("Todas").activeInHierarchy());
    EXPECT_EQ(w->time().timeScale, 0.0f);
    EXPECT_EQ(som.voices().size(), 1u);  // one open sound: the button calls the menu once
    // The screen's settings come from the store, and the clock stands still while it is open.
    const double clock = w->time().time;
    w.StepFrames(3);
    EXPECT_EQ(w->time().time, clock);
    EXPECT_FLOAT_EQ(holder._sensiGeral, 0.5f);
    EXPECT_EQ(holder._outfits, 1);
    EXPECT_TRUE(Hud("TelaMenu/Corpo2").activeSelf());
    EXPECT_EQ(Hud("TelaMenu/Valor").GetComponent<Text>()->text, "0.5");

    // The bar's right end, then the fifth outfit.
    const Rect bar = ScreenRectOf(Hud("TelaMenu/Barra"));
    Finger(1, TouchPhase::Began, {bar.x + bar.width - 2, bar.center().y});
    Finger(1, TouchPhase::Ended, {bar.x + bar.width - 2, bar.center().y});
    EXPECT_FLOAT_EQ(holder._sensiGeral, 1.0f);
    Tap("TelaMenu/Roupa5");
    w.Step();
    EXPECT_EQ(holder._outfits, 4);
    EXPECT_EQ(Hud("TelaMenu/Valor").GetComponent<Text>()->text, "1.0");
    for (const char* shown : {"Corpo5", "Cabeca2"}) EXPECT_TRUE(Hud(std::string("TelaMenu/") + shown).activeSelf());
    for (const char* hidden : {"Corpo1", "Corpo2", "Cabeca1", "Mao"})
        EXPECT_FALSE(Hud(std::string("TelaMenu/") + hidden).activeSelf()) << hidden;

    // Back to the game: the clock runs, and the store keeps the new sensitivity and outfit but
    // not a graphics setting this screen never showed.
    Tap("TelaMenu/Voltar");
    EXPECT_FALSE(pause.activeInHierarchy());
    EXPECT_TRUE(Hud("Todas").activeInHierarchy());
    EXPECT_EQ(w->time().timeScale, 1.0f);
    EXPECT_FLOAT_EQ(w->prefs().GetFloat("Scrollbar", 0), 1.0f);
    EXPECT_EQ(w->prefs().GetInt("Outfits", 0), 4);
    EXPECT_EQ(w->prefs().GetInt("TextureQuality", 0), 2);
    w.StepFrames(2);
    EXPECT_GT(w->time().time, clock);
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
}

// Every label on a button of every scene fits inside its button as it is drawn at 1280x720:
// lines broken at spaces, no line wider than the button less a margin, no more lines than fit.
TEST(HudLayoutTest, EveryButtonLabelFitsItsButton) {
    static const FontAtlas font(FontAtlas::DefaultRegular(), FontAtlas::DefaultBold());
    constexpr float margin = 4.0f;  // each side
    TestWorld w;
    const auto scenes = w->buildList();
    std::string overflows;
    for (size_t i = 0; i < scenes.size(); ++i) {
        w->LoadScene(static_cast<int>(i));
        w.StepFrames(2);
        for (Button* b : w->FindObjectsOfType<Button>(true)) {
            const Rect box = b->screenRect();
            const float scale = b->canvas() ? b->canvas()->scaleFactor() : 1.0f;
            for (Transform* child : b->transform().children()) {
                auto* label = child->gameObject().GetComponent<Text>();
                if (!label || label->text.empty()) continue;
                const Rect r = ScreenRectOf(child->gameObject());
                const float px = static_cast<float>(label->fontSize) * scale;
                const auto lines = font.Wrap(label->text, px, label->bold, r.width);
                float widest = 0;
                for (const auto& l : lines) widest = std::max(widest, font.LineWidth(l, px, label->bold));
                const float tall = font.LineHeight(px) * static_cast<float>(lines.size());
                if (widest > std::min(r.width, box.width) - 2 * margin || tall > std::min(r.height, box.height))
                    overflows += scenes[i].name + ": " + b->gameObject().path() + " \"" + label->text + "\" " +
                                 std::to_string(static_cast<int>(widest)) + "x" +
                                 std::to_string(static_cast<int>(tall)) + " in " +
                                 std::to_string(static_cast<int>(box.width)) + "x" +
                                 std::to_string(static_cast<int>(box.height)) + "\n";
            }
        }
    }
    EXPECT_TRUE(overflows.empty()) << overflows;
}

}  // namespace
