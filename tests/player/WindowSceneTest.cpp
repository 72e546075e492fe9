#include <gtest/gtest.h>

#include "PlayerRig.h"
#include "engine/audio/AudioSystem.h"
#include "player/PlayerAudio.h"

namespace {

// The character walks from the grass onto a wooden floor, up to a window whose lintel it
// cannot walk under, and jumps through.
TEST(WindowSceneTest, WalksFromGrassOntoTheFloorAndJumpsThroughTheWindow) {
    TestWorld w;
    w.LoadScene("tests/player/fixtures/janela.scene.json");
    auto* audio = w->GetSystem<AudioSystem>();
    ClipRecipe tick;
    tick.layers.push_back(SynthLayer{});
    for (const char* n : {"grama1", "grama2", "piso1", "piso2"}) audio->DefineClip(n, tick);

    PlayerRig rig(w, false, false);
    auto& source = w.Add<AudioSource>(*rig.body);
    source.playOnAwake = false;
    auto& steps = w.Add<PlayerAudio>(*rig.body);
    steps.grassSteps = {"grama1", "grama2"};
    steps.floorSteps = {"piso1", "piso2"};
    steps.objSomAmbiente = w.Find("SomAmbiente");
    rig.pc->interagirButton->gameObject().SetActive(false);
    w.Step();

    // Walk forward, noting the ground the footsteps would sound on at each frame.
    rig.Stick(0, 1);
    std::vector<std::string> ground;
    auto noteGround = [&] {
        const std::string kind = steps.currentList == steps.grassSteps   ? "grass"
                                 : steps.currentList == steps.floorSteps ? "floor"
                                                                         : "none";
        if (ground.empty() || ground.back() != kind) ground.push_back(kind);
    };
    while (rig.body->transform().position().z < 5.0f) {
        w.Step();
        noteGround();
        EXPECT_TRUE(steps.objSomAmbiente->activeSelf()) << "outdoors the ambience plays";
    }
    while (rig.body->transform().position().z < 7.0f) {
        w.Step();
        noteGround();
    }
    EXPECT_EQ(ground, (std::vector<std::string>{"grass", "floor"}));
    EXPECT_FALSE(steps.objSomAmbiente->activeSelf()) << "indoors it stops";
    steps.PlayStep();
    ASSERT_FALSE(source.voices().empty());
    EXPECT_EQ(source.voices().back().clip.name().substr(0, 4), "piso");

    // Up to the window: the interact button shows, and walking on stops at the lintel.
    w.StepFor(2.0f);
    EXPECT_TRUE(rig.pc->colidindo);
    EXPECT_TRUE(rig.Shown(rig.pc->interagirButton));
    const float blocked = rig.body->transform().position().z;
    EXPECT_LT(blocked, 10.0f - rig.mover->radius + 0.01f);
    w.StepFor(0.5f);
    EXPECT_NEAR(rig.body->transform().position().z, blocked, 0.01f);

    // The jump: shrunk under the lintel, 1.25 units on, full height again beyond the wall.
    rig.Release();
    rig.hub->M_Interagir();
    EXPECT_TRUE(rig.anim->GetBool("Pular"));
    w.StepFor(0.6f);
    const Vector3 after = rig.body->transform().position();
    EXPECT_FLOAT_EQ(rig.mover->height, 2.0f);
    EXPECT_GT(after.z, 10.1f + rig.mover->radius);
    EXPECT_NEAR(after.z - blocked, 1.25f, 0.1f);
    EXPECT_NEAR(after.y, 0.0f, 0.05f);
    EXPECT_FALSE(rig.pc->colidindo) << "out of the window's volume";
    EXPECT_FALSE(rig.Shown(rig.pc->interagirButton));
}

}  // namespace
