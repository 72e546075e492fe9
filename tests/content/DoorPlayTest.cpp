// The village's hinged doors as a player meets them: the kick-door button on the HUD, the kick
// played by the character's own controller, the leaf's swing, and a villager's push.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enemies/Aldroks.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Navigation.h"
#include "platform/UI.h"
#include "player/VidaJogador.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"
#include "support/VillageTest.h"

namespace {

struct Door {
    const char* path;  // the door's root
    Vector3 outside;   // a spot in its kick volume, off its drawing point
    float shutYaw;     // the leaf's local yaw when shut
    float openYaw;     // and when open
    float facingYaw;   // the player's yaw while kicking it
    const char* kickSound;
};
// House A's wooden door and House B's iron one (which sounds as metal).
const Door kDoors[] = {
    {"CasaA/PortaA", {-8.6f, 0.05f, 6.5f}, 0.0f, -100.0f, -90.0f, "porta_abre"},
    {"CasaB/PortaFerroB", {8.6f, 0.05f, 5.5f}, 180.0f, 80.0f, 90.0f, "porta_quebra"},
};

float Yaw(const Quaternion& q) { return q.eulerAngles().y; }
float YawGap(float a, float b) { return std::abs(Mathf::DeltaAngle(a, b)); }

class DoorPlayTest : public VillageTest {
protected:
    void SetUp() override {
        VillageTest::SetUp();
        anim = player->GetComponent<Animator>();
    }

    // How far the leaf stands from its shut rotation, in degrees.
    float Opening(const Door& d) {
        return YawGap(Yaw(w.Find(std::string(d.path) + "/Folha")->transform().localRotation()), d.shutYaw);
    }
    bool InKickDoor() { return anim->GetCurrentAnimatorStateInfo(0).IsName("KickDoor"); }

