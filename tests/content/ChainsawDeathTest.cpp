// The chainsaw brute of the village once dead: his body stays where it fell, with no exhaust
// smoke and no attack, however close the player comes.
#include <gtest/gtest.h>

#include "enemies/AldrokMotoserra.h"
#include "platform/Animator.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

float FlatDistance(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

TEST(ChainsawDeathTest, ADeadBruteNeitherSmokesNorTurnsToAttack) {
    ClassWide::Neutral();
    TestWorld w;
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    if (SceneObject* o = w.Find("Aldroks/Grupo")) o->SetActive(false);
    // The first wave opens the chainsaw scene; the player walks in from the road.
    Transform* cena = w.Find("Aldroks")->transform().Find("CenaMotosserra");
    cena->gameObject().SetActive(true);
    w.Step();
    SceneObject& tolvo = *w.Find("Tolvo");
    SceneObject& brute = cena->Find("Motosserra")->gameObject();
    auto& motoserra = *brute.GetComponent<AldrokMotoserra>();
    auto& anim = *brute.GetComponent<Animator>();
    const Vector3 mark = cena->Find("MarcaJogador")->position();
    tolvo.transform().SetPosition({-1.0f, 0.1f, -26.0f});
    w.Step();
    auto* mover = tolvo.GetComponent<CharacterController>();
    for (int i = 0; i < 400 && FlatDistance(tolvo.transform().position(), mark) >= 0.2f; ++i) {
        mover->Move({-0.06f, -0.05f, 0.02f});
        w.Step();
    }
    // He comes with his chainsaw smoking.
    for (int i = 0; i < 60 * 3 && !motoserra.perseguirPlayer; ++i) w.Step();
    ASSERT_TRUE(motoserra.perseguirPlayer);
    w.Step();
    ASSERT_TRUE(motoserra.fumacaMotoserra->activeSelf());

    motoserra.vidaAldrok = 0;  // struck down
    w.StepFor(0.5f);
    EXPECT_TRUE(anim.GetBool("Morrer"));
    EXPECT_FALSE(motoserra.fumacaMotoserra->activeSelf()) << "a dead brute smokes";

    // The player steps up to the body, off to its side: it does not turn to him nor attack.
    const Vector3 body = brute.transform().position();
    const Quaternion facing = brute.transform().rotation();
    tolvo.transform().SetPosition(body + brute.transform().right() * 0.6f + Vector3(0, 0.1f, 0));
    for (int i = 0; i < 60; ++i) {
        w.Step();
        ASSERT_LE(FlatDistance(tolvo.transform().position(), brute.transform().position()), 0.9f);
        EXPECT_FALSE(motoserra.fumacaMotoserra->activeSelf());
        EXPECT_FALSE(anim.GetBool("Ataque"));
        if (anim.GetBool("Ataque") || motoserra.fumacaMotoserra->activeSelf()) break;
    }
    EXPECT_LT(Vector3::Angle(facing * Vector3(0, 0, 1), brute.transform().forward()), 0.5f) << "the body turned";
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
    ClassWide::Neutral();
}

}  // namespace
