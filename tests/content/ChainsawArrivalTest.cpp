// The chainsaw enemy's arrival at House C: once the first wave has opened the scene, walking up
// to the brute from any side starts it before he notices the player; the player is put on his
// mark facing the door, the chainsaw starts, the brute comes for him over open ground, and the
// door falls at the end.
#include <gtest/gtest.h>

#include "enemies/AldrokMotoserra.h"
#include "enemies/Motoserra.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "player/VidaJogador.h"
#include "support/TestWorld.h"

namespace {

struct Approach {
    const char* from;
    Vector3 start;  // on open ground, outside the scene's trigger
    Vector3 step;   // one frame's walk towards the brute
};

std::string ErrorLines(TestWorld& w) {
    std::string out;
    for (const auto& l : w.Log().Lines(LogLevel::Error)) out += l + "\n";
    return out;
}

float FlatDistance(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

class ChainsawArrivalTest : public ::testing::Test {
protected:
    // A part of the scene by its path below it, inactive or not; null once destroyed.
    SceneObject* Part(std::string_view path) {
        SceneObject* root = w.Find("Aldroks");
        Transform* t = root ? root->transform().Find("CenaMotosserra") : nullptr;
        if (t && !path.empty()) t = t->Find(path);
        return t && !t->gameObject().isDestroyed() ? &t->gameObject() : nullptr;
    }

    void SetUp() override {
        Motoserra::colidindo = false;
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        scene = Part("");
        tolvo = w.Find("Tolvo");
        ASSERT_TRUE(scene && tolvo);
        ASSERT_FALSE(scene->activeSelf()) << "the first wave opens the scene";
        scene->SetActive(true);  // as the kill counter does with the first wave
        w.Step();
        brute = Part("Motosserra");
        ASSERT_TRUE(brute);
        mark = Part("MarcaJogador")->transform().position();
    }
    void TearDown() override { Motoserra::colidindo = false; }

    // Walks the player in from `a` until he is put on his mark; false if that never happens.
    // Every frame before it, the brute must still be waiting.
    bool WalkIn(const Approach& a) {
        tolvo->transform().SetPosition(a.start);
        w.Step();
        auto* mover = tolvo->GetComponent<CharacterController>();
        for (int i = 0; i < 400; ++i) {
            if (brute->GetComponent<AldrokMotoserra>()->perseguirPlayer) {
                ADD_FAILURE() << "noticed from " << a.from << " at "
                              << FlatDistance(tolvo->transform().position(), brute->transform().position())
                              << " m before the scene started";
                return false;
            }
            mover->Move(a.step + Vector3{0, -0.05f, 0});
            w.Step();
            if (FlatDistance(tolvo->transform().position(), mark) < 0.2f) return true;
        }
        return false;
    }

    TestWorld w;
    SceneObject* scene = nullptr;
    SceneObject* tolvo = nullptr;
    SceneObject* brute = nullptr;
    Vector3 mark;
};

TEST_F(ChainsawArrivalTest, StartsFromEverySideBeforeTheBruteNotices) {
    // From the road (the way back from the first wave), from the square between Houses A and C,
    // and from the open ground west of House C.
    const Approach approaches[] = {
        {"the road", {-1.0f, 0.1f, -26.0f}, {-0.06f, 0, 0.02f}},
        {"the square", {-3.0f, 0.1f, -4.0f}, {-0.06f, 0, -0.02f}},
        {"the west", {-30.0f, 0.1f, -14.0f}, {0.06f, 0, 0}},
    };
    for (const Approach& a : approaches) {
        SCOPED_TRACE(a.from);
        TearDown();
        SetUp();
        ASSERT_TRUE(WalkIn(a));
        EXPECT_FALSE(Part("PortaPrincipal2")->activeSelf());
        EXPECT_TRUE(Part("PortaCena")->activeSelf());
    }
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0) << ErrorLines(w);
}

TEST_F(ChainsawArrivalTest, TheBruteComesForThePlayerAndTheDoorFalls) {
    ASSERT_TRUE(WalkIn({"the road", {-1.0f, 0.1f, -26.0f}, {-0.06f, 0, 0.02f}}));
    w.StepFor(0.3f);
    // Held on his mark facing the door, the chainsaw running.
    EXPECT_LT(FlatDistance(tolvo->transform().position(), mark), 0.3f);
    EXPECT_GT(tolvo->transform().forward().z, 0.95f);
    SceneObject* trigger = Part("Gatilho");
    ASSERT_TRUE(trigger);
    EXPECT_TRUE(trigger->GetComponent<AudioSource>()->enabled());

    // He walks the open ground to the player and cuts him.
    auto* motoserra = brute->GetComponent<AldrokMotoserra>();
    auto* vida = tolvo->GetComponent<VidaJogador>();
    const float startHealth = vida->vidaAtual;
    float closest = 1e9f;
    for (int i = 0; i < 60 * 15 && vida->vidaAtual >= startHealth; ++i) {
        w.Step();
        closest = std::min(closest, FlatDistance(tolvo->transform().position(), brute->transform().position()));
    }
    EXPECT_TRUE(motoserra->perseguirPlayer || Motoserra::colidindo);
    EXPECT_LT(closest, 1.5f);
    EXPECT_LT(vida->vidaAtual, startHealth) << "the chainsaw never reached the player";

    // About 22.5 s after entry the door lies on the ground and the trigger goes.
    w.StepFor(25.0f);
    EXPECT_TRUE(Part("AnimacaoPorta")->activeSelf());
    EXPECT_EQ(Part("PortaCena"), nullptr);
    EXPECT_EQ(Part("Gatilho"), nullptr);
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0) << ErrorLines(w);
}

}  // namespace
