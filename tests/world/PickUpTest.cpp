/*
 * Covers what the player can collect or smash: items and ammunition boxes taken through a shared
 * yes/no dialog, breakable crates and barrels with their drops, and spawn points that place boxes
 * by chance. In the dialog tests, entering an item's volume puts it in reach, interact opens the
 * dialog and freezes movement, and yes or no closes it again. Several items listen to the same
 * buttons, so being in reach decides which of them answer. Effects on counts and visibility are
 * checked at once, but destroyed objects are looked up only after a further frame.
 */
#include <map>

#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"
#include "world/AtivadorObj.h"
#include "world/CaixaDeBalas.h"
#include "world/PickUp.h"
#include "world/Quebraveis.h"
#include "world/SpawnCaixaBalas.h"
#include "world/WorldFixture.h"

namespace {

// The shared dialog of a scene: one interact, yes and no button, the dialog screen and the HUD.
class DialogTest : public WorldFixture {
protected:
    Button* interact = nullptr;
    Button* yes = nullptr;
    Button* no = nullptr;
    SceneObject* tela = nullptr;
    SceneObject* hud = nullptr;
    VirtualJoystick* joystick = nullptr;
    AtivadorObj* ativador = nullptr;
    PlayerController* controller = nullptr;
    VidaJogador* vida = nullptr;
    MunicaoGN* grenades = nullptr;
    SistemaMunicao* store = nullptr;
    Collider* playerCollider = nullptr;

    void SetUp() override {
        // These are static and outlive a test, so they are cleared here to keep an earlier test's
        // freeze or aiming out of this one.
        PlayerController::paraMovimento = false;
        PlayerController::mira = false;
        PlayerController::miraF = false;
        interact = &MakeButton("interagir", false);
        yes = &MakeButton("sim");
        no = &MakeButton("nao");
        // The dialog starts hidden and the HUD shown, the state that closing the dialog must bring
        // back.
        tela = &Obj("telaPickUp", false);
        hud = &Obj("todasUI");
        SceneObject& stick = w.Create("joystick");
        joystick = &w.Add<VirtualJoystick>(stick);
        SceneObject& freeze = w.Create("ativador");
        ativador = &w.Add<AtivadorObj>(freeze);
        SceneObject& stores = w.Create("stores");
        grenades = &w.Add<MunicaoGN>(stores);
        store = &w.Add<SistemaMunicao>(stores);
        // Set before the first frame, so that the reserve starts from nothing but what a test
        // collects.
        store->balasReservaInicial = 0;
        SceneObject& player = w.Create("Player", {}, "Player");
        controller = &w.Add<PlayerController>(player);
        controller->SetEnabled(false);  // present for DesativaItens; not stepped further here
        vida = &w.Add<VidaJogador>(player);
        vida->SetEnabled(false);
        playerCollider = &w.Add<CapsuleCollider>(player);
        ativador->_tolvo = &w.Add<Animator>(player);
    }