    Animator* anim = nullptr;
};

// The button kicks only the door the player stands at: he is drawn to its spot and turned a
// little towards it, the character's controller plays the door kick with the door's own sound,
// and the leaf waits for the blow before it swings open. A second press while it stands open
// starts no second kick.
TEST_F(DoorPlayTest, KickButtonKicksTheDoorThePlayerStandsAt) {
    for (size_t i = 0; i < std::size(kDoors); ++i) {
        const Door& d = kDoors[i];
        const Door& other = kDoors[1 - i];
        SCOPED_TRACE(d.path);
        SetUp();
        const Vector3 spot = w.Find(std::string(d.path) + "/Ponto")->transform().position();
        auto& som = *player->GetComponent<VidaJogador>()->audioSource7;
        // Facing along the wall, a quarter turn off the door.
        const float startYaw = d.facingYaw + 90.0f;
        StandAt({50, 0.05f, -30}, startYaw);
        EXPECT_FALSE(Hud("Todas/BotaoPorta").activeInHierarchy()) << "offered away from every door";
        StandAt(d.outside, startYaw);
        ASSERT_TRUE(Hud("Todas/BotaoPorta").activeInHierarchy()) << "not offered at the door";
        const float startGap = YawGap(Yaw(player->transform().rotation()), d.facingYaw);

        Tap("Todas/BotaoPorta");
        bool kicked = false, sounded = false;
        float sinceTap = 1.0f / 60.0f;  // the frame the finger lifted
        for (; sinceTap < 0.3f; sinceTap += 1.0f / 60.0f) {
            kicked = kicked || InKickDoor();
            EXPECT_LT(Opening(d), 0.5f) << "the leaf moved before the blow, " << sinceTap << " s in";
            for (const auto& v : som.voices()) sounded = sounded || v.clip.name() == d.kickSound;
            w.Step();
        }
        EXPECT_TRUE(kicked) << "the controller never played the door kick";
        EXPECT_FALSE(anim->GetBool("ChuteP"));
        // Drawn onto the spot, but turned only a few degrees in the quarter second of the kick.
        const Vector3 at = player->transform().position();
        EXPECT_LT(Vector2::Distance({at.x, at.z}, {spot.x, spot.z}), 0.1f);
        const float turned = startGap - YawGap(Yaw(player->transform().rotation()), d.facingYaw);
        EXPECT_GT(turned, 0.5f);
        EXPECT_LT(turned, 10.0f);

        for (int f = 0; f < 60; ++f) {
            for (const auto& v : som.voices()) sounded = sounded || v.clip.name() == d.kickSound;
            w.Step();
        }
        EXPECT_TRUE(sounded) << "no " << d.kickSound << " from the kick";
        EXPECT_LT(YawGap(Yaw(w.Find(std::string(d.path) + "/Folha")->transform().localRotation()), d.openYaw), 3.0f)
            << "not open a second after the kick";
        EXPECT_LT(Opening(other), 0.5f) << other.path << " opened too";

        // Again, from another spot in the volume: no second kick, no drawing.
        const Vector3 again = d.outside + Vector3{0, 0, i == 0 ? -0.9f : 0.9f};
        StandAt(again, startYaw);
        ASSERT_TRUE(Hud("Todas/BotaoPorta").activeInHierarchy());
        const Vector3 before = player->transform().position();
        Tap("Todas/BotaoPorta");
        for (int f = 0; f < 20; ++f) {
            EXPECT_FALSE(InKickDoor() || anim->GetBool("ChuteP")) << "kicked an open door";
            w.Step();
        }
        EXPECT_LT(Vector3::Distance(player->transform().position(), before), 0.05f);
    }
}

// A villager stood still and carried by hand: only his door marker matters here.
SceneObject& Puppet(TestWorld& w) {
    SceneObject& grupo = w.Find("Aldroks")->transform().Find("Grupo")->gameObject();  // hidden by SetUp
    grupo.SetActive(true);
    for (Transform* c : grupo.transform().children()) c->gameObject().SetActive(false);
    SceneObject& v = grupo.transform().children().front()->gameObject();
    v.SetActive(true);
    for (Aldroks* a : v.GetComponentsInChildren<Aldroks>()) a->SetEnabled(false);
    for (NavMeshAgent* a : v.GetComponentsInChildren<NavMeshAgent>()) a->SetEnabled(false);
    return v;
}

// House A's door, kicked open, stays open while only the player has gone through; once a
// villager has pushed through too it swings shut, his push giving way in the very frame it
// starts; and a player back in the doorway stops it where it is until he steps clear.
TEST_F(DoorPlayTest, DoorShutsOnlyWhenThePlayerAndAVillagerHaveLeftTheDoorway) {
    const Door& d = kDoors[0];
    SceneObject& villager = Puppet(w);
    // He walks at 3 m/s along the points; `each` hears every frame.
    auto walk = [&](std::initializer_list<Vector3> route, const std::function<void()>& each = {}) {
        for (const Vector3& to : route) {
            Vector3 at = villager.transform().position();
            while (Vector3::Distance(at, to) > 1e-3f) {
                at = Vector3::MoveTowards(at, to, 0.05f);
                villager.transform().SetPosition(at);
                w.Step();
                if (each) each();
            }
        }
    };
    villager.transform().SetPosition({-3, 0, -8});
    StandAt(d.outside, d.facingYaw);
    Tap("Todas/BotaoPorta");
    w.StepFor(1.5f);
    const float open = Opening(d);
    ASSERT_GT(open, 95.0f) << "the kick did not open it";

    // The player alone goes in: it stays open.
    StandAt({-14, 0.05f, 6.5f}, 90, 1.0f);
    EXPECT_GT(Opening(d), open - 1.0f) << "shut behind the player with no villager through";

    // A villager comes to the door and in through the doorway: open while he is in it...
    walk({{-6, 0, 6.2f}, {-9, 0, 6.2f}, {-11.8f, 0, 6.2f}});
    EXPECT_GT(Opening(d), open - 1.0f);
    // ... and shutting once he is past it, until the player steps back into the doorway half-way.
    // Frame by frame from there.
    std::vector<float> angles{Opening(d)};
    size_t back = 0;
    walk({{-14.5f, 0, 4.8f}}, [&] {
        angles.push_back(Opening(d));
        if (back == 0 && angles.back() < 0.5f * open) {
            player->transform().SetPosition({-11.2f, 0.05f, 6.3f});
            back = angles.size();
        }
    });
    size_t first = 1;
    while (first < angles.size() && angles[first] > angles[first - 1] - 0.5f) ++first;
    ASSERT_LT(first + 1, angles.size()) << "it did not start to shut";
    // His push does not hold the leaf back in the first frame of the shutting: that frame closes
    // it by a third or so, as the frames after it do (a push left standing keeps it nearly open).
    const float firstShare = angles[first] / angles[first - 1];
    EXPECT_LT(firstShare, 0.75f) << "the first frame left " << firstShare << " of the opening";
    EXPECT_LT(angles[first + 1], angles[first] * 0.75f);
    // It stops short of the player in the doorway and waits there.
    ASSERT_GT(back, 0u) << "it never shut half-way";
    ASSERT_LT(back + 2, angles.size());
    const float held = angles[back + 2];
    EXPECT_GT(held, 3.0f) << "shut on the player in the doorway";
    w.StepFor(0.5f);
    EXPECT_NEAR(Opening(d), held, 1.0f) << "kept shutting on the player in the doorway";

    // He steps in: it shuts.
    StandAt({-14, 0.05f, 6.5f}, 90, 1.0f);
    EXPECT_LT(Opening(d), 1.0f) << "did not shut once the doorway was clear";
    // The villager walks out at it: it flies open before him, with no kick, and shuts once he
    // is out of the doorway.
    walk({{-11.8f, 0, 6.2f}, {-9, 0, 6.2f}});
    w.StepFor(0.1f);
    EXPECT_GT(Opening(d), 95.0f) << "a villager at the door did not push it open";
    walk({{-6, 0, 6.2f}, {-3, 0, -8}});
    EXPECT_LT(Opening(d), 1.0f);
    // And the player can kick it open again.
    StandAt(d.outside, d.facingYaw);
    Tap("Todas/BotaoPorta");
    w.StepFor(1.5f);
    EXPECT_GT(Opening(d), 95.0f) << "the shut door does not kick open again";
}

}  // namespace
