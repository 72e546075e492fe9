#include <gtest/gtest.h>

#include "PhysicsScene.h"
#include "combat/Projetil.h"

namespace {

// Trigger call-backs of one side, in order.
std::vector<std::string> TriggerEvents(const std::string& side) {
    std::vector<std::string> out;
    for (auto& e : ContactLog::Events())
        if (e.rfind(side + ".enter", 0) == 0 || e.rfind(side + ".stay", 0) == 0 || e.rfind(side + ".exit", 0) == 0)
            out.push_back(e);
    return out;
}

class ContactTest : public ::testing::Test {
protected:
    void SetUp() override { ContactLog::Events().clear(); }

    // A zone 2 wide at x = 0 and a player walking along +x at 3 units per second under
    // the constant gravity move, as the player controller does.
    void BuildWalk() {
        MakeFloor(w);
        SceneObject& zone = MakeBox(w, "zone", {0, 1, 0}, {2, 2, 2}, true, "BalaPistola");
        w.Add<ContactLog>(zone).label = "zone";
        mover = &MakeMover(w, "player", {-4, 0.02f, 0});
        w.Add<ContactLog>(mover->gameObject()).label = "player";
    }
    void Walk(float seconds, Vector3 velocity = {3, 0, 0}) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
            w.Step();
            mover->Move((velocity + Physics::gravity()) * Time::deltaTime());
        }
    }

    TestWorld w;
    CharacterController* mover = nullptr;
};

TEST_F(ContactTest, MoverWalkingThroughAZoneEntersStaysAndExits) {
    BuildWalk();
    Walk(0.5f);
    EXPECT_EQ(CountEvents("zone."), 0);
    Walk(3.0f);
    // Both sides hear the pair; enter first, then stays each fixed step, then one exit.
    for (const std::string side : {"player", "zone"}) {
        auto evs = TriggerEvents(side);
        ASSERT_GE(evs.size(), 3u) << side;
        const std::string other = side == "player" ? "zone" : "player";
        EXPECT_EQ(evs.front(), side + ".enter:" + other);
        EXPECT_EQ(evs.back(), side + ".exit:" + other);
        EXPECT_EQ(CountEvents(side + ".enter"), 1);
        EXPECT_EQ(CountEvents(side + ".exit"), 1);
        // About (2 + 2 * 0.5) / 3 seconds inside at 50 steps a second.
        EXPECT_NEAR(CountEvents(side + ".stay"), 50, 6);
    }
    EXPECT_GT(mover->transform().position().x, 3.0f);
}

TEST_F(ContactTest, WhollyInsideABigZoneStaysInside) {
    MakeFloor(w);
    SceneObject& zone = MakeBox(w, "zone", {0, 3, 0}, {20, 6, 20}, true);
    w.Add<ContactLog>(zone).label = "zone";
    mover = &MakeMover(w, "player", {-4, 0.02f, 0});
    SceneObject& ball = MakeSphere(w, "ball", {3, 3, 3}, 0.5f, true);
    w.Add<Rigidbody>(ball).useGravity = false;
    Walk(2.0f);
    EXPECT_EQ(CountEvents("zone.enter"), 2);
    EXPECT_EQ(CountEvents("zone.exit"), 0);
    EXPECT_NEAR(CountEvents("zone.stay:player"), 99, 2);
    EXPECT_NEAR(CountEvents("zone.stay:ball"), 99, 2);
}

TEST_F(ContactTest, DisablingTheMoverInsideSendsNoExitAndEnablingItEntersAgain) {
    BuildWalk();
    Walk(1.4f);  // feet at about 0.2: inside
    ASSERT_EQ(CountEvents("zone.enter"), 1);
    mover->SetEnabled(false);
    Walk(0.5f, {});
    EXPECT_EQ(CountEvents("zone.exit"), 0);
    EXPECT_EQ(CountEvents("player.exit"), 0);
    const int staysBefore = CountEvents("zone.stay");
    Walk(0.2f, {});
    EXPECT_EQ(CountEvents("zone.stay"), staysBefore);
    // Still in reach when the dialog closes: the pair enters again.
    mover->SetEnabled(true);
    Walk(0.1f, {});
    EXPECT_EQ(CountEvents("zone.enter"), 2);
    EXPECT_EQ(CountEvents("player.enter"), 2);
    EXPECT_EQ(CountEvents("zone.exit"), 0);
}

