/*
 * Spawns grenades from their templates over a floor whose top is at y = 0, and times when they go
 * off and when their parts vanish. Lancar creates one and keeps references to it and its two
 * children; Seguir steps the world and stamps the events into a Historia. Kind 1 needs the aim and
 * fire flags raised on its first frame, while kinds 2 and 3 wait for a collision. Those flags are
 * class-wide, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include "CombatTestSupport.h"
#include "combat/Granadas.h"
#include "combat/TrocaArmas.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/World.h"

namespace {

// What happened to one thrown grenade, in scaled seconds from its first frame.
struct Historia {
    // A Ref turns false once its object is destroyed, which is how Seguir notices a removal.
    Ref<SceneObject> granada, colisor, efeito;
    // Stamps are readings of Time::time(), so tests compare differences between them. -1 means the
    // event has not been seen.
    double inicio = -1, detonou = -1, colisorSaiu = -1, efeitoSaiu = -1, granadaSaiu = -1;
};

class GranadasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetClassWide();
        DefineClip(w, "explosao", 1.0f);
        w.AddObjects(R"({"objects": [
          {"name": "Chao", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
          {"name": "Armas", "components": [{"type": "TrocaArmas", "enabled": false}]}]})");
        armas = w.Find("Armas")->GetComponent<TrocaArmas>();
    }
    void TearDown() override { ResetClassWide(); }

    // The references to the children are taken at once, while both still exist. A template without
    // "Colisor" or "Efeito" would be dereferenced as null here.
    Historia Lancar(int kind, Vector3 p) {
        SceneObject& g = w->Instantiate(w->LoadTemplate("granada" + std::to_string(kind)), p, Quaternion::identity());
        Historia h;
        h.granada = &g;
        h.colisor = &g.transform().Find("Colisor")->gameObject();
        h.efeito = &g.transform().Find("Efeito")->gameObject();
        return h;
    }
    // Steps `seconds`, noting when each grenade went off and when each part was removed.
    void Seguir(std::vector<Historia*> hs, float seconds) {
        // The end counts from this call. Following the same Historia again is fine, since stamps
        // already set are kept.
        const double fim = Time::time() + seconds;
        while (Time::time() < fim) {
            w.Step();
            const double t = Time::time();
            for (Historia* h : hs) {
                if (h->inicio < 0) h->inicio = t;
                // Going off is read from the effect volume becoming active. The reference is
                // tested first because the volume may already be gone.
                if (h->detonou < 0 && h->colisor && h->colisor->activeSelf()) h->detonou = t;
                if (h->colisorSaiu < 0 && !h->colisor) h->colisorSaiu = t;
                if (h->efeitoSaiu < 0 && !h->efeito) h->efeitoSaiu = t;
                if (h->granadaSaiu < 0 && !h->granada) h->granadaSaiu = t;
            }
        }
    }

    TestWorld w{CombatContent()};
    TrocaArmas* armas = nullptr;
};

// Events are seen only at frame ends, so a measured delay may be one 60 Hz frame out; the extra
// 1e-4 absorbs rounding.
constexpr double kFrame = 1.0 / 60.0 + 1e-4;

TEST_F(GranadasTest, Kind1GoesOffTwoSecondsAfterTheThrowWhetherItLandedOrNot) {
    // The fire flag that threw it is still up on its first frame: the fuse starts then.
    armas->granada = armas->granada1 = true;
    PuxarGatilho();
    Historia noChao = Lancar(1, {0, 0.15f, 0});
    Historia noAr = Lancar(1, {50, 40, 0});  // nothing below: still falling at 2 s
    // This frame lights the fuse before Seguir runs, so `inicio` is stamped one frame late. The
    // delay may then read 2.0 s less one frame, which kFrame still allows.
    w.Step();
    EXPECT_TRUE(noChao.granada->GetComponent<Granadas>()->fusivelAceso());
    // Lowering the flags now shows that a lit fuse burns on without them.
    PlayerController::mira = PlayerController::ataque = false;
    Seguir({&noChao, &noAr}, 4.5f);
    for (Historia* h : {&noChao, &noAr}) {
        EXPECT_NEAR(h->detonou - h->inicio, 2.0, kFrame);
        EXPECT_NEAR(h->colisorSaiu - h->detonou, 0.1, kFrame);  // the effect volume lives 0.1 s
        EXPECT_NEAR(h->efeitoSaiu - h->detonou, 1.5, kFrame);
        EXPECT_NEAR(h->granadaSaiu - h->detonou, 2.0, kFrame);
    }
    EXPECT_GT(noAr.inicio, 0);
}

TEST_F(GranadasTest, Kind1WithoutTheFireFlagNeverLightsItsFuse) {
    armas->granada = armas->granada1 = true;
    Historia h = Lancar(1, {0, 0.15f, 0});
    // Three seconds outlast the 2 s fuse, so one lit by mistake would be noticed.
    Seguir({&h}, 3.0f);
    EXPECT_FALSE(h.granada->GetComponent<Granadas>()->fusivelAceso());
    EXPECT_LT(h.detonou, 0);
}

TEST_F(GranadasTest, Kinds2And3GoOffAtTheirFirstCollision) {
    struct Caso {
        int kind;
        double colisor, efeito, granada;
    };
    // The delays count from going off. In both kinds the effect goes 1.4 s after the volume and
    // the grenade 0.5 s after that: 2.1, 3.5, 4.0 and 0.6, 2.0, 2.5.
    for (Caso c : {Caso{2, 2.1, 3.5, 4.0}, Caso{3, 0.6, 2.0, 2.5}}) {
        SCOPED_TRACE(c.kind);
        Historia h = Lancar(c.kind, {0, 1.0f, 0});
        // Five seconds cover the fall and the longest delay, 0.45 + 4.0 = 4.45 s, so the first
        // grenade is gone before the second is dropped.
        Seguir({&h}, 5.0f);
        ASSERT_GT(h.detonou, 0);
        // Dropped from 1 m: it lands after about 0.45 s.
        EXPECT_NEAR(h.detonou - h.inicio, 0.45, 0.1);
        EXPECT_NEAR(h.colisorSaiu - h.detonou, c.colisor, kFrame);
        EXPECT_NEAR(h.efeitoSaiu - h.detonou, c.efeito, kFrame);
        EXPECT_NEAR(h.granadaSaiu - h.detonou, c.granada, kFrame);
    }
}

TEST_F(GranadasTest, GoingOffShowsTheEffectSwitchesTheSoundOnAndHidesTheModel) {
    Historia h = Lancar(2, {0, 1.0f, 0});
    auto* som = h.granada->GetComponent<AudioSource>();
    auto* modelo = h.granada->GetComponent<MeshRenderer>();
    w.Step();
    EXPECT_FALSE(som->enabled());
    EXPECT_TRUE(modelo->enabled());
    EXPECT_FALSE(h.efeito->activeSelf());
    // The look comes about 0.55 s after the landing, well before the effect of kind 2 is removed
    // at 3.5 s.
    Seguir({&h}, 1.0f);
    ASSERT_GT(h.detonou, 0);
    EXPECT_TRUE(h.efeito->activeSelf());
    EXPECT_TRUE(som->enabled());
    EXPECT_TRUE(som->isPlaying());
    EXPECT_FALSE(modelo->enabled());
}

// Both start beyond the floor's edge at x = 10. In 2.5 s they fall about 31 of their 40 units.
TEST_F(GranadasTest, Kinds2And3ThatHitNothingNeverGoOff) {
    Historia h2 = Lancar(2, {50, 40, 0});
    Historia h3 = Lancar(3, {60, 40, 0});
    Seguir({&h2, &h3}, 2.5f);
    for (Historia* h : {&h2, &h3}) {
        EXPECT_LT(h->detonou, 0);
        EXPECT_TRUE(h->granada);
        EXPECT_FALSE(h->granada->GetComponent<Granadas>()->fusivelAceso());
    }
}

TEST_F(GranadasTest, LaterCollisionsChangeNothingEvenOnceTheEffectVolumeIsGone) {
    Historia h = Lancar(3, {0, 1.0f, 0});
    // Landing at 0.45 s plus 0.6 s puts the volume's removal near 1.05 s, so the bounce below
    // meets a grenade whose volume no longer exists.
    Seguir({&h}, 1.5f);
    ASSERT_GT(h.colisorSaiu, 0);
    auto* g = h.granada->GetComponent<Granadas>();
    Collision outra;
    outra.collider = w.Find("Chao")->GetComponent<BoxCollider>();
    outra.gameObject = w.Find("Chao");
    EXPECT_NO_THROW(g->OnCollisionEnter(outra));  // a bounce after going off
    EXPECT_TRUE(h.efeito);
    Seguir({&h}, 1.5f);
    // Removal is due near 0.45 + 2.5 = 2.95 s, just inside the 3 s followed. A schedule restarted
    // by the bounce would run to about 4 s and leave the stamp at -1.
    EXPECT_NEAR(h.granadaSaiu - h.detonou, 2.5, kFrame);  // on its first schedule still
}

// With the identity rotation forward is +z. The start at height 20 keeps the floor out of it, and
// y is left unchecked because gravity changes it.
TEST_F(GranadasTest, ThrowSpeedIsAlongTheGrenadesForwardAxis) {
    Historia h = Lancar(3, {0, 20, 0});
    w.Step();
    const Vector3 v = h.granada->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.z, 6.0f, 0.05f);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
}

}  // namespace
