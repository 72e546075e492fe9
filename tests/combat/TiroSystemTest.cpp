/*
 * Fires the player's weapons in a small JSON scene and checks what each shot, reload or throw
 * leaves behind. A test picks a weapon by writing the switcher's flags, raises the fire flag with
 * PuxarGatilho and steps the world a frame; then it reads ammunition, hit marks, animator flags,
 * sounds and the fire-rate lock. Reload requests take another path: they are raised on
 * GlobalPlayerInput::OnRecargaChanged and act without a step. The laser must have measured in an
 * earlier frame, because its distance sets how far a shot reaches. That distance, the player's
 * fire and aim flags and the input events are class-wide and outlive a world, so they are reset
 * around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CombatTestSupport.h"
#include "combat/Granadas.h"
#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "combat/TiroSystem.h"
#include "combat/TrocaArmas.h"
#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "enemies/LocalDano.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/UI.h"
#include "world/Quebraveis.h"

namespace {

// The player's firing rig, standing at the origin and facing +z. The switcher is only a set of
// flags here (disabled), and the laser sits beside the muzzle, parallel to it, so that it
// measures the wall at z = 5 (4.87 after the 0.03) while the muzzle ray passes it by.
constexpr const char* kRig = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "BtnFire", "components": [{"type": "Button"}]},
    {"name": "BtnMira", "components": [{"type": "Button"}]}]},
  {"name": "Pistola", "components": [{"type": "SistemaMunicao"}]},
  {"name": "Doze", "components": [{"type": "SistemaMunicao", "balasPorPente": 6}]},
  {"name": "GN1", "components": [{"type": "MunicaoGN", "granadas": 2}]},
  {"name": "GN2", "components": [{"type": "MunicaoGN", "granadas": 2}]},
  {"name": "GN3", "components": [{"type": "MunicaoGN", "granadas": 2}]},
  {"name": "Armas", "components": [{"type": "TrocaArmas", "enabled": false}]},
  {"name": "Ponto", "active": false},
  {"name": "Parede", "position": [0.5, 1, 5], "components": [{"type": "BoxCollider", "size": [0.2, 2, 0.2]}]},
  {"name": "Player", "tag": "Player", "components": [
    {"type": "Animator"},
    {"type": "AudioSource", "playOnAwake": false},
    {"type": "PlayerController", "enabled": false,
     "buttonsToManage": [{"ref": "Canvas/BtnFire"}, {"ref": "Canvas/BtnMira"}]},
    {"type": "TiroSystem", "animator": {"ref": "Player"}, "somSemMunicao": "clique",
     "projetilPrefab3": {"template": "granada1"}, "projetilPrefab4": {"template": "granada2"},
     "projetilPrefab5": {"template": "granada3"},
     "pontoTiroAR": {"ref": "Player/Cano"}, "pontoTiroGN": {"ref": "Player/Mao"},
     "sistemaMunicao": {"ref": "Pistola"}, "sistemaMunicao2": {"ref": "Doze"},
     "municaoGN1": {"ref": "GN1"}, "municaoGN2": {"ref": "GN2"}, "municaoGN3": {"ref": "GN3"},
     "audioSource": {"ref": "Player"}, "somRecargaHandgun": "recarga1", "somRecargaShotgun": "recarga2",
     "trocaArmas": {"ref": "Armas"}, "jpc": {"ref": "Player"}}],
   "children": [
    {"name": "Cano", "position": [0, 1, 0]},
    {"name": "Mao", "position": [0, 30, 0], "rotation": [-90, 0, 0]},
    {"name": "Laser", "position": [0.5, 1, 0], "components": [
      {"type": "LineRenderer"},
      {"type": "Laser", "lineRenderer": {"ref": "Player/Laser"}, "pontoLaser": {"ref": "Ponto"}}]}]}]})";

class TiroTest : public ::testing::Test {
protected:
    // The reset comes before the scene is loaded, so values left by an earlier test are gone when
    // the components first run. The clips are defined ahead of the rig that names them.
    void SetUp() override {
        ResetClassWide();
        DefineClip(w, "clique", 0.3f);
        DefineClip(w, "recarga1", 0.5f);
        DefineClip(w, "recarga2", 0.5f);
        DefineClip(w, "explosao", 1.0f);
        w.AddObjects(kRig);
        tiro = w.Find("Player")->GetComponent<TiroSystem>();
        anim = w.Find("Player")->GetComponent<Animator>();
        som = w.Find("Player")->GetComponent<AudioSource>();
        armas = w.Find("Armas")->GetComponent<TrocaArmas>();
        pistola = w.Find("Pistola")->GetComponent<SistemaMunicao>();
        doze = w.Find("Doze")->GetComponent<SistemaMunicao>();
        w.Step();  // stores fill, the laser measures the wall
    }
    // The world is a member and is still alive here; it is destroyed after this reset, together
    // with the fixture.
    void TearDown() override { ResetClassWide(); }

    // An enemy body part (or anything else) as a small box.
    void Alvo(const std::string& nome, Vector3 p, const std::string& tag, const std::string& extra = "") {
        // The extra text is pasted straight after the collider inside the components array, so it
        // must begin with a comma. The box is 0.3 deep: one placed at z = 2 has its near face at
        // 1.85.
        w.AddObjects(R"({"objects": [{"name": ")" + nome + R"(", "tag": ")" + tag + R"(", "position": [)" +
                     std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) +
                     R"(], "components": [{"type": "BoxCollider", "size": [0.3, 0.3, 0.3]})" + extra + "]}]}");
    }
    // True when both buttons can be pressed. A false result therefore shows that at least one is
    // locked, not necessarily both.
    [[nodiscard]] bool Botoes() {
        return w.Find("Canvas/BtnFire")->GetComponent<Button>()->interactable &&
               w.Find("Canvas/BtnMira")->GetComponent<Button>()->interactable;
    }
    // Counts root objects whose name matches exactly, so a grenade parented under something else
    // would not be found. Each comparison adds 0 or 1.
    [[nodiscard]] int Granadas(const char* nome) {
        int n = 0;
        for (SceneObject* o : w->RootObjects()) n += o->name() == nome;
        return n;
    }

    TestWorld w{CombatContent()};
    // Borrowed pointers into the objects of w, filled by SetUp. The first three belong to the
    // Player object and dangle once a test destroys it; the rest sit on root objects of their own.
    TiroSystem* tiro = nullptr;
    Animator* anim = nullptr;
    AudioSource* som = nullptr;
    TrocaArmas* armas = nullptr;
    SistemaMunicao* pistola = nullptr;
    SistemaMunicao* doze = nullptr;
};

// Shows that the ray goes through a target to the next one and stops at its range. The near faces
// lie at z = 1.85, 2.85 and 5.85 against a range of 4.92, so the third is out of reach.
TEST_F(TiroTest, HandgunRayMarksEveryZoneWithinTheLaserDistanceAndNoFurther) {
    const char* zona = R"(, {"type": "LocalDano", "enabled": false})";  // disabled: the mark stays to be read
    Alvo("Cabeca", {0, 1, 2}, "inimigo", zona);
    Alvo("Moto", {0, 1, 3}, "AldrokM", zona);
    Alvo("Longe", {0, 1, 6}, "inimigo", zona);
    armas->arma1 = true;
    w.Step();
    // The wall is centred at z = 5 and 0.2 deep, so its face is at 4.9; less 0.03 that gives 4.87.
    EXPECT_NEAR(Laser::distancia, 4.87f, 1e-3f);

    PuxarGatilho();
    w.Step();
    // The range is the laser's distance plus 0.05, here 4.87 + 0.05 = 4.92.
    EXPECT_NEAR(tiro->alcance(), 4.92f, 1e-3f);
    EXPECT_TRUE(w.Find("Cabeca")->GetComponent<LocalDano>()->atingindoTiro);
    EXPECT_TRUE(w.Find("Moto")->GetComponent<LocalDano>()->atingindoTiro);
    EXPECT_FALSE(w.Find("Longe")->GetComponent<LocalDano>()->atingindoTiro);
    // One info line per hit, nearest first.
    EXPECT_EQ(w.Log().Lines(LogLevel::Info), (std::vector<std::string>{"Cabeca", "Moto"}));
    // The magazine starts at 10 and a shot costs one bullet however many targets it marks, here
    // two.
    EXPECT_EQ(pistola->balasNoPente, 9);
    EXPECT_TRUE(anim->GetBool("Ataque"));
    // The shot has closed the fire-rate lock, which stays closed for a time that depends on the
    // weapon.
    EXPECT_FALSE(tiro->travaAberta());
}

TEST_F(TiroTest, TaggedColliderWithoutItsBehaviourIsPassedOver) {
    // An enemy's body capsule carries the tag for the laser dot but no hit zone; the ray goes on.
    Alvo("Capsula", {0, 1, 2}, "inimigo");
    Alvo("Braco", {0, 1, 3}, "inimigo", R"(, {"type": "LocalDano", "enabled": false})");
    armas->arma1 = true;
    w.Step();
    PuxarGatilho();
    w.Step();
    EXPECT_TRUE(w.Find("Braco")->GetComponent<LocalDano>()->atingindoTiro);
    // The info line is written for the collider itself, so the capsule appears even though it has
    // no LocalDano to mark.
    EXPECT_EQ(w.Log().Lines(LogLevel::Info), (std::vector<std::string>{"Capsula", "Braco"}));
}

TEST_F(TiroTest, BeforeTheLaserHasMeasuredAShotReachesAlmostNothing) {
    // A second world is needed because SetUp has already stepped the fixture's own, whose laser
    // has measured. That one is not stepped again here, so only the new player answers the
    // trigger.
    TestWorld novo{CombatContent()};
    novo.AddObjects(kRig);
    novo.Find("Armas")->GetComponent<TrocaArmas>()->arma1 = true;
    novo.AddObjects(R"({"objects": [{"name": "Perto", "tag": "inimigo", "position": [0, 1, 0.5],
        "components": [{"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"type": "LocalDano", "enabled": false}]}]})");
    // The distance is shared by all worlds and still holds the value from SetUp, so it is put back
    // to zero by hand. The frame that fires then sees 0 and gets a range of 0 + 0.05.
    Laser::distancia = 0.0f;
    PuxarGatilho();
    novo.Step();  // fires before the laser's first measure: the ray is 0.1 long
    EXPECT_NEAR(novo.Find("Player")->GetComponent<TiroSystem>()->alcance(), 0.05f, 1e-6f);
    EXPECT_EQ(novo.Find("Pistola")->GetComponent<SistemaMunicao>()->balasNoPente, 9);
    // The target's near face is at z = 0.35, beyond the 0.1 ray, yet the bullet is spent all the
    // same.
    EXPECT_FALSE(novo.Find("Perto")->GetComponent<LocalDano>()->atingindoTiro);
}

// Damage is counted by collider and not by enemy, so a body made of three boxes is hurt three
// times by one shot. The distance fields are given in the scene because the disabled enemies do
// not run; 10 puts the first one in the far case.
TEST_F(TiroTest, ShotgunSphereHurtsOncePerColliderItTouches) {
    w.AddObjects(R"({"objects": [
      {"name": "Aldrok", "position": [0, 0, 3], "components": [
        {"type": "Animator"}, {"type": "Aldroks", "enabled": false, "inimigoDistancia": 10}],
       "children": [
        {"name": "Cabeca", "tag": "inimigo", "position": [0, 1.7, 0], "components": [{"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}]},
        {"name": "Corpo", "tag": "inimigo", "position": [0, 1.1, 0], "components": [{"type": "BoxCollider", "size": [0.5, 0.8, 0.3]}]},
        {"name": "Perna", "tag": "inimigo", "position": [0, 0.4, 0], "components": [{"type": "BoxCollider", "size": [0.3, 0.8, 0.3]}]}]},
      {"name": "Motoserra", "position": [2, 0, 3], "components": [
        {"type": "Animator"}, {"type": "AldrokMotoserra", "enabled": false, "inimigoDistancia": 1.5}],
       "children": [
        {"name": "CorpoM", "tag": "AldrokM", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [0.6, 2, 0.4]}]}]}]})");
    // Disabled, so only the shotgun's call reaches them; the shot's reaction needs their animators.
    Ligar(*w.Find("Aldrok")->GetComponent<Aldroks>(), "animator", *w.Find("Aldrok"));
    Ligar(*w.Find("Motoserra")->GetComponent<AldrokMotoserra>(), "animator", *w.Find("Motoserra"));
    armas->arma2 = true;
    w.Step();
    PuxarGatilho();
    w.Step();
    EXPECT_EQ(w.Find("Aldrok")->GetComponent<Aldroks>()->vidaAldrok, 100 - 3 * 1);  // far: 1 a collider
    // The chainsaw enemy has a single collider, so its 50 is taken once: 3000 - 50 = 2950.
    EXPECT_EQ(w.Find("Motoserra")->GetComponent<AldrokMotoserra>()->vidaAldrok, 3000 - 50);
    EXPECT_EQ(doze->balasNoPente, 5);
    // The untagged wall is logged as well, so the sphere reports whatever it touches, not just
    // enemies. Counting the names leaves the order open while still catching a collider that is
    // reported twice.
    const std::vector<std::string> linhas = w.Log().Lines(LogLevel::Info);
    for (const char* nome : {"Cabeca", "Corpo", "Perna", "CorpoM", "Parede"})
        EXPECT_EQ(std::count(linhas.begin(), linhas.end(), nome), 1) << nome;
}

TEST_F(TiroTest, FireRateLockReopensAfterHalfASecondForTheHandgunAndOneForTheShotgun) {
    // The two times are seconds after the shot: the lock must still be closed at the first and
    // open at the second. They bracket 0.5 s for the handgun and 1 s for the shotgun by 0.05 s on
    // either side.
    struct Caso {
        bool handgun;
        float fechada, aberta;
    };
    for (Caso c : {Caso{true, 0.45f, 0.55f}, Caso{false, 0.95f, 1.05f}}) {
        armas->arma1 = c.handgun;
        armas->arma2 = !c.handgun;
        PuxarGatilho();
        w.Step();
        EXPECT_FALSE(tiro->travaAberta());
        // Taken after the frame that fired. The later waits subtract the time already gone, so the
        // checks land at fixed moments: about 0.15 s has passed by then, leaving the handgun 0.3 s
        // to wait to reach 0.45.
        const float t0 = Time::time();
        // The fire flag drops 0.1 s (and the rest of the frame) after the shot.
        w.StepFor(0.05f);
        EXPECT_TRUE(PlayerController::ataque);
        w.StepFor(0.1f);
        EXPECT_FALSE(PlayerController::ataque);
        EXPECT_FALSE(anim->GetBool("Ataque"));
        w.StepFor(c.fechada - (Time::time() - t0));
        EXPECT_FALSE(tiro->travaAberta()) << c.handgun;
        w.StepFor(c.aberta - (Time::time() - t0));
        EXPECT_TRUE(tiro->travaAberta()) << c.handgun;
        // Leaves a frame without a trigger pull between the cases, so the second weapon starts
        // from a released trigger.
        PlayerController::ataque = false;
        w.Step();
    }
    // One bullet from each store shows that a single pull fired once, although the fire flag
    // stayed up for several frames.
    EXPECT_EQ(pistola->balasNoPente, 9);
    EXPECT_EQ(doze->balasNoPente, 5);
}

// Pulling the trigger on an empty magazine starts a reload in place of a shot. It moves min(10, 3)
// = 3 bullets, so the magazine ends partly filled and the reserve at zero.
TEST_F(TiroTest, AutomaticReloadOnAnEmptyMagazineEndsWithWhatTheReserveHad) {
    armas->arma1 = true;
    pistola->balasNoPente = 0;
    pistola->balasReserva = 3;
    PuxarGatilho();
    w.Step();
    EXPECT_FALSE(PlayerController::ataque);  // dropped at once
    EXPECT_TRUE(anim->GetBool("Recarga"));
    EXPECT_FALSE(Botoes());
    EXPECT_TRUE(tiro->travaAberta());  // the lock is not touched
    EXPECT_TRUE(som->isPlaying());     // the handgun's reload sound
    // The automatic reload moves the bullets when it ends, unlike the reload control, which moves
    // them at once. Until then the magazine stays empty.
    EXPECT_EQ(pistola->balasNoPente, 0);
    // The two waits bracket the reload's end between 0.65 s and 0.75 s after the frame that began
    // it.
    w.StepFor(0.65f);
    EXPECT_TRUE(anim->GetBool("Recarga"));
    w.StepFor(0.1f);
    EXPECT_FALSE(anim->GetBool("Recarga"));
    EXPECT_TRUE(Botoes());
    EXPECT_EQ(pistola->balasNoPente, 3);
    EXPECT_EQ(pistola->balasReserva, 0);
    EXPECT_FALSE(tiro->emRecarga());
}

TEST_F(TiroTest, AutomaticReloadLeavesAMagazineRefilledMeanwhileAlone) {
    armas->arma1 = true;
    pistola->balasNoPente = 0;
    pistola->balasReserva = 30;
    PuxarGatilho();
    w.Step();
    // The key fills the magazine right away, 10 out of the 30 in reserve. The automatic reload
    // still running must then find nothing left to move when it ends.
    w.KeyPress(Key::R);  // the desktop reload key, during the automatic reload
    EXPECT_EQ(pistola->balasNoPente, 10);
    EXPECT_EQ(pistola->balasReserva, 20);
    w.StepFor(0.8f);
    EXPECT_FALSE(anim->GetBool("Recarga"));
    EXPECT_EQ(pistola->balasNoPente, 10);  // no bullet spent on a shot that never happened
    EXPECT_EQ(pistola->balasReserva, 20);
}

TEST_F(TiroTest, EmptyGunClicksOnlyWhileTheSourceIsSilent) {
    armas->arma1 = true;
    pistola->balasNoPente = 0;
    pistola->balasReserva = 0;
    std::set<double> cliques;
    // The flag drops by itself shortly after a pull, so it is raised again before each of the 60
    // steps.
    for (int i = 0; i < 60; ++i) {  // one second with the fire flag held up
        PuxarGatilho();
        w.Step();
        // A voice is seen in many frames while it sounds. Its start time identifies it, and the
        // set keeps one entry for each click.
        for (const AudioSource::Voice& v : som->voices()) cliques.insert(v.start);
    }
    // The clicks begin at about 0, 0.3, 0.6 and 0.9 s, which makes four within the second.
    EXPECT_EQ(cliques.size(), 4u);  // a 0.3 s click, again each time it has ended
    EXPECT_EQ(pistola->balasNoPente, 0);
    EXPECT_TRUE(tiro->travaAberta());
    w.StepFor(0.15f);
    EXPECT_FALSE(PlayerController::ataque);
}

TEST_F(TiroTest, GrenadeKindWithNoneLeftDropsTheAimAndOnlyKinds1And3TheFireFlag) {
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        armas->granada = true;
        // Exactly one kind is switched on in each round, and the flags of the previous round are
        // cleared with it.
        armas->granada1 = kind == 1, armas->granada2 = kind == 2, armas->granada3 = kind == 3;
        w.Find(("GN" + std::to_string(kind)).c_str())->GetComponent<MunicaoGN>()->granadas = 0;
        PuxarGatilho();
        w.Step();
        EXPECT_FALSE(PlayerController::mira);
        EXPECT_FALSE(anim->GetBool("Ataque"));
        EXPECT_TRUE(tiro->travaAberta());
        // Long enough for the delayed drop of the fire flag to have happened; with kind 2 the flag
        // is still up afterwards.
        w.StepFor(0.2f);
        EXPECT_EQ(PlayerController::ataque, kind == 2);
        EXPECT_FALSE(som->isPlaying());  // no click for grenades
    }
    EXPECT_EQ(Granadas("Granada1") + Granadas("Granada2") + Granadas("Granada3"), 0);
}

TEST_F(TiroTest, GrenadeThrowClonesTheKindAtTheReleasePointAndSpendsOne) {
    armas->granada = true;
    armas->granada3 = true;
    PuxarGatilho();
    w.Step();
    // Must stop the test on failure, since the clone is looked up and dereferenced just below.
    ASSERT_EQ(Granadas("Granada3"), 1);
    SceneObject* g = nullptr;
    for (SceneObject* o : w->RootObjects())
        if (o->name() == "Granada3") g = o;
    // The release point is 30 units up and turned away from +z, so a clone left at the origin or
    // with its default facing would fail the comparisons.
    const Transform& mao = w.Find("Player/Mao")->transform();
    EXPECT_LT(Vector3::Distance(g->transform().position(), mao.position()), 1e-4f);
    EXPECT_LT(Vector3::Distance(g->transform().forward(), mao.forward()), 1e-4f);
    EXPECT_EQ(w.Find("GN3")->GetComponent<MunicaoGN>()->granadas, 1);
    EXPECT_TRUE(anim->GetBool("Ataque"));
    EXPECT_FALSE(tiro->travaAberta());
    // The throw keeps the lock closed for about 1 s, as the shotgun does; the waits check it at
    // 0.95 s and 1.05 s.
    w.StepFor(0.95f);
    EXPECT_FALSE(tiro->travaAberta());
    w.StepFor(0.1f);
    EXPECT_TRUE(tiro->travaAberta());
}

TEST_F(TiroTest, ReloadControlReloadsAtOnceAndIgnoresRequestsUntilItEnds) {
    armas->arma1 = true;
    pistola->balasNoPente = 3;
    GlobalPlayerInput::OnRecargaChanged.Raise(false);  // whatever the value, a press
    // Checked with no step in between, because the event runs its handlers at once. Seven bullets
    // are missing from the magazine of 10, so the reserve goes from 50 to 43.
    EXPECT_EQ(pistola->balasNoPente, 10);
    EXPECT_EQ(pistola->balasReserva, 43);
    EXPECT_TRUE(anim->GetBool("Recarga"));
    EXPECT_FALSE(Botoes());
    EXPECT_TRUE(tiro->emRecarga());
    EXPECT_TRUE(som->isPlaying());

    // Lowered by hand so that a second reload would be visible: it would bring the magazine back
    // to 10.
    pistola->balasNoPente = 4;
    GlobalPlayerInput::OnRecargaChanged.Raise(true);  // ignored while reloading
    EXPECT_EQ(pistola->balasNoPente, 4);
    w.StepFor(0.65f);
    EXPECT_TRUE(tiro->emRecarga());
    w.StepFor(0.1f);
    EXPECT_FALSE(tiro->emRecarga());
    EXPECT_FALSE(anim->GetBool("Recarga"));
    EXPECT_TRUE(Botoes());
}

TEST_F(TiroTest, ReloadControlDoesNothingWithAFullMagazineNoReserveOrAGrenade) {
    struct Caso {
        int noPente, reserva;
        bool granada;
    };
    // The cases are a full magazine, an empty reserve, and a grenade in hand. In the last one the
    // handgun's store could take 6 bullets, so the selected weapon alone is what prevents the
    // reload.
    for (Caso c : {Caso{10, 40, false}, Caso{4, 0, false}, Caso{4, 40, true}}) {
        armas->arma1 = !c.granada;
        armas->granada = c.granada;
        pistola->balasNoPente = c.noPente;
        pistola->balasReserva = c.reserva;
        GlobalPlayerInput::OnRecargaChanged.Raise(true);
        EXPECT_EQ(pistola->balasNoPente, c.noPente);
        EXPECT_FALSE(tiro->emRecarga());
        EXPECT_FALSE(som->isPlaying());
        EXPECT_TRUE(Botoes());
    }
}

}  // namespace

namespace {

TEST_F(TiroTest, DestroyedFiringSystemRemovesItsReloadSubscription) {
    w.Step();
    // The count covers every subscriber of the shared event, so the test compares it before and
    // after instead of expecting a fixed number.
    const size_t before = GlobalPlayerInput::OnRecargaChanged.subscriptions();
    ASSERT_GE(before, 1u);
    armas->arma1 = true;
    pistola->balasNoPente = 3;
    // This takes the whole Player object, and tiro, anim and som must not be used from here on.
    // The handgun's store is on another object and can still be read.
    w->Destroy(tiro->gameObject());
    w.Step();
    EXPECT_EQ(GlobalPlayerInput::OnRecargaChanged.subscriptions(), before - 1);
    // With the handgun chosen, 3 bullets loaded and a reserve at hand, a handler left behind would
    // reload; the unchanged 3 shows that nothing answered.
    GlobalPlayerInput::OnRecargaChanged.Raise(true);
    EXPECT_EQ(pistola->balasNoPente, 3);
}

}  // namespace