TEST_F(ContactTest, GoingAwayInsideAZoneSendsNoExit) {
    struct Case {
        const char* what;
        void (*leave)(TestWorld&, SceneObject& player);
    };
    const Case cases[] = {
        {"deactivated", [](TestWorld&, SceneObject& p) { p.SetActive(false); }},
        {"destroyed", [](TestWorld& w, SceneObject& p) { w->Destroy(p); }},
        {"teleported while off",
         [](TestWorld&, SceneObject& p) {
             auto* cc = p.GetComponent<CharacterController>();
             cc->SetEnabled(false);
             p.transform().SetPosition({20, 0.02f, 0});
             cc->SetEnabled(true);
         }},
    };
    for (const Case& c : cases) {
        ContactLog::Events().clear();
        TestWorld world;
        MakeFloor(world);
        SceneObject& zone = MakeBox(world, "zone", {0, 1, 0}, {2, 2, 2}, true);
        world.Add<ContactLog>(zone).label = "zone";
        CharacterController& cc = MakeMover(world, "player", {0, 0.02f, 0});
        world.StepFrames(3);
        ASSERT_EQ(CountEvents("zone.enter"), 1) << c.what;
        c.leave(world, cc.gameObject());
        world.StepFrames(10);
        EXPECT_EQ(CountEvents("zone.exit"), 0) << c.what;
    }
}

TEST_F(ContactTest, CallbacksReachDisabledBehavioursButNotInactiveObjects) {
    MakeFloor(w);
    SceneObject& zone = MakeBox(w, "zone", {0, 1, 0}, {2, 2, 2}, true);
    auto& log = w.Add<ContactLog>(zone);
    log.label = "zone";
    log.SetEnabled(false);
    SceneObject& other = MakeBox(w, "other-zone", {0, 1, 0}, {2, 2, 2}, true);
    w.Add<ContactLog>(other).label = "other";
    other.SetActive(false);
    MakeMover(w, "player", {0, 0.02f, 0});
    w.StepFrames(3);
    EXPECT_EQ(CountEvents("zone.enter"), 1);
    EXPECT_EQ(CountEvents("other."), 0);
}

TEST_F(ContactTest, PairsReportOnlyWhenOneSideHasABodyOrAMover) {
    MakeFloor(w);
    SceneObject& zone = MakeBox(w, "zone", {0, 1, 0}, {4, 2, 4}, true);
    w.Add<ContactLog>(zone).label = "zone";
    MakeBox(w, "static-crate", {0, 0.5f, 0}, {1, 1, 1});
    MakeBox(w, "static-zone", {1, 1, 0.5f}, {1, 1, 1}, true);

    // A body whose collider sits on a child: the child belongs to the body, and both the
    // child's and the body's behaviours hear the pair.
    SceneObject& grenade = w.Create("grenade", {1, 1, 1});
    auto& rb = w.Add<Rigidbody>(grenade);
    rb.useGravity = false;
    w.Add<ContactLog>(grenade).label = "grenade";
    SceneObject& volume = MakeSphere(w, "effect", {1, 1, 1}, 0.3f, true);
    volume.transform().SetParent(&grenade.transform());
    w.Add<ContactLog>(volume).label = "effect";
    w.StepFrames(3);

    EXPECT_EQ(CountEvents("zone.enter:static"), 0);
    EXPECT_EQ(CountEvents("zone.enter:effect"), 1);
    EXPECT_EQ(CountEvents("effect.enter:zone"), 1);
    EXPECT_EQ(CountEvents("grenade.enter:zone"), 1);
    // Two triggers report to each other when one has a body.
    EXPECT_EQ(CountEvents("effect.enter:static-zone"), 1);
    EXPECT_EQ(CountEvents("static-zone"), 0);  // it has no behaviour to hear it
    EXPECT_EQ(EventsLike("zone.enter").size(), 1u) << testing::PrintToString(ContactLog::Events());
    EXPECT_EQ(volume.GetComponent<SphereCollider>()->attachedRigidbody(), &rb);
}

TEST_F(ContactTest, FallingProjectileHitsTheFloor) {
    MakeFloor(w, "Floor");
    w.Add<ContactLog>(*w.Find("floor-Floor")).label = "floor";
    SceneObject& shot = MakeSphere(w, "shot", {0, 3, 0}, 0.2f);
    shot.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
    auto& rb = w.Add<Rigidbody>(shot);
    auto& p = w.Add<Projetil>(shot);
    p.velocidade = 4.0f;
    w.Add<ContactLog>(shot).label = "shot";
    EXPECT_EQ(p.rigidbody.get(), &rb);

    w.Step();
    EXPECT_NEAR(rb.velocity().x, 4.0f, 1e-3f);
    EXPECT_NEAR(rb.velocity().z, 0.0f, 1e-3f);
    w.StepFor(0.5f);
    EXPECT_TRUE(ContactLog::Events().empty());
    EXPECT_LT(shot.transform().position().y, 3.0f);
    w.StepFor(1.0f);
    EXPECT_EQ(CountEvents("shot.collide:floor-Floor"), 1);
    EXPECT_EQ(CountEvents("floor.collide:shot"), 1);
    auto* log = shot.GetComponent<ContactLog>();
    ASSERT_EQ(log->collisions.size(), 1u);
    const Collision& c = log->collisions[0];
    EXPECT_EQ(c.gameObject->tag(), "Floor");
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_GT(c.contacts[0].normal.y, 0.9f);  // from the floor towards the shot
    EXPECT_LT(c.relativeVelocity.y, -4.0f);   // the fall it came in with, not what the solver left
    // It came down on the floor and flew on along it.
    EXPECT_NEAR(shot.transform().position().y, 0.2f, 0.05f);
    EXPECT_GT(shot.transform().position().x, 3.0f);
}

