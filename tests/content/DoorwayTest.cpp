// The village's doorways let the player's mover walk out of a house: it stands on the house's
// floor and lifts by its step offset as it walks, and a lintel lower than that holds it fast
// in the doorway (it held the scripted player in House B).
#include <gtest/gtest.h>

#include "platform/Physics.h"
#include "support/TestWorld.h"

namespace {

struct Doorway {
    const char* leaf;  // the door's leaf, swung open for the walk
    float openYaw;     // its local yaw when open
    Vector3 inside;    // where the walk starts, on the house's floor
    Vector3 out;       // the way out, one step at a time
    float pastX;       // the walk is out once beyond this x
};

TEST(DoorwayTest, ThePlayerWalksOutOfEachHouse) {
    for (const Doorway& d : {Doorway{"CasaA/PortaA/Folha", -100.0f, {-11.2f, 0.1f, 6.0f}, {0.05f, 0, 0}, -8.9f},
                             Doorway{"CasaB/PortaFerroB/Folha", 80.0f, {11.2f, 0.1f, 6.0f}, {-0.05f, 0, 0}, 8.9f}}) {
        SCOPED_TRACE(d.leaf);
        TestWorld w;
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        SceneObject* leaf = w.Find(d.leaf);
        SceneObject* tolvo = w.Find("Tolvo");
        ASSERT_TRUE(leaf && tolvo);
        leaf->transform().SetLocalRotation(Quaternion::Euler(0, d.openYaw, 0));
        tolvo->transform().SetPosition(d.inside);
        w.Step();
        auto* mover = tolvo->GetComponent<CharacterController>();
        for (int i = 0; i < 80; ++i) mover->Move(d.out + Vector3{0, -0.05f, 0});
        const float x = tolvo->transform().position().x;
        EXPECT_TRUE(d.out.x > 0 ? x > d.pastX : x < d.pastX) << "held at x = " << x;
    }
}

}  // namespace
