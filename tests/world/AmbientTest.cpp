/*
 * Checks timed scenery behaviour: a spinning glow, a short-lived effect, scrolling water and a cow
 * that moos in cycles. Each test builds its objects in the fixture's world, steps it by chosen
 * amounts and reads back transforms, texture offsets, animator flags or whether an object still
 * exists. Several tests change the world's time scale part-way, to tell scaled time from the
 * number of frames stepped.
 */
#include "platform/Animator.h"
#include "platform/Services.h"
#include "world/LuzEfeito.h"
#include "world/Vaca_berro.h"
#include "world/Water.h"
#include "world/WorldFixture.h"
#include "world/animacao.h"

namespace {

using AmbientTest = WorldFixture;

TEST_F(AmbientTest, GlowSpinsTheModelOrTheGlowAndFlattensOnlyPastTheGate) {
    // The model spins when iten3D is set and a model is given; otherwise the glow does. The last
    // two cases differ just in the starting contador, which puts the flattening gate between 0.84
    // and 0.85.
    struct Case {
        bool iten3D;
        bool withModel;
        float contador;
        bool modelSpins, glowSpins, flattens;
    } cases[] = {
        {true, true, 0.0f, true, false, false},
        {true, false, 0.0f, false, true, false},  // no model: the glow spins instead
        {false, true, 0.84f, false, true, false},
        {false, true, 0.85f, false, true, true},
    };
    for (const Case& c : cases) {
        SceneObject& model = w.Create("model");
        SceneObject& glow = w.Create("glow");
        // Starting the depth at 2 and the width at 1 lets the checks below tell which axis was
        // scaled.
        glow.transform().SetLocalScale({1, 1, 2});
        SceneObject& o = w.Create("luz");
        auto& luz = w.Add<LuzEfeito>(o);
        luz.iten3D = c.iten3D;
        if (c.withModel) luz.itenTransform = &model.transform();
        luz.efeito = &glow;
        luz.contador = c.contador;
        w.StepFor(0.5f);
        const float modelTurn = Quaternion::Angle(model.transform().localRotation(), Quaternion::identity());
        const float glowTurn = Quaternion::Angle(glow.transform().localRotation(), Quaternion::identity());
        EXPECT_EQ(modelTurn > 1.0f, c.modelSpins) << c.iten3D << c.withModel << c.contador;
        EXPECT_EQ(glowTurn > 1.0f, c.glowSpins) << c.iten3D << c.withModel << c.contador;
        // Half a second at 150 degrees a second is 75 degrees, and a clockwise turn reads as 360 -
        // 75 = 285.
        if (c.glowSpins) {
            // About the glow's own depth axis: clockwise, 150 degrees a second.
            EXPECT_NEAR(glow.transform().localEulerAngles().z, 360.0f - 75.0f, 1.5f);
        }
        const float z = glow.transform().localScale().z;
        if (c.flattens) {
            EXPECT_LT(z, 2.0f * 0.8f);
            EXPECT_GT(z, 0.0f);
        } else {
            // Exact equality is meant: short of the gate the scale must not be touched at all.
            EXPECT_EQ(z, 2.0f);
        }
        EXPECT_EQ(glow.transform().localScale().x, 1.0f);
        w->Destroy(o);
        w->Destroy(model);
        w->Destroy(glow);
        // Destroyed objects go during a step, so this one clears them before the next case.
        w.Step();
    }
}

TEST_F(AmbientTest, ShortLivedEffectGoesAfterSixTenthsOfScaledTime) {
    SceneObject& fx = w.Create("fx");
    w.Add<animacao>(fx);
    w.Step(0.1f);
    w->time().timeScale = 0.0f;
    // 10 s of frames at scale 0 would be far more than the effect's life if it counted unscaled
    // time.
    w.StepFrames(100, 0.1f);
    EXPECT_NE(w.Find("fx"), nullptr);
    w->time().timeScale = 1.0f;
    w.StepFrames(4, 0.1f);  // 0.5 s so far
    EXPECT_NE(w.Find("fx"), nullptr);
    w.Step(0.1f);  // reaches 3 in this frame and goes at its end
    EXPECT_EQ(w.Find("fx"), nullptr);
}

TEST_F(AmbientTest, WaterScrollsItsRenderersInScaledTime) {
    SceneObject& a = w.Create("a");
    auto& ra = w.Add<MeshRenderer>(a);
    SceneObject& o = w.Create("water");
    auto& water = w.Add<Water>(o);
    water._renderer = {&ra};
    // One second in ten frames, so the expected offsets are also the speeds per second: 0.1 across
    // and 0.2 down the other axis.
    w.StepFrames(10, 0.1f);
    const Vector2 off = ra.material().GetTextureOffset("_MainTex");
    EXPECT_NEAR(off.x, 0.1f, 1e-4f);
    EXPECT_NEAR(off.y, 0.2f, 1e-4f);
    w->time().timeScale = 0.0f;
    w.StepFrames(5, 0.1f);
    EXPECT_EQ(ra.material().GetTextureOffset("_MainTex"), off);
    w->time().timeScale = 1.0f;
}

}  // namespace

