/*
 * Exercises two kinds of door in a small stepped world. The hinged one is opened by a button kick
 * or by an enemy's marker and shuts through a separate exit zone; the breakable one counts its
 * broken pieces and then swaps itself for a crash object. The hinged tests call the trigger
 * handlers by hand, while the breakable ones raise a hit flag and step a frame for it to be taken
 * up. Time matters in both, so many checks come in pairs, one just before a delay runs out and one
 * after.
 */
#include "platform/Animator.h"
#include "world/AbrirPortas.h"
#include "world/PedacosPorta.h"
#include "world/Pedacos_quebrados.h"
#include "world/PortaAnimacao.h"
#include "world/PortaExit.h"
#include "world/WorldFixture.h"

namespace {

class HingedDoorTest : public WorldFixture {
protected:
    AbrirPortas* door = nullptr;
    PortaExit* exit = nullptr;
    Button* button = nullptr;
    SceneObject* player = nullptr;
    SceneObject* leaf = nullptr;
    Collider* playerMarker = nullptr;
    Collider* enemyMarker = nullptr;
    // A quarter turn about the vertical axis, so a fully open leaf reads 90 in LeafAngle and a
    // shut one 0.
    const Quaternion open = Quaternion::Euler({0, 90, 0});

    void SetUp() override {
        button = &MakeButton("ButaoPorta", false);
        player = &w.Create("Tolvo", {0, 0, -3});
        auto& anim = w.Add<Animator>(*player);
        leaf = &w.Create("Leaf");
        SceneObject& ponto = w.Create("Ponto", {0, 0, -1});
        SceneObject& exitObj = w.Create("Exit");
        exit = &w.Add<PortaExit>(exitObj);
        SceneObject& volume = w.Create("DoorVolume");
        door = &w.Add<AbrirPortas>(volume);
        door->portaExit = exit;
        door->Ponto = &ponto.transform();
        door->ButaoPorta = button;
        door->Tolvo_Obj = player;
        door->animator = &anim;
        door->Porta_obj = leaf;
        door->AberturaPorta = open;
        door->RotacZero = Quaternion::identity();
        // The markers stand 50 units to either side of the door, so contact with it comes from the
        // handlers the tests call and not from the physics.
        playerMarker = &Marker("playerMarker", "player_point_janela", {50, 0, 0});
        enemyMarker = &Marker("enemyMarker", "inimigos_portas", {-50, 0, 0});
        // Runs the components' first frame, so every test begins with a door that is already set
        // up.
        w.Step();
    }
    // Measured from identity, which SetUp also gives the door as its shut rotation. The angle has
    // no sign: it tells how far the leaf has turned, not which way.
    [[nodiscard]] float LeafAngle() const {
        return Quaternion::Angle(leaf->transform().localRotation(), Quaternion::identity());
    }
};

TEST_F(HingedDoorTest, KickButtonWorksOnlyInsideTheVolume) {
    // A click with nobody in the volume must neither turn the leaf nor move the player, even after
    // a full second.
    button->Click();
    w.StepFor(1.0f);
    EXPECT_NEAR(LeafAngle(), 0.0f, 0.01f);
    EXPECT_EQ(player->transform().position().z, -3.0f);

    door->OnTriggerEnter(*playerMarker);
    EXPECT_TRUE(button->gameObject().activeSelf());
    button->Click();
    w.Step();
    // The approach draws the player towards the spot in front of the door.
    EXPECT_GT(player->transform().position().z, -3.0f);
    // One frame plus 0.3 s is still short of the 0.35 s wait.
    w.StepFor(0.3f);
    // The leaf waits 0.35 s after the kick, then swings open.
    EXPECT_NEAR(LeafAngle(), 0.0f, 0.01f);
    w.StepFor(1.5f);
    EXPECT_NEAR(LeafAngle(), 90.0f, 1.0f);

    door->OnTriggerExit(*playerMarker);
    EXPECT_FALSE(button->gameObject().activeSelf());
}

TEST_F(HingedDoorTest, ShutsOnlyOnceBothMarkersHaveLeftTheExitZone) {
    door->OnTriggerEnter(*playerMarker);
    button->Click();
    w.StepFor(2.0f);
    ASSERT_NEAR(LeafAngle(), 90.0f, 1.0f);
    // The player walks through alone: the door stays open.
    exit->OnTriggerStay(*playerMarker);
    exit->OnTriggerExit(*playerMarker);
    w.StepFor(1.0f);
    EXPECT_NEAR(LeafAngle(), 90.0f, 1.0f);
    // An enemy passes too: it shuts.
    exit->OnTriggerStay(*enemyMarker);
    exit->OnTriggerExit(*enemyMarker);
    w.StepFor(0.5f);
    EXPECT_NEAR(LeafAngle(), 0.0f, 1.0f);
}

TEST_F(HingedDoorTest, EnemyPushesItOpenAtOnceAndItStopsShuttingWhileAMarkerIsInside) {
    door->OnTriggerEnter(*enemyMarker);
    // 0.2 s is less than the 0.35 s a kick waits, so a leaf at 90 here shows that the enemy's way
    // in skips that delay.
    w.StepFor(0.2f);
    EXPECT_NEAR(LeafAngle(), 90.0f, 1.0f);
    // Sets both exit flags directly, the state that two passages through the zone would leave, so
    // that shutting starts on the next frame.
    exit->saiuDaPorta = true;
    exit->saiuDaPortaZombie = true;
    w.Step();
    // Taken after a single frame of shutting, to catch the leaf part of the way. The later check
    // wants this same angle: the leaf halts where it is and does not swing open again.
    const float closing = LeafAngle();
    EXPECT_LT(closing, 90.0f);
    // The enemy is back in the exit zone: no more shutting.
    exit->OnTriggerStay(*enemyMarker);
    w.StepFor(0.5f);
    EXPECT_NEAR(LeafAngle(), closing, 0.01f);
}

TEST_F(HingedDoorTest, KickedOpenDoorIgnoresTheButtonUntilShut) {
    door->OnTriggerEnter(*playerMarker);
    button->Click();
    // 0.4 s is past the 0.35 s wait, so the door already counts as kicked open when the second
    // click comes.
    w.StepFor(0.4f);
    const Vector3 before = player->transform().position();
    button->Click();
    w.StepFor(0.4f);
    // No second approach: the player is not drawn again.
    EXPECT_EQ(player->transform().position(), before);
}

// Main and Crash are both children of Door. Main carries the counter and the five pieces, so
// destroying it takes them along, while Crash lives on until Door itself is removed.
class BreakableDoorTest : public WorldFixture {
protected:
    SceneObject* whole = nullptr;
    SceneObject* main = nullptr;
    SceneObject* crash = nullptr;
    Pedacos_quebrados* counter = nullptr;
    PedacosPorta* mainPart = nullptr;
    std::vector<PedacosPorta*> pieces;
    AudioSource* sound = nullptr;