TEST_F(ContactTest, KinematicPlatformMovedByItsTransformCarriesABoxOnIt) {
    SceneObject& lift = MakeBox(w, "lift", {0, 0, 0}, {4, 0.5f, 4});
    auto& rb = w.Add<Rigidbody>(lift);
    rb.isKinematic = true;
    SceneObject& box = MakeBox(w, "box", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    w.Add<Rigidbody>(box);
    w.StepFor(0.5f);
    for (int i = 0; i < 60; ++i) {
        lift.transform().SetPosition(lift.transform().position() + Vector3{0, 1, 0} / 60.0f);
        w.Step();
    }
    EXPECT_NEAR(rb.velocity().y, 1.0f, 0.2f);
    EXPECT_NEAR(box.transform().position().y, lift.transform().position().y + 0.5f, 0.05f);
}

TEST_F(ContactTest, BodyWithoutGravityKeepsItsVelocity) {
    SceneObject& o = MakeSphere(w, "drone", {0, 5, 0}, 0.2f);
    auto& rb = w.Add<Rigidbody>(o);
    rb.useGravity = false;
    rb.SetVelocity({0, 0, 2});
    w.StepFor(1.0f);
    EXPECT_NEAR(o.transform().position().y, 5.0f, 1e-3f);
    EXPECT_NEAR(o.transform().position().z, 2.0f, 0.05f);
    // Gravity from the world setting.
    rb.useGravity = true;
    Physics::SetGravity({0, -1, 0});
    w.StepFor(1.0f);
    EXPECT_NEAR(rb.velocity().y, -1.0f, 0.05f);
}

TEST_F(ContactTest, ColliderParentedUnderABodyMovesWithItAndBelongsToIt) {
    SceneObject& zone = MakeBox(w, "zone", {10, 0, 0}, {2, 2, 2}, true);
    w.Add<ContactLog>(zone).label = "zone";
    SceneObject& cart = w.Create("cart", {0, 0, 0});
    auto& rb = w.Add<Rigidbody>(cart);
    rb.isKinematic = true;
    w.Add<ContactLog>(cart).label = "cart";
    SceneObject& crate = MakeBox(w, "crate", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    w.StepFrames(2);
    crate.transform().SetParent(&cart.transform());
    EXPECT_EQ(crate.GetComponent<BoxCollider>()->attachedRigidbody(), &rb);
    // The kinematic body carries its new part into the zone, and the pair reports to the body.
    cart.transform().SetPosition({10, 0, 0});
    w.StepFrames(2);
    EXPECT_EQ(CountEvents("zone.enter:crate"), 1);
    EXPECT_EQ(CountEvents("cart.enter:zone"), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.gameObject().name(), "zone");
    ASSERT_TRUE(Physics::Raycast({10, 0, -5}, {0, 0, 1}, hit, 10.0f, ~0));
    // Taken off the body, it is a static collider again: no body, no more reports.
    crate.transform().SetParent(nullptr);
    w.StepFrames(3);
    EXPECT_EQ(crate.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(CountEvents("zone.exit"), 1);  // the pair ended: the static crate no longer counts
}

TEST_F(ContactTest, RestingBodyStaysInsideAndMoverWithoutCollisionsLetsBodiesThrough) {
    MakeFloor(w);
    SceneObject& zone = MakeBox(w, "zone", {0, 0.5f, 0}, {3, 1, 3}, true);
    w.Add<ContactLog>(zone).label = "zone";
    SceneObject& ball = MakeSphere(w, "ball", {0, 0.3f, 0}, 0.25f);
    w.Add<Rigidbody>(ball);
    w.StepFor(3.0f);
    // Lying still for seconds, it is still reported each step and never leaves.
    EXPECT_EQ(CountEvents("zone.enter:ball"), 1);
    EXPECT_EQ(CountEvents("zone.exit"), 0);
    const int stays = CountEvents("zone.stay:ball");
    w.StepFor(0.2f);
    EXPECT_NEAR(CountEvents("zone.stay:ball") - stays, 10, 1);
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.03f);

    // A falling body lands on a mover, or falls through one that does not detect collisions.
    for (bool detect : {true, false}) {
        TestWorld world;
        MakeFloor(world);
        CharacterController& cc = MakeMover(world, "player", {0, 0.02f, 0});
        cc.detectCollisions = detect;
        SceneObject& box = MakeBox(world, "box", {0, 3, 0}, {0.4f, 0.4f, 0.4f});
        world.Add<Rigidbody>(box);
        world.StepFor(0.7f);
        if (detect)
            EXPECT_GT(box.transform().position().y, 1.9f);
        else
            EXPECT_LT(box.transform().position().y, 1.5f);
    }
}

}  // namespace

// A body or mover switched on takes the colliders below it (the knife's volume has its own
// kinematic body switched with it); switched off, they are static again and stop reporting.
TEST(OwnerSwitchTest, ABodyOrMoverSwitchedOnTakesTheCollidersBelowIt) {
    for (const bool mover : {false, true}) {
        SCOPED_TRACE(mover ? "mover" : "body");
        ContactLog::Events().clear();
        TestWorld w;
        SceneObject& zone = MakeBox(w, "zone", {0, 1, 0}, {2, 2, 2}, true);
        w.Add<ContactLog>(zone).label = "zone";
        SceneObject& holder = w.Create("holder", {5, 0, 0});
        w.Add<ContactLog>(holder).label = "holder";
        SceneObject& blade = MakeBox(w, "blade", {0, 1, 0}, {0.2f, 0.2f, 0.6f}, true);
        blade.transform().SetParent(&holder.transform());
        Component* owner = nullptr;
        if (mover) {
            auto& cc = w.Add<CharacterController>(holder);
            cc.center = {0, 1, 0};
            owner = &cc;
        } else {
            auto& rb = w.Add<Rigidbody>(holder);
            rb.isKinematic = true;
            rb.useGravity = false;
            owner = &rb;
        }
        auto setOn = [&](bool on) {
            if (auto* b = dynamic_cast<Rigidbody*>(owner)) b->SetEnabled(on);
            if (auto* c = dynamic_cast<CharacterController*>(owner)) c->SetEnabled(on);
        };
        setOn(false);
        w.StepFrames(3);
        EXPECT_EQ(CountEvents("zone."), 0);
        setOn(true);
        w.StepFrames(3);
        EXPECT_EQ(CountEvents("zone.enter:blade"), 1);
        EXPECT_EQ(CountEvents("holder.enter:zone"), 1);
        setOn(false);
        w.StepFrames(2);
        const int stays = CountEvents("zone.stay");
        w.StepFrames(3);
        EXPECT_EQ(CountEvents("zone.stay"), stays);
        setOn(true);
        w.StepFrames(3);
        EXPECT_EQ(CountEvents("zone.enter:blade"), 2);
    }
}

// Contacts skip objects whose behaviours override none of the call-backs; a call-back
// overridden in a base class of the behaviour, or only on the body's object, still counts.
class StayCounter : public Behaviour {
public:
    int stays = 0;
    void OnTriggerStay(Collider&) override { ++stays; }
};
class DerivedStayCounter final : public StayCounter {};
class Deaf final : public Behaviour {};
REGISTER_COMPONENT(DerivedStayCounter);
REGISTER_COMPONENT(Deaf);

TEST(ContactListenerTest, OverridesInABaseClassOrOnTheBodysObjectAreHeard) {
    TestWorld w;
    SceneObject& deafZone = MakeBox(w, "deaf-zone", {0, 0, 0}, {2, 2, 2}, true);
    w.Add<Deaf>(deafZone);
    SceneObject& zone = MakeBox(w, "zone", {0, 0, 0}, {2, 2, 2}, true);
    auto& zoneCounter = w.Add<DerivedStayCounter>(zone);
    SceneObject& cart = w.Create("cart", {0, 0, 0});
    auto& rb = w.Add<Rigidbody>(cart);
    rb.isKinematic = true;
    rb.useGravity = false;
    auto& cartCounter = w.Add<DerivedStayCounter>(cart);
    SceneObject& part = MakeBox(w, "part", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
    w.Add<Deaf>(part);
    part.transform().SetParent(&cart.transform());
    w.StepFor(0.2f);
    EXPECT_GE(zoneCounter.stays, 8);
    // The cart hears both zones, the deaf one too: only its own object listens to that pair.
    EXPECT_EQ(cartCounter.stays, 2 * zoneCounter.stays);
}