namespace {

TEST_F(AmbientTest, CowMoosOnATwelveSecondCycle) {
    SceneObject& cow = w.Create("cow");
    auto& anim = w.Add<Animator>(cow);
    auto& audio = w.Add<AudioSource>(cow);
    audio.clip = AudioClip("vaca");
    auto& vaca = w.Add<Vaca_berro>(cow);
    (void)vaca;
    w.Step(0.1f);
    EXPECT_FALSE(audio.enabled());
    EXPECT_FALSE(anim.GetBool("Berro"));
    // This brings the total to 10.7 s, a phase of 10.7 / 12 = 0.892. The next 0.3 s makes it 11.0
    // s, or 0.917, past the 0.9 mark.
    w.StepFor(10.6f, 0.1f);  // phase 0.9 is reached at 10.8 s
    EXPECT_FALSE(anim.GetBool("Berro"));
    w.StepFor(0.3f, 0.1f);
    EXPECT_TRUE(anim.GetBool("Berro"));
    EXPECT_TRUE(audio.enabled());
    w.StepFor(1.3f, 0.1f);  // wrapped: quiet again, the source left on until 6 s into the cycle
    EXPECT_FALSE(anim.GetBool("Berro"));
    EXPECT_TRUE(audio.enabled());
    // Switched off 6 s into the second cycle, about 18 s in.
    while (audio.enabled() && Time::time() < 30.0) w.Step(0.1f);
    // The time limit in the loop keeps a source that stays on from hanging the test; this check
    // then fails at about 30. The tolerance of 0.25 leaves room for whole frames and for the
    // remainder lost on wrapping.
    EXPECT_NEAR(Time::time(), 18.0, 0.25);
}

TEST_F(AmbientTest, CowCycleDropsTheRemainderOnWrapping) {
    SceneObject& cow = w.Create("cow");
    auto& anim = w.Add<Animator>(cow);
    w.Add<AudioSource>(cow);
    w.Add<Vaca_berro>(cow);
    // One long frame pushes the phase past 1: it restarts at exactly 0, so no moo.
    w.Step(0.2f);
    w->time().timeScale = 40.0f;
    w.Step(0.3f);  // 12 s of scaled time in one frame
    w->time().timeScale = 1.0f;
    EXPECT_FALSE(anim.GetBool("Berro"));
    // With the remainder dropped, the phase is 10.7 / 12 = 0.892 and the cow is quiet. Had the
    // extra 0.2 s been kept, it would be 10.9 / 12 = 0.908 and she would moo.
    w.StepFor(10.7f, 0.1f);
    EXPECT_FALSE(anim.GetBool("Berro"));
}

}  // namespace
