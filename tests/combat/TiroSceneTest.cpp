#include <gtest/gtest.h>

#include "CombatTestSupport.h"
#include "combat/Laser.h"
#include "combat/TiroSystem.h"
#include "player/PlayerRig.h"
#include "world/Quebraveis.h"

namespace {

// Two crates in a line before the player: the near one within the laser's reach, the far one
// behind it, out of reach while the near one stands.
constexpr const char* kCaixas = R"({"objects": [
  {"name": "Ponto", "active": false},
  {"name": "Caixa1", "tag": "Quebraveis", "position": [0, 1, 3], "components": [
    {"type": "BoxCollider", "size": [0.8, 0.8, 0.8]},
    {"type": "Quebraveis", "_obj_Destruir": {"ref": "Caixa1/Intacta"}, "_obj_Quebrado": {"ref": "Caixa1/Quebrada"},
     "_trans_Spawn": {"ref": "Caixa1/Spawn"}, "_bool_Caixa": true, "_bool_BalasHandgun": true,
     "_obj_BalaHandgun": {"template": "caixa_balas"}}],
   "children": [{"name": "Intacta"}, {"name": "Quebrada", "active": false}, {"name": "Spawn", "position": [1.5, -0.8, 0]}]},
  {"name": "Caixa2", "tag": "Quebraveis", "position": [0, 1, 5], "components": [
    {"type": "BoxCollider", "size": [0.8, 0.8, 0.8]},
    {"type": "Quebraveis", "_obj_Destruir": {"ref": "Caixa2/Intacta"}, "_obj_Quebrado": {"ref": "Caixa2/Quebrada"},
     "_trans_Spawn": {"ref": "Caixa2/Spawn"}, "_bool_Caixa": true, "_bool_BalasHandgun": true,
     "_obj_BalaHandgun": {"template": "caixa_balas"}}],
   "children": [{"name": "Intacta"}, {"name": "Quebrada", "active": false}, {"name": "Spawn", "position": [1.5, -0.8, 0]}]}]})";

TEST(TiroSceneTest, AimFireTheHandgunAtACrateWithinTheLaserAndItBreaks) {
    ResetClassWide();
    TestWorld w{CombatContent()};
    PlayerRig rig(w);
    rig.handgun->balasNoPente = 10;
    w.AddObjects(kCaixas);

    // The muzzle and the laser ride in the character's capsule, which neither ray sees.
    World& world = w.world();
    SceneObject& cano = world.CreateObject("Cano", &rig.body->transform());
    cano.transform().SetLocalPosition({0, 1, 0.1f});
    SceneObject& mira = world.CreateObject("Laser", &rig.body->transform());
    mira.transform().SetLocalPosition({0.05f, 1, 0.1f});
    auto& linha = w.Add<LineRenderer>(mira);
    auto& laser = w.Add<Laser>(mira);
    laser.lineRenderer = &linha;
    for (SceneObject* o : w->RootObjects())
        if (o->name() == "Ponto") laser.pontoLaser = o;
    auto& tiro = w.Add<TiroSystem>(*rig.body);
    tiro.animator = rig.anim;
    tiro.pontoTiroAR = &cano.transform();
    tiro.pontoTiroGN = &cano.transform();
    tiro.sistemaMunicao = rig.handgun;
    tiro.sistemaMunicao2 = rig.shotgun;
    tiro.municaoGN1 = rig.gn1;
    tiro.municaoGN2 = rig.gn2;
    tiro.municaoGN3 = rig.gn3;
    tiro.audioSource = &w.Add<AudioSource>(*rig.body);
    tiro.trocaArmas = rig.armas;
    auto* caixa1 = w.Find("Caixa1")->GetComponent<Quebraveis>();
    auto* caixa2 = w.Find("Caixa2")->GetComponent<Quebraveis>();
    w.StepFrames(2);
    EXPECT_NEAR(Laser::distancia, 2.6f - 0.1f - 0.03f, 1e-3f);

    rig.hub->M_Mira();  // aim
    w.Step();
    EXPECT_TRUE(PlayerController::mira);
    EXPECT_EQ(rig.handgun->balasNoPente, 10);
    rig.hub->M_Mira();  // the press while aiming fires
    w.Step();
    EXPECT_EQ(rig.handgun->balasNoPente, 9);
    EXPECT_TRUE(caixa1->quebrado());
    EXPECT_FALSE(caixa2->quebrado());  // beyond the laser's reach
    EXPECT_TRUE(w.Find("Caixa1/Quebrada")->activeSelf());
    ASSERT_NE(w.Find("CaixaBalas"), nullptr);  // its drop, beside it
    EXPECT_LT(Vector3::Distance(w.Find("CaixaBalas")->transform().position(), {1.5f, 0.2f, 3}), 1e-5f);
    w.Step();
    EXPECT_EQ(w.Find("Caixa1/Intacta"), nullptr);

    // With the near crate's collider off the laser reaches the far one, and so does the next shot.
    w.StepFor(0.6f);
    EXPECT_NEAR(Laser::distancia, 4.6f - 0.1f - 0.03f, 1e-3f);
    rig.hub->M_Mira();
    w.Step();
    EXPECT_TRUE(caixa2->quebrado());
    EXPECT_EQ(rig.handgun->balasNoPente, 8);
    ResetClassWide();
}

}  // namespace
