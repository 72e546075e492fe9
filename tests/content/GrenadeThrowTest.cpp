// Grenades thrown in the village from the HUD, each the last of its kind: the throw empties the
// kind (which drops the aim on the next frame), yet the grenade still goes off, is heard only
// then, and is removed on its schedule.
#include <gtest/gtest.h>

#include "combat/Granadas.h"
#include "combat/MunicaoGN.h"
#include "platform/Audio.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "player/PlayerController.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

class GrenadeThrowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassWide::Neutral();
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        if (SceneObject* o = w.Find("Aldroks/Grupo")) o->SetActive(false);
    }
    void TearDown() override { ClassWide::Neutral(); }

    Vector2 CentreOf(const std::string& path) {
        Transform* t = w.Find("HUD")->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? ScreenRectOf(t->gameObject()).center() : Vector2{};
    }
    void Tap(const std::string& path) {
        const Vector2 at = CentreOf(path);
        w.Touch(9, TouchPhase::Began, at);
        w.Step();
        w.Touch(9, TouchPhase::Ended, at);
        w.Step();
    }

    TestWorld w;
};

TEST_F(GrenadeThrowTest, TheLastGrenadeOfEachKindGoesOffIsHeardOnlyThenAndIsRemoved) {
    struct Caso {
        int kind;
        const char* button;
        double earliest, latest;  // when it goes off, seconds after the throw
        double removed;           // grenade removed this long after going off
    };
    // Kind 1 on its 2 s fuse; kinds 2 and 3 when they land in front of the player.
    const Caso casos[] = {{1, "Todas/Armas/BotaoGranada1", 1.95, 2.05, 2.0},
                          {2, "Todas/Armas/BotaoGranada2", 0.05, 1.5, 4.0},
                          {3, "Todas/Armas/BotaoGranada3", 0.05, 1.5, 2.5}};
    for (const Caso& c : casos) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        TearDown();
        SetUp();
        auto& store = *w.Find("Sistemas/Granadas" + std::to_string(c.kind))->GetComponent<MunicaoGN>();
        store.granadas = 1;
        w.Step();
        Tap(c.button);
        Tap("Todas/BotaoMira");
        ASSERT_TRUE(PlayerController::mira);
        ASSERT_TRUE(w.Find("HUD/Todas/BotaoFogo")->activeInHierarchy());
        ASSERT_TRUE(w->FindObjectsOfType<Granadas>().empty());

        Tap("Todas/BotaoFogo");
        const std::vector<Granadas*> thrown = w->FindObjectsOfType<Granadas>();
        ASSERT_EQ(thrown.size(), 1u);
        EXPECT_EQ(store.granadas, 0);
        const double throwTime = Time::time();
        Ref<SceneObject> granada = &thrown[0]->gameObject();
        Ref<SceneObject> volume = &granada->transform().Find("Efeito")->gameObject();
        AudioSource* som = granada->GetComponent<AudioSource>();

        double wentOff = -1, heard = -1, gone = -1;
        while (Time::time() < throwTime + 7.0 && gone < 0) {
            w.Step();
            if (!granada) {
                gone = Time::time();
                break;
            }
            if (wentOff < 0 && volume && volume->activeSelf()) wentOff = Time::time();
            if (heard < 0 && som->isPlaying()) heard = Time::time();
        }
        // Heard in the frame it goes off, not at the throw.
        EXPECT_DOUBLE_EQ(heard, wentOff) << "heard " << heard - throwTime << " s after the throw";
        // The empty kind has dropped the aim meanwhile.
        EXPECT_FALSE(PlayerController::mira);
        ASSERT_GT(wentOff, 0) << "never went off";
        EXPECT_GE(wentOff - throwTime, c.earliest);
        EXPECT_LE(wentOff - throwTime, c.latest);
        ASSERT_GT(gone, 0) << "still in the scene";
        EXPECT_NEAR(gone - wentOff, c.removed, 1.5 / 60.0);
        EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
    }
}

}  // namespace
