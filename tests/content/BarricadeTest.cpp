// House B's barricaded back door under the player's weapons, fired and struck from the HUD.
#include <gtest/gtest.h>

#include "platform/Audio.h"
#include "platform/UI.h"
#include "player/Cam.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"
#include "support/VillageTest.h"
#include "world/PedacosPorta.h"

namespace {

constexpr const char* kDoor = "CasaB/PortaFundos";

class BarricadeTest : public VillageTest {
protected:
    // Inside House B, `gap` metres of floor between the body and the door, facing it.
    void FaceTheDoor(float gap) {
        const float doorX = w.Find(kDoor)->transform().position().x;
        player->transform().SetPosition({doorX - 0.1f - 0.35f - gap, 0.05f, 6.0f});
        player->transform().SetRotation(Quaternion::Euler(0, 90, 0));
        Cam::_xInput = 90.0f;  // the camera looks the same way, as a drag would turn it
        w.StepFor(0.3f);
    }
    int PiecesLeft() {
        int n = 0;
        for (PedacosPorta* p : w->FindObjectsOfType<PedacosPorta>())
            if (!p->PartePrincipal) ++n;
        return n;
    }
};

// A piece goes on its second hit: the handgun's ray meets one piece, so two shots take it and the
// rest stand; the knife's blade meets each piece it sweeps through, each going on its second blow.
TEST_F(BarricadeTest, HandgunShotsAndKnifeBlowsBreakPiecesOnTheirSecondHit) {
    struct Weapon {
        const char* name;
        float gap;
        const char* aim;
        const char* strike;
        bool onePiece;
    };
    for (const Weapon& arm : {Weapon{"handgun", 2.0f, "Todas/BotaoMira", "Todas/BotaoFogo", true},
                              Weapon{"knife", 0.3f, "Todas/BotaoFaca", "Todas/BotaoFacaAtaque", false}}) {
        SCOPED_TRACE(arm.name);
        SetUp();
        const int before = PiecesLeft();
        ASSERT_EQ(before, 5);
        auto& som = *w.Find(std::string(kDoor) + "/Som")->GetComponent<AudioSource>();
        FaceTheDoor(arm.gap);
        Tap(arm.aim);
        w.StepFor(0.3f);
        Tap(arm.strike);
        w.StepFor(0.8f);
        EXPECT_EQ(PiecesLeft(), before) << "a piece went on its first hit";
        Tap(arm.strike);
        for (int i = 0; i < 48 && PiecesLeft() == before; ++i) w.Step();
        EXPECT_TRUE(som.isPlaying()) << "no breaking sound as a piece went";
        w.StepFor(0.3f);
        if (arm.onePiece) {
            EXPECT_EQ(PiecesLeft(), before - 1);
            EXPECT_FALSE(w.Find(kDoor)->transform().Find("Crash")->gameObject().activeSelf());
            EXPECT_NE(w.Find(std::string(kDoor) + "/Principal"), nullptr);
        } else {
            EXPECT_LT(PiecesLeft(), before);
        }
    }
}

// The shotgun's blast meets every piece: two bring the door down, its crash lies there for 1.8 s,
// and then the doorway is open.
TEST_F(BarricadeTest, TwoShotgunBlastsBringTheDoorDown) {
    // Taken from its place in the house, through the dialog.
    SceneObject& espingarda = *w.Find("Espingarda");
    player->transform().SetPosition(espingarda.transform().position() + Vector3{0, 0.05f, 0});
    w.StepFor(0.3f);
    Tap("Todas/BotaoInteragir");
    Tap("TelaPickUp/Sim");
    Tap("Todas/Armas/BotaoEscopeta");

    FaceTheDoor(2.0f);
    Tap("Todas/BotaoMira");
    w.StepFor(0.3f);
    Tap("Todas/BotaoFogo");
    w.StepFor(1.2f);
    EXPECT_EQ(PiecesLeft(), 5);
    Tap("Todas/BotaoFogo");
    w.StepFrames(3);
    SceneObject* crash = w.Find(std::string(kDoor) + "/Crash");
    ASSERT_NE(crash, nullptr);
    EXPECT_TRUE(crash->activeSelf());
    EXPECT_EQ(w.Find(std::string(kDoor) + "/Principal"), nullptr);
    // Its dust bursts as it falls and is gone in 0.6 s, while the crash still lies there.
    EXPECT_NE(w.Find(std::string(kDoor) + "/Crash/Poeira"), nullptr);
    w.StepFor(0.7f);
    EXPECT_EQ(w.Find(std::string(kDoor) + "/Crash/Poeira"), nullptr);
    w.StepFor(0.9f);
    EXPECT_NE(w.Find(kDoor), nullptr) << "gone before its crash was seen";
    w.StepFor(0.4f);
    EXPECT_EQ(w.Find(kDoor), nullptr);
}

}  // namespace