    void SetUp() override {
        whole = &w.Create("Door");
        main = &w.Create("Main");
        main->transform().SetParent(&whole->transform());
        counter = &w.Add<Pedacos_quebrados>(*main);
        crash = &w.Create("Crash");
        crash->transform().SetParent(&whole->transform());
        auto& anim = w.Add<PortaAnimacao>(*crash);
        anim.PortaInteira = whole;
        SceneObject& audio = w.Create("Audio");
        sound = &w.Add<AudioSource>(audio);
        sound->clip = AudioClip("porta_quebra");
        // Keeps the source silent at the start, so isPlaying can turn true only through a break.
        sound->playOnAwake = false;
        mainPart = &w.Add<PedacosPorta>(*main);
        mainPart->PartePrincipal = true;
        mainPart->AnimacaoPortaCrash = crash;
        mainPart->AudioDano = sound;
        // Five pieces, though four breaks bring the door down: it must fall with one piece still
        // whole.
        for (int i = 0; i < 5; ++i) {
            SceneObject& p = w.Create("Piece" + std::to_string(i));
            p.transform().SetParent(&main->transform());
            auto& piece = w.Add<PedacosPorta>(p);
            piece.AnimacaoPortaCrash = crash;
            piece.AudioDano = sound;
            pieces.push_back(&piece);
        }
        w.Step();
    }
};

TEST_F(BreakableDoorTest, PieceBreaksOnItsSecondHit) {
    // SetUp never switches Crash off itself; the first frame did.
    EXPECT_FALSE(crash->activeSelf());
    pieces[0]->portaAtingida = true;
    w.Step();
    EXPECT_NE(w.Find("Piece0"), nullptr);
    EXPECT_EQ(counter->pedacosQuebrad, 0);
    // The flag is raised again before the frame that should count as the next hit.
    pieces[0]->portaAtingida = true;
    w.Step();
    EXPECT_EQ(w.Find("Piece0"), nullptr);
    EXPECT_EQ(counter->pedacosQuebrad, 1);
    EXPECT_TRUE(sound->isPlaying());
}

TEST_F(BreakableDoorTest, FourthBrokenPieceBringsTheDoorDown) {
    for (int i = 0; i < 4; ++i) {
        pieces[i]->portaAtingida = true;
        w.Step();
        pieces[i]->portaAtingida = true;
        w.Step();
    }
    // Read before the next frame, because the counter sits on Main, which that frame destroys.
    EXPECT_EQ(counter->pedacosQuebrad, 4);
    w.Step();
    EXPECT_TRUE(crash->activeSelf());
    EXPECT_EQ(w.Find("Main"), nullptr);
    EXPECT_NE(w.Find("Door"), nullptr);
    w.StepFor(1.85f);
    EXPECT_EQ(w.Find("Door"), nullptr);
}

TEST_F(BreakableDoorTest, MainPartBrokenDirectlyPlaysNoPieceSound) {
    mainPart->portaAtingida = true;
    w.Step();
    mainPart->portaAtingida = true;
    w.Step();
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_TRUE(crash->activeSelf());
    // 1.7 s still finds the door and 1.85 s does not, which pins the removal between the two.
    w.StepFor(1.7f);
    EXPECT_NE(w.Find("Door"), nullptr);
    w.StepFor(0.15f);
    EXPECT_EQ(w.Find("Door"), nullptr);
}

}  // namespace
