// The people of the shipped village as its animators pose them: nobody stands in the rest
// pose the rig is built in, and each one wears its own look.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/animation/RigBuilder.h"
#include "platform/Animator.h"
#include "platform/Rendering.h"
#include "platform/Rig.h"
#include "support/TestWorld.h"

namespace {

// How far a figure is from its rest pose: the largest turn of a limb joint (degrees).
float TurnFromRest(Transform& root) {
    float most = 0;
    for (const char* j :
         {"ArmL", "ArmR", "ForearmL", "ForearmR", "LegL", "LegR", "ShinL", "ShinR", "Spine", "Chest", "Head"}) {
        Transform* t = nullptr;
        std::vector<Transform*> open{&root};
        while (!open.empty() && !t) {
            Transform* c = open.back();
            open.pop_back();
            if (c->gameObject().name() == j) t = c;
            for (Transform* k : c->children()) open.push_back(k);
        }
        if (t) most = std::max(most, Quaternion::Angle(t->localRotation(), Quaternion::identity()));
    }
    return most;
}

TEST(VillagePosesTest, NoVillagerStandsInTheRestPoseAfterTheFirstSecond) {
    TestWorld w;
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    w.StepFor(1.0f);
    int seen = 0;
    for (Rig* rig : w->FindObjectsOfType<Rig>()) {
        if (rig->kind != "humanoid" || !rig->gameObject().activeInHierarchy()) continue;
        if (rig->look != "villager" && rig->look != "brute") continue;
        ++seen;
        EXPECT_GT(TurnFromRest(rig->transform()), 8.0f) << rig->gameObject().path() << " stands as built";
    }
    EXPECT_GE(seen, 5);
}

// Waiting in a group, a villager stands on guard with its arms forward, never spread out
// wide as if in a T.
TEST(VillagePosesTest, AVillagerWaitingOnGuardKeepsItsArmsInFront) {
    TestWorld w;
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    SceneObject* v = w.Find("Aldroks/Grupo/Aldrok0");
    ASSERT_NE(v, nullptr);
    Animator* a = v->GetComponent<Animator>();
    a->SetBool("Parar", true);
    w.StepFor(1.0f);
    ASSERT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Pausa"));
    for (const char* arm : {"ArmL", "ArmR"}) {
        Transform* t = v->transform().Find(std::string("Modelo/Hips/Spine/Chest/") + arm);
        ASSERT_NE(t, nullptr);
        const Vector3 along = t->rotation() * Vector3::down();
        EXPECT_LT(std::fabs(Vector3::Dot(along, v->transform().right())), 0.5f) << arm << " spread out sideways";
        EXPECT_GT(Vector3::Dot(along, v->transform().forward()), 0.3f) << arm << " not held forward";
    }
}

// A villager that dies falls and ends lying on the ground, not standing or floating.
TEST(VillagePosesTest, ADyingVillagerEndsLyingOnTheGround) {
    TestWorld w;
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    SceneObject* v = w.Find("Aldroks/Grupo/Aldrok1");
    ASSERT_NE(v, nullptr);
    v->GetComponent<Animator>()->SetBool("Morrer", true);
    w.StepFor(2.5f);
    const float ground = v->transform().position().y;
    for (const char* joint : {"Modelo/Hips", "Modelo/Hips/Spine/Chest", "Modelo/Hips/Spine/Chest/Neck/Head"}) {
        Transform* t = v->transform().Find(joint);
        ASSERT_NE(t, nullptr) << joint;
        EXPECT_LT(t->position().y - ground, 0.35f) << joint << " is still up";
        EXPECT_GT(t->position().y - ground, -0.1f) << joint << " sank into the ground";
    }
}

// Each villager's look follows from its seed alone (here its place in the village): the same
// person every time the village loads, and people of several kinds in it.
TEST(VillagePosesTest, EachVillagerWearsTheLookItsSeedGivesEveryTimeTheVillageLoads) {
    auto looks = [] {
        TestWorld w;
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        // The waves as the kill count calls them in.
        for (const char* wave : {"Onda1", "Onda2"})
            if (Transform* t = w.Find("Aldroks")->transform().Find(wave)) t->gameObject().SetActive(true);
        w.StepFrames(1);
        std::map<std::string, std::pair<std::string, std::vector<Color>>> out;
        for (Rig* rig : w->FindObjectsOfType<Rig>()) {
            if (rig->look != "villager") continue;
            Transform* body = rig->transform().Find("Figura");
            EXPECT_NE(body, nullptr);
            if (!body) continue;
            auto* smr = body->gameObject().GetComponent<SkinnedMeshRenderer>();
            EXPECT_TRUE(smr && smr->skinned()) << rig->gameObject().path();
            if (!smr) continue;
            out[rig->gameObject().path()] = {smr->customMesh()->name, smr->regionColors};
        }
        return out;
    };
    const auto first = looks(), second = looks();
    EXPECT_GE(first.size(), 15u);
    EXPECT_EQ(first.size(), second.size());
    std::set<std::string> shapes;
    std::set<std::vector<float>> clothes;
    for (const auto& [path, look] : first) {
        ASSERT_TRUE(second.count(path));
        EXPECT_EQ(second.at(path).first, look.first) << path;
        ASSERT_EQ(second.at(path).second.size(), look.second.size());
        for (size_t k = 0; k < look.second.size(); ++k) EXPECT_EQ(second.at(path).second[k], look.second[k]) << path;
        shapes.insert(look.first);
        clothes.insert({look.second[1].r, look.second[1].g, look.second[1].b, look.second[0].r});
    }
    EXPECT_GE(shapes.size(), 5u) << "too few kinds of people in the village";
    EXPECT_GE(clothes.size(), 8u) << "too many people dressed alike";
}

}  // namespace
