/*
 * Tests what the knife's trigger does to the colliders it enters. The tests call OnTriggerEnter
 * directly, so no physics contact is needed, and raise the knife-aim notification by hand to
 * change the state the knife keeps between hits. The hit sound depends on that state and on the
 * target's tag, while damage to a breakable does not depend on it.
 */
#include <gtest/gtest.h>

#include "CombatTestSupport.h"
#include "combat/DanoFaca.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "world/Quebraveis.h"

namespace {

class DanoFacaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetClassWide();
        DefineClip(w, "faca", 0.4f);
        w.AddObjects(R"({"objects": [
          {"name": "Faca", "components": [
            {"type": "BoxCollider", "isTrigger": true},
            {"type": "AudioSource", "playOnAwake": false, "clip": "faca"},
            {"type": "DanoFaca", "audioSource": {"ref": "Faca"}}]},
          {"name": "Alvo", "tag": "DanoFaca", "components": [{"type": "BoxCollider"}]},
          {"name": "Caixa", "tag": "Quebraveis", "components": [{"type": "BoxCollider"},
            {"type": "Quebraveis", "_int_VidaMaxima": 12}]}]})");
        faca = w.Find("Faca")->GetComponent<DanoFaca>();
        som = w.Find("Faca")->GetComponent<AudioSource>();
        alvo = w.Find("Alvo")->GetComponent<BoxCollider>();
        caixa = w.Find("Caixa")->GetComponent<BoxCollider>();
        // Must come before a test raises the notification, or the knife would not hear it and its
        // state would not change.
        w.Step();  // subscribes to the knife-aim notification
    }
    void TearDown() override { ResetClassWide(); }

    TestWorld w{CombatContent()};
    DanoFaca* faca = nullptr;
    AudioSource* som = nullptr;
    BoxCollider* alvo = nullptr;
    BoxCollider* caixa = nullptr;
};

// The state starts off, one notification turns it on and a second turns it off again. The values
// raised are false and then true, the reverse of the resulting state, so a handler that copied the
// value would fail here.
TEST_F(DanoFacaTest, HitSoundOnlyAfterAnOddNumberOfKnifeAimNotifications) {
    faca->OnTriggerEnter(*alvo);
    EXPECT_FALSE(som->isPlaying());
    GlobalPlayerInput::OnMiraFChanged.Raise(false);  // both flags flip, whatever it carries
    faca->OnTriggerEnter(*alvo);
    EXPECT_TRUE(som->isPlaying());
    // No frame passes between the hits, so the 0.4 s clip would still be playing and hide whether
    // the last hit started it.
    som->Stop();
    GlobalPlayerInput::OnMiraFChanged.Raise(true);
    faca->OnTriggerEnter(*alvo);
    EXPECT_FALSE(som->isPlaying());
}

// The crate starts with 12, so two hits of 5 leave 7 and then 2. It survives both, and the second
// one falls after a notification to show that the amount stays the same.
TEST_F(DanoFacaTest, BreakablesTakeFiveWithOrWithoutAKnifeAttack) {
    auto* q = w.Find("Caixa")->GetComponent<Quebraveis>();
    faca->OnTriggerEnter(*caixa);
    EXPECT_EQ(q->vidaAtual(), 7);
    GlobalPlayerInput::OnMiraFChanged.Raise(true);
    faca->OnTriggerEnter(*caixa);
    EXPECT_EQ(q->vidaAtual(), 2);
    EXPECT_FALSE(som->isPlaying());  // a crate is no "DanoFaca" target
}

}  // namespace
