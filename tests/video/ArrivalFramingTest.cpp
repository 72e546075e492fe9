// The chainsaw enemy's arrival in the shipped village is framed by a camera of its own for a
// moment, with the player's controls held, and then the player's view and control come back.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

float FlatDistance(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

class ArrivalFramingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassWide::Neutral();
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        if (SceneObject* g = w.Find("Aldroks/Grupo")) g->SetActive(false);  // nobody else comes
        scene = w.Find("Aldroks")->transform().Find("CenaMotosserra");
        tolvo = w.Find("Tolvo");
        ASSERT_TRUE(scene && tolvo);
        scene->gameObject().SetActive(true);  // as the kill counter does with the first wave
        w.Step();
        brute = &scene->Find("Motosserra")->gameObject();
        mark = scene->Find("MarcaJogador")->position();
        stick = ScreenRectOf(*w.Find("HUD/Todas/Joystick")).center();
    }
    void TearDown() override { ClassWide::Neutral(); }

    // The camera drawn on top: what the player sees.
    Camera* Seen() {
        Camera* top = nullptr;
        for (Camera* c : w->FindObjectsOfType<Camera>())
            if (c->enabled() && (!top || c->depth >= top->depth)) top = c;
        return top;
    }
    bool InView(const Camera& c, Vector3 p) {
        const Vector3 s = c.WorldToScreenPoint(p);
        return s.z > 0 && s.x > 0 && s.x < static_cast<float>(Screen::width()) && s.y > 0 &&
               s.y < static_cast<float>(Screen::height());
    }
    // Walks the player up the road to the brute until the arrival puts him on his mark.
    bool WalkIn() {
        tolvo->transform().SetPosition({-1.0f, 0.1f, -26.0f});
        w.Step();
        auto* mover = tolvo->GetComponent<CharacterController>();
        for (int i = 0; i < 400; ++i) {
            mover->Move(Vector3{-0.06f, -0.05f, 0.02f});
            w.Step();
            if (FlatDistance(tolvo->transform().position(), mark) < 0.2f) return true;
        }
        return false;
    }
    // The thumb on the stick, pushed forward for `seconds`; how far the player went.
    float Push(float seconds) {
        const Vector3 from = tolvo->transform().position();
        w.Touch(3, TouchPhase::Began, stick);
        w.Step();
        w.Touch(3, TouchPhase::Moved, stick + Vector2(0, 90), Vector2(0, 90));
        w.StepFor(seconds);
        w.Touch(3, TouchPhase::Ended, stick + Vector2(0, 90));
        w.Step();
        return FlatDistance(from, tolvo->transform().position());
    }

    TestWorld w;
    Transform* scene = nullptr;
    SceneObject* tolvo = nullptr;
    SceneObject* brute = nullptr;
    Vector3 mark;
    Vector2 stick;  // the stick's place on the screen
};

TEST_F(ArrivalFramingTest, TheBruteIsFramedThenThePlayerHasHisViewAndControlBack) {
    Camera* game = w.Find("Main Camera")->GetComponent<Camera>();
    ASSERT_EQ(Seen(), game);
    ASSERT_TRUE(WalkIn());
    w.Step();
    // Framed: another camera is seen, with him in it, the HUD is down.
    Camera* framing = Seen();
    ASSERT_NE(framing, nullptr);
    EXPECT_NE(framing, game);
    EXPECT_TRUE(InView(*framing, brute->transform().position() + Vector3{0, 1.2f, 0}));
    EXPECT_LT(Vector3::Distance(framing->transform().position(), brute->transform().position()), 8.0f);
    EXPECT_FALSE(w.Find("HUD")->transform().Find("Todas")->gameObject().activeInHierarchy());
    // The thumb does not walk him meanwhile, and he stays framed as he comes.
    EXPECT_LT(Push(1.0f), 0.05f);
    EXPECT_EQ(Seen(), framing);
    EXPECT_TRUE(InView(*framing, brute->transform().position() + Vector3{0, 1.2f, 0}));

    // About two and a half seconds in all, then the player's camera and control are back.
    w.StepFor(1.6f);
    EXPECT_EQ(Seen(), game);
    EXPECT_TRUE(w.Find("HUD/Todas")->activeInHierarchy());
    EXPECT_FALSE(PlayerController::paraMovimento);
    EXPECT_GT(Push(0.5f), 0.3f) << "the stick does not walk the player after the framing";
}

}  // namespace
