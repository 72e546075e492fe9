/*
 * Turns a laser sight towards a wall, a tagged enemy and open sky, and checks the beam's end, the
 * dot and the measured distance. The sight stands at (0, 1, 0); the wall's near face is at z = 4
 * and the enemy's at z = -2.5. The distance is a class-wide value, so it is reset around each
 * test.
 */
#include <gtest/gtest.h>

#include "CombatTestSupport.h"
#include "combat/Laser.h"
#include "platform/Rendering.h"

namespace {

class LaserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetClassWide();
        w.AddObjects(R"({"objects": [
          {"name": "Ponto"},
          {"name": "Parede", "position": [0, 1, 4.5], "components": [{"type": "BoxCollider", "size": [1, 2, 1]}]},
          {"name": "Aldrok", "tag": "inimigo", "position": [0, 1, -3], "components": [{"type": "BoxCollider", "size": [1, 2, 1]}]},
          {"name": "Mira", "position": [0, 1, 0], "components": [
            {"type": "LineRenderer"},
            {"type": "Laser", "lineRenderer": {"ref": "Mira"}, "pontoLaser": {"ref": "Ponto"}}]}]})");
        mira = w.Find("Mira");
        laser = mira->GetComponent<Laser>();
        linha = mira->GetComponent<LineRenderer>();
        ponto = w.Find("Ponto");
    }
    void TearDown() override { ResetClassWide(); }

    static void Perto(Vector3 a, Vector3 b) {
        EXPECT_LT(Vector3::Distance(a, b), 1e-3f) << a.x << "," << a.y << "," << a.z;
    }

    TestWorld w{CombatContent()};
    SceneObject* mira = nullptr;
    Laser* laser = nullptr;
    LineRenderer* linha = nullptr;
    SceneObject* ponto = nullptr;
};

TEST_F(LaserTest, MeasuresToTheFirstSurfaceAndShowsTheDotOnlyOnEnemies) {
    w.Step();
    // The beam ends on the surface, but the distance and the dot stop 0.03 short of it: 4 - 0.03 =
    // 3.97, and 2.5 - 0.03 = 2.47 for the enemy.
    EXPECT_NEAR(Laser::distancia, 3.97f, 1e-3f);
    Perto(linha->GetPosition(0), {0, 1, 0});
    Perto(linha->GetPosition(1), {0, 1, 4});
    Perto(ponto->transform().position(), {0, 1, 3.97f});
    EXPECT_FALSE(laser->colidiuInimigo);
    EXPECT_FALSE(ponto->activeSelf());

    mira->transform().SetForward({0, 0, -1});
    w.Step();
    EXPECT_NEAR(Laser::distancia, 2.47f, 1e-3f);
    EXPECT_TRUE(laser->colidiuInimigo);
    EXPECT_TRUE(ponto->activeSelf());
    Perto(ponto->transform().position(), {0, 1, -2.47f});
}

// The first step on the enemy is needed: a miss moves the beam and the dot to full reach, 100
// units, but leaves the distance, the enemy flag and the dot's visibility from the last hit.
TEST_F(LaserTest, OpenSkyDrawsTheFullBeamButKeepsTheLastDistance) {
    mira->transform().SetForward({0, 0, -1});
    w.Step();  // on the enemy
    mira->transform().SetForward({1, 0, 0});
    w.Step();
    Perto(linha->GetPosition(1), {100, 1, 0});
    Perto(ponto->transform().position(), {100, 1, 0});
    EXPECT_NEAR(Laser::distancia, 2.47f, 1e-3f);
    EXPECT_TRUE(laser->colidiuInimigo);
    EXPECT_TRUE(ponto->activeSelf());
}

// Both sights look along +z from the same point. The wall is 4 units away, so the second one, with
// a reach of 2, misses it and ends its beam at z = 2.
TEST_F(LaserTest, DistanceIsSharedByEveryLaserSight) {
    w.Step();
    w.AddObjects(R"({"objects": [
      {"name": "Ponto2"},
      {"name": "Outra", "position": [0, 1, 0], "components": [
        {"type": "LineRenderer"}, {"type": "Laser", "DistanciaDoLaser": 2, "lineRenderer": {"ref": "Outra"}, "pontoLaser": {"ref": "Ponto2"}}]}]})");
    w.Step();  // the second sight sees nothing within 2 units and leaves the shared value alone
    EXPECT_NEAR(Laser::distancia, 3.97f, 1e-3f);
    Perto(w.Find("Outra")->GetComponent<LineRenderer>()->GetPosition(1), {0, 1, 2});
}

}  // namespace
