// The tension layer in the shipped village: silent with nobody about, swelling as a villager
// comes near the player, lingering and then ebbing once he is gone.
#include <gtest/gtest.h>

#include "platform/Audio.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

class TensionTest : public ::testing::Test {
protected:
    void SetUp() override { ClassWide::Neutral(); }
    void TearDown() override { ClassWide::Neutral(); }
};

TEST_F(TensionTest, SwellsAsAVillagerComesNearAndEbbsOnceHeIsGone) {
    TestWorld w;
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    ASSERT_EQ(w->activeScene().name, "Aldeia");
    SceneObject* grupo = w.Find("Aldroks/Grupo");
    ASSERT_NE(grupo, nullptr);
    ASSERT_GT(grupo->transform().childCount(), 0);
    grupo->SetActive(false);
    SceneObject* tensao = w.Find("Sistemas/Tensao");
    ASSERT_NE(tensao, nullptr);
    AudioSource& fonte = *tensao->GetComponent<AudioSource>();
    EXPECT_EQ(fonte.clip, AudioClip("tensao"));
    EXPECT_TRUE(fonte.isPlaying());
    EXPECT_TRUE(fonte.clip.exists());
    w.StepFor(2.0f);
    EXPECT_LT(fonte.volume, 0.01f) << "tense with nobody about";

    // One villager, a few steps from the player.
    grupo->SetActive(true);
    SceneObject& aldeao = grupo->transform().GetChild(0)->gameObject();
    const Transform& jogador = w.Find("Tolvo")->transform();
    aldeao.transform().SetPosition(jogador.position() + jogador.forward() * 3.0f);
    for (int i = 1; i < grupo->transform().childCount(); ++i)
        grupo->transform().GetChild(i)->gameObject().SetActive(false);
    w.StepFor(2.0f);
    EXPECT_GT(fonte.volume, 0.35f) << "a villager at arm's length and no tension";

    // Gone: it lingers a moment, then ebbs away.
    grupo->SetActive(false);
    w.StepFor(1.0f);
    EXPECT_GT(fonte.volume, 0.2f);
    w.StepFor(12.0f);
    EXPECT_LT(fonte.volume, 0.05f);
}

}  // namespace
