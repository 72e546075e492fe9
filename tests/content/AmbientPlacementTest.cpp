// The village's ambient pieces where a player meets them: the cow's call in her field, the
// scrolling water, the short-lived dust of falling doors, and the clock running again after a
// scene change begun while it stood.
#include <gtest/gtest.h>

#include "menus/TempDataManager.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Rendering.h"
#include "platform/Services.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"
#include "support/VillageTest.h"

namespace {

class AmbientPlacementTest : public VillageTest {};

// Inside the field's fence she moos once in each 12 s cycle, heard only while the moo pose is on.
TEST_F(AmbientPlacementTest, TheCowMoosInHerFieldOnHerCycle) {
    SceneObject* vaca = w.Find("Vaca");
    ASSERT_NE(vaca, nullptr);
    const Vector3 at = vaca->transform().position();
    EXPECT_TRUE(at.x > -10 && at.x < 10 && at.z > 22 && at.z < 36) << "outside the field";
    auto& anim = *vaca->GetComponent<Animator>();
    auto& call = *vaca->GetComponent<AudioSource>();
    int moos = 0;
    bool calling = false;
    for (int i = 0; i < 25 * 60; ++i) {
        w.Step();
        const bool now = call.isPlaying();
        if (now && !calling) {
            ++moos;
            EXPECT_TRUE(anim.GetBool("Berro")) << "heard without the moo pose";
            EXPECT_EQ(call.voices().back().clip.name(), "vaca");
        }
        calling = now;
    }
    EXPECT_EQ(moos, 2);
}

// The well's water and the trough's scroll while the game runs and stand while the menu pauses it.
TEST_F(AmbientPlacementTest, TheWaterScrollsWithTheGamesClock) {
    std::vector<Renderer*> waters;
    for (const char* path : {"Poco/water", "Cocho/agua"}) {
        SceneObject* o = w.Find(path);
        ASSERT_NE(o, nullptr) << path;
        waters.push_back(o->GetComponent<Renderer>());
    }
    auto offsets = [&] {
        std::vector<Vector2> v;
        for (Renderer* r : waters) v.push_back(r->material().GetTextureOffset("_MainTex"));
        return v;
    };
    const auto start = offsets();
    w.StepFor(1.0f);
    const auto ran = offsets();
    for (size_t i = 0; i < waters.size(); ++i) EXPECT_GT((ran[i] - start[i]).magnitude(), 0.01f) << i;
    w->time().timeScale = 0.0f;  // as the pause menu sets it
    w.StepFrames(30);
    const auto paused = offsets();
    for (size_t i = 0; i < waters.size(); ++i) EXPECT_EQ((paused[i] - ran[i]).magnitude(), 0.0f) << i;
}

// The chainsaw scene's door falls 22.5 s in with a cloud of dust that is gone a few seconds on.
TEST_F(AmbientPlacementTest, TheFallenDoorsDustIsRemovedAfterIt) {
    Transform* cena = w.Find("Aldroks")->transform().Find("CenaMotosserra");
    cena->gameObject().SetActive(true);  // as the first wave's end opens it
    w.Step();
    // The player walks up to House C and the scene starts.
    SceneObject& tolvo = *w.Find("Tolvo");
    tolvo.transform().SetPosition({-16, 0.05f, -23});
    w.StepFor(0.5f);
    Transform* queda = cena->Find("AnimacaoPorta");
    ASSERT_NE(queda, nullptr);
    ASSERT_NE(queda->Find("Poeira"), nullptr);
    SceneObject& poeira = queda->Find("Poeira")->gameObject();
    ASSERT_FALSE(poeira.activeInHierarchy());
    float t = 0;
    while (!poeira.activeInHierarchy() && t < 30.0f) {
        w.Step();
        t += 1.0f / 60.0f;
    }
    ASSERT_TRUE(poeira.activeInHierarchy()) << "the door never fell";
    EXPECT_TRUE(poeira.GetComponent<ParticleEffect>() != nullptr);
    w.StepFor(3.5f);
    EXPECT_FALSE(poeira.isDestroyed()) << "the dust went before it settled";
    w.StepFor(1.0f);
    EXPECT_EQ(queda->Find("Poeira"), nullptr) << "the spent dust stays";
}

// A scene change begun while the clock stands (a cut-scene holds it at 0) passes the loading
// screen, which sets it going: the village arrives running.
TEST(SceneClockTest, TheLoadingScreenSetsAStoppedClockGoing) {
    ClassWide::Neutral();
    TestWorld w;
    w->LoadScene(w->BuildIndexOf("Menu"));
    w.StepFrames(2);
    ASSERT_NE(TempDataManager::instance.get(), nullptr);
    TempDataManager::instance->_nextSceneName = "Aldeia";
    w->time().timeScale = 0.0f;
    w->LoadScene(w->BuildIndexOf("Tela Load"));
    for (int i = 0; i < 600 && w->activeScene().name != "Aldeia"; ++i) w.Step();
    ASSERT_EQ(w->activeScene().name, "Aldeia");
    w.StepFrames(2);
    EXPECT_EQ(w->time().timeScale, 1.0f);
    const double clock = w->time().time;
    w.StepFrames(10);
    EXPECT_GT(w->time().time, clock);
}

}  // namespace
