// The village's interaction zones as the player meets them: what the character's own body stands
// in decides the prompts, and no two zones that offer an action overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/Physics.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "player/Escada.h"
#include "player/PlayerController.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"
#include "support/VillageTest.h"
#include "world/AbrirPortas.h"
#include "world/CaixaDeBalas.h"
#include "world/GlobalEventTrigger.h"
#include "world/PickUp.h"
#include "world/Quebraveis.h"
#include "world/SpawnCaixaBalas.h"

namespace {

class VillageInteractionTest : public VillageTest {
protected:
    void SetUp() override {
        VillageTest::SetUp();
        pc = player->GetComponent<PlayerController>();
    }

    // The player stands at `at` facing `yaw`, and the physics delivers what he is in.
    void StandAt(Vector3 at, float yaw) { VillageTest::StandAt(at, yaw, 0.2f); }
    Bounds Zone(const char* path) {
        SceneObject* o = w.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o->GetComponent<Collider>()->bounds();
    }

    PlayerController* pc = nullptr;
};

constexpr float kRadius = 0.35f;  // the player's mover

// The kick area reaches about 1.7 m ahead of the body's centre and the sound-behind volume about
// 2.6 m behind it: standing where only they reach a zone offers nothing; stepping in does.
TEST_F(VillageInteractionTest, OnlyTheCharactersOwnBodyOpensThePrompts) {
    auto& escada = *player->GetComponent<Escada>();
    SceneObject& interact = pc->interagirButton->gameObject();
    SceneObject& climb = *escada.btnObj;
    struct Case {
        const char* what;
        const char* zone;
        Vector3 outward;  // from the zone's face towards where the player stands
        std::function<bool()> open;
    };
    const Case cases[] = {
        {"window", "CasaA/Janela", {0, 0, 1}, [&] { return pc->colidindo && interact.activeSelf(); }},
        {"ladder", "CasaA/ZonaEscada", {-1, 0, 0}, [&] { return climb.activeSelf(); }},
        {"iron door", "CasaB/ZonaFerro", {-1, 0, 0}, [&] { return pc->portaFerro; }},
        {"herb", "Erva1", {1, 0, 0}, [&] { return pc->itenErva2->activeSelf(); }},
    };
    const Vector3 away{0, 0, -30};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bounds b = Zone(c.zone);
        const Vector3 n = c.outward;
        // The zone's face on that side, at the floor under its centre.
        const Vector3 mid = b.center();
        const float half = 0.5f * (std::abs(n.x) * b.size().x + std::abs(n.z) * b.size().z);
        const Vector3 face = Vector3{mid.x, b.min.y + 0.05f, mid.z} + n * half;
        const float facing = std::atan2(-n.x, -n.z) * 57.29578f;  // towards the zone
        StandAt(face + n * (1.0f + kRadius), facing);
        EXPECT_FALSE(c.open()) << "offered with the body 1 m short, facing it";
        StandAt(away, 0);
        StandAt(face + n * (1.8f + kRadius), facing + 180.0f);
        EXPECT_FALSE(c.open()) << "offered with the back to it 1.8 m away";
        StandAt(away, 0);
        StandAt(face - n * 0.1f, facing);
        EXPECT_TRUE(c.open()) << "not offered with the body in the zone";
        StandAt(away, 0);
        EXPECT_FALSE(c.open()) << "still offered once left";
    }
}

// Boxes that share more than a touching face.
bool Overlap(const Bounds& a, const Bounds& b) {
    constexpr float e = 0.01f;
    return a.min.x < b.max.x - e && b.min.x < a.max.x - e && a.min.y < b.max.y - e && b.min.y < a.max.y - e &&
           a.min.z < b.max.z - e && b.min.z < a.max.z - e;
}

// Every zone that offers the player an action (a prompt or a button), placed items and every
// ammunition spawn point's box and every breakable's drop included, lies clear of every other such zone.
TEST(VillageZonesTest, NoTwoInteractionZonesOverlap) {
    ClassWide::Neutral();
    TestWorld w;
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(1);
    struct Zone {
        std::string name;
        Bounds b;
    };
    std::vector<Zone> zones;
    auto add = [&](Component& c) {
        if (auto* col = c.gameObject().GetComponent<Collider>())
            zones.push_back({c.gameObject().path(), col->bounds()});
    };
    for (Collider* c : w->FindObjectsOfType<Collider>(true)) {
        const std::string& tag = c->gameObject().tag();
        if (tag == "Janelas e Cercas" || tag == "Jumping Down" || tag == "Interagiveis") add(*c);
    }
    for (auto* c : w->FindObjectsOfType<PickUp>(true)) add(*c);
    // Each spawn point's box, as the luckiest draw would place it (both kinds share a volume).
    std::vector<Vector3> spawnPoints;
    for (SpawnCaixaBalas* s : w->FindObjectsOfType<SpawnCaixaBalas>(true)) {
        SceneObject& box = w->Instantiate(s->caixaBalasPrefab, s->transform().position(), s->transform().rotation());
        zones.push_back({"box of " + s->gameObject().path(), box.GetComponent<Collider>()->bounds()});
        spawnPoints.push_back(s->transform().position());
        w->Destroy(box);
    }
    // And every crate's or barrel's drop, where it would lie once broken.
    for (Quebraveis* q : w->FindObjectsOfType<Quebraveis>(true)) {
        if (!q->_trans_Spawn) continue;
        SceneObject& drop =
            w->Instantiate(q->_obj_BalaHandgun, q->_trans_Spawn->position(), q->_trans_Spawn->rotation());
        zones.push_back({"drop of " + q->gameObject().path(), drop.GetComponent<Collider>()->bounds()});
        w->Destroy(drop);
    }
    for (auto* c : w->FindObjectsOfType<CaixaDeBalas>(true)) {
        const Vector3 at = c->transform().position();
        const bool spawned = std::any_of(spawnPoints.begin(), spawnPoints.end(),
                                         [&](Vector3 p) { return (p - at).magnitude() < 0.01f; });
        if (!spawned) add(*c);
    }
    for (auto* c : w->FindObjectsOfType<AbrirPortas>(true)) add(*c);
    for (auto* c : w->FindObjectsOfType<GlobalEventTrigger>(true))
        if (c->_interactable) add(*c);
    ASSERT_GE(zones.size(), 10u);

    std::string overlaps;
    for (size_t i = 0; i < zones.size(); ++i)
        for (size_t j = i + 1; j < zones.size(); ++j)
            if (Overlap(zones[i].b, zones[j].b)) overlaps += zones[i].name + " / " + zones[j].name + "\n";
    EXPECT_TRUE(overlaps.empty()) << overlaps;
}

}  // namespace