    // Every item made here is wired to the same buttons, screen and stores, and names its own
    // object as the one to destroy. It grants nothing until a test sets what it holds. Call Step
    // afterwards, so that its first frame has run before a button is clicked.
    PickUp& MakePickUp(const std::string& name) {
        SceneObject& o = w.Create(name);
        auto& p = w.Add<PickUp>(o);
        p.interagirButton = interact;
        p.simButton = yes;
        p.naoButton = no;
        p.destroyObj = &o;
        p.telaPickUp = tela;
        p.todasUI = hud;
        p.audioSource = &w.Add<AudioSource>(o);
        p.joystick = joystick;
        p.ativadorObj = ativador;
        p.joystickPlayerController = controller;
        p.municaoGN = grenades;
        p.vidaJogador = vida;
        return p;
    }
    // Same wiring as MakePickUp, but for a box that adds its balas to the shared ammunition store.
    CaixaDeBalas& MakeBox(const std::string& name, int balas) {
        SceneObject& o = w.Create(name);
        auto& b = w.Add<CaixaDeBalas>(o);
        b.interagirButton = interact;
        b.simButton = yes;
        b.naoButton = no;
        b.telaPickUp = tela;
        b.todasUI = hud;
        b.sistemaMunicao = store;
        b.joystick = joystick;
        b.joystickPlayerController = controller;
        b.ativadorObj = ativador;
        b.audioSource = &w.Add<AudioSource>(o);
        b.balas = balas;
        return b;
    }
};

TEST_F(DialogTest, OneYesTakesEveryItemInReachAndFreezesThenResumes) {
    PickUp& herb = MakePickUp("herb");
    herb.ervaVerde = true;
    PickUp& pack = MakePickUp("pack");
    pack.granada = true;
    // Never entered, so the yes that takes the other two must pass it by: one herb is counted, not
    // two.
    PickUp& far = MakePickUp("far");
    far.ervaVerde = true;
    w.Step();
    herb.OnTriggerEnter(*playerCollider);
    pack.OnTriggerEnter(*playerCollider);
    EXPECT_TRUE(interact->gameObject().activeSelf());

    interact->Click();
    EXPECT_TRUE(tela->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_TRUE(PlayerController::paraMovimento);

    yes->Click();
    EXPECT_EQ(vida->ervaVerde, 1);
    EXPECT_EQ(grenades->granadas, 5);
    EXPECT_FALSE(tela->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
    // Nobody called OnTriggerExit: taking the items has to hide the button by itself, as destroyed
    // items could not do it later.
    EXPECT_FALSE(interact->gameObject().activeSelf());
    EXPECT_FALSE(PlayerController::paraMovimento);
    w.Step();
    EXPECT_EQ(w.Find("herb"), nullptr);
    EXPECT_EQ(w.Find("pack"), nullptr);
    EXPECT_NE(w.Find("far"), nullptr);
    // The destroyed items' listeners are gone: a later yes only reaches the live one, out of reach.
    yes->Click();
    EXPECT_EQ(vida->ervaVerde, 1);
}

TEST_F(DialogTest, NoClosesTheDialogAndLeavesTheItem) {
    PickUp& herb = MakePickUp("herb");
    herb.ervaVerde = true;
    w.Step();
    herb.OnTriggerEnter(*playerCollider);
    interact->Click();
    no->Click();
    EXPECT_FALSE(tela->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
    // The player is still in reach after a no, so the button stays up and the dialog can be opened
    // again.
    EXPECT_TRUE(interact->gameObject().activeSelf());
    EXPECT_FALSE(PlayerController::paraMovimento);
    w.Step();
    EXPECT_NE(w.Find("herb"), nullptr);
}

TEST_F(DialogTest, ShotgunNeedsBothLinksToBecomeSelectable) {
    SceneObject& weaponButton = Obj("buttonDoze", false);
    SceneObject& ui = Obj("dozeUI", false);
    PickUp& only = MakePickUp("onlyButton");
    only.buttonDoze = &weaponButton;
    w.Step();
    only.OnTriggerEnter(*playerCollider);
    // Yes is clicked without opening the dialog first; being in reach is enough for it to act.
    yes->Click();
    EXPECT_FALSE(weaponButton.activeSelf());

    PickUp& both = MakePickUp("shotgun");
    both.buttonDoze = &weaponButton;
    both.dozeUI = &ui;
    w.Step();
    both.OnTriggerEnter(*playerCollider);
    yes->Click();
    EXPECT_TRUE(weaponButton.activeSelf());
    EXPECT_TRUE(ui.activeSelf());
}

TEST_F(DialogTest, BoxIsCollectedOnceAndHidesItsButtonWhileAiming) {
    CaixaDeBalas& box = MakeBox("box", 12);
    w.Step();
    PlayerController::mira = true;
    box.OnTriggerEnter(*playerCollider);
    // Aiming hides the button but does not undo being in reach. The box is left and entered again
    // below so that the entry is judged anew without aiming.
    EXPECT_TRUE(box.jogadorPerto);
    EXPECT_FALSE(interact->gameObject().activeSelf());
    box.OnTriggerExit(*playerCollider);
    PlayerController::mira = false;
    box.OnTriggerEnter(*playerCollider);
    EXPECT_TRUE(interact->gameObject().activeSelf());

    const int before = store->balasReserva;
    yes->Click();
    EXPECT_EQ(store->balasReserva, before + 12);
    // Still in the scene until the end of the frame, yet a second yes adds nothing.
    box.Sim();
    EXPECT_EQ(store->balasReserva, before + 12);
    w.Step();
    EXPECT_EQ(w.Find("box"), nullptr);
}

class BreakableTest : public WorldFixture {
protected:
    // Builds a breakable with an intact child, a hidden broken child and a spawn point at (3, 0,
    // 4) that is not its child. With neither _bool_Caixa nor _bool_Barril set, it will not break.
    Quebraveis& Make(const std::string& name) {
        SceneObject& o = w.Create(name, {}, "Quebraveis");
        w.Add<BoxCollider>(o);
        auto& q = w.Add<Quebraveis>(o);
        SceneObject& intact = w.Create(name + "_intact");
        intact.transform().SetParent(&o.transform());
        SceneObject& broken = w.Create(name + "_broken");
        broken.SetActive(false);
        broken.transform().SetParent(&o.transform());
        SceneObject& spawn = w.Create(name + "_spawn", {3, 0, 4});
        q._trans_Spawn = &spawn.transform();
        q._obj_Destruir = &intact;
        q._obj_Quebrado = &broken;
        q._auds_AudioSource = &w.Add<AudioSource>(o);
        for (const char* drop : {"g1", "g2", "g3", "handgun", "shotgun"}) {
            // Later calls overwrite these entries with new templates of the same names.
            templates[drop] = &TemplateObject(std::string(drop) + "_template");
        }
        q._obj_GranadaExplosiva = Template(*templates["g1"]);
        q._obj_GranadaIncendiaria = Template(*templates["g2"]);
        q._obj_GranadaFlash = Template(*templates["g3"]);
        q._obj_BalaHandgun = Template(*templates["handgun"]);
        q._obj_BalaShotgun = Template(*templates["shotgun"]);
        return q;
    }
    std::map<std::string, SceneObject*> templates;
    // Counts by name, so clones from every breakable made so far are included. A test that makes
    // several must compare the count before and after.
    [[nodiscard]] int Clones(const std::string& drop) { return CountClones(drop + "_template"); }
};

TEST_F(BreakableTest, FirstFixedDropInOrderWinsAndTheCrateBreaksOnce) {
    Quebraveis& q = Make("crate");
    q._bool_Caixa = true;
    // Two drops are set at once; the flash grenade comes earlier in the order, so the shotgun
    // ammunition must not appear.
    q._bool_GranadaFlash = true;
    q._bool_BalasShotgun = true;
    w.Step();
    q.ReceberDano(5);
    EXPECT_EQ(Clones("g3"), 1);
    EXPECT_EQ(Clones("shotgun"), 0);
    SceneObject* drop = FirstClone("g3_template");
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->transform().position(), (Vector3{3, 0, 4}));
    EXPECT_TRUE(w.Find("crate_broken")->activeSelf());
    // The collider goes off and the broken model comes on within the hit itself, while the intact
    // model is gone only after the next frame.
    EXPECT_FALSE(q.GetComponent<BoxCollider>()->enabled());
    w.Step();
    EXPECT_EQ(w.Find("crate_intact"), nullptr);
}

TEST_F(BreakableTest, NeitherCrateNorBarrelNeverBreaks) {
    Quebraveis& q = Make("post");
    q._bool_BalasHandgun = true;
    w.Step();
    q.ReceberDano(5);
    q.ReceberDano(5);
    // The health goes from 1 to -4 to -9: damage still counts, and nothing stops it at zero.
    EXPECT_EQ(q._int_VidaAtual, -9);
    EXPECT_EQ(Clones("handgun"), 0);
    EXPECT_TRUE(q.GetComponent<BoxCollider>()->enabled());
}

TEST_F(BreakableTest, RandomDropIsHandgunAmmunitionOnATwo) {
    int drops = 0, breaks = 0;
    // With an even draw from 1 to 6, about 10 of 60 barrels drop something. The limits below, more
    // than 0 and fewer than 30, are wide enough that chance alone hardly ever breaks them: no drop
    // at all has odds of roughly 1 in 56,000.
    for (int i = 0; i < 60; ++i) {
        Quebraveis& q = Make("barrel" + std::to_string(i));
        q._bool_Barril = true;
        w.Step();
        const int before = Clones("handgun");
        q.ReceberDano(5);
        ++breaks;
        EXPECT_GE(q._int_RandownSpawn, 1);
        EXPECT_LT(q._int_RandownSpawn, 7);
        // Compares the difference, since the clones of earlier barrels are still in the world.
        EXPECT_EQ(Clones("handgun") - before, q._int_RandownSpawn == 2 ? 1 : 0);
        drops += Clones("handgun") - before;
    }
    EXPECT_GT(drops, 0);
    EXPECT_LT(drops, breaks / 2);
}

TEST_F(WorldFixture, SpawnPointPlacesBoxesByChanceOrAsFixed) {
    SceneObject& first = TemplateObject("first");
    SceneObject& second = TemplateObject("second");
    // Seven slots let a draw of 1 to 6 serve as the index directly; slot 0 must stay empty.
    int counts[7] = {};
    for (int i = 0; i < 120; ++i) {
        SceneObject& o = w.Create("spawn" + std::to_string(i), {float(i), 0, 0});
        auto& s = w.Add<SpawnCaixaBalas>(o);
        s.caixaBalasPrefab = Template(first);
        s.caixaBalasPrefab2 = Template(second);
        s.spawn2 = i == 0;
        w.Step();
        // The first point is the fixed one, so its draw is left out of the tally and its box is
        // added by hand at the end.
        if (i == 0) continue;
        // A draw of [1, 7): checked before it counts, so a bad one fails instead of writing past.
        ASSERT_GE(s.randownSpawn, 1) << "spawn " << i;
        ASSERT_LT(s.randownSpawn, 7) << "spawn " << i;
        counts[s.randownSpawn]++;
    }
    // A 2 places the first kind of box and a 5 the second. The other draws place none, so the
    // clones must match these two tallies exactly.
    EXPECT_EQ(CountClones("first"), counts[2]);
    EXPECT_EQ(CountClones("second"), counts[5] + 1);  // the fixed one, then the fives
    EXPECT_EQ(counts[0], 0);
}

}  // namespace

namespace {

// The same dialog reached through the physics: the player's mover walks into the item's volume.
TEST_F(DialogTest, WalkingIntoTheVolumeShowsTheInteractButtonAndLeavingHidesIt) {
    PickUp& herb = MakePickUp("herb");
    herb.ervaVerde = true;
    auto& volume = w.Add<BoxCollider>(herb.gameObject());
    volume.isTrigger = true;
    volume.size = {1.5f, 2, 1.5f};
    // Moved before the first frame, because the fixture's own player stands at the origin and
    // would otherwise overlap the volume.
    herb.transform().SetPosition({0, 1, 5});
    SceneObject& walker = w.Create("Walker", {0, 1, 0}, "Player");
    auto& mover = w.Add<CharacterController>(walker);
    w.Step();
    // The volume reaches from z = 4.25 to 5.75. Thirty moves of 0.25 cover up to 7.5 units, enough
    // to arrive, and the bound ends the loop if no contact is ever reported. Each move needs its
    // own Step for the physics to see it.
    for (int i = 0; i < 30 && !herb.colidindo; ++i) {
        mover.Move({0, 0, 0.25f});
        w.Step();
    }
    EXPECT_TRUE(herb.colidindo);
    EXPECT_TRUE(interact->gameObject().activeSelf());
    // Keeps walking the same way, so the mover leaves through the far side.
    for (int i = 0; i < 30 && herb.colidindo; ++i) {
        mover.Move({0, 0, 0.25f});
        w.Step();
    }
    EXPECT_FALSE(herb.colidindo);
    EXPECT_FALSE(interact->gameObject().activeSelf());
}

}  // namespace
