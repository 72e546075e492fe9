/*
 * Checks the triggers that change a scene: a general event trigger, the freeze that halts the
 * player and enemies, and a timed chainsaw scene. Tests wire the components by hand, step a frame
 * so that they start, then call their handlers and look at the objects switched on, off or moved.
 * Some of the state is static, such as the movement flag, the camera input and the interact event,
 * so it outlasts the world of a single test and is set, restored or compared with an earlier
 * value.
 */
#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "menus/TempDataManager.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Navigation.h"
#include "player/Cam.h"
#include "player/GlobalPlayerInput.h"
#include "player/PlayerController.h"
#include "world/AtivadorObj.h"
#include "world/AtivarCenaMotoss.h"
#include "world/GlobalEventTrigger.h"
#include "world/WorldFixture.h"

// Reads entrouColisor for the chainsaw test. It stands outside the unnamed namespace, since a type
// inside one belongs to this source file alone and no class in a header could name it as a friend.
struct WorldTestAccess {
    static bool Entered(const AtivarCenaMotoss& a) { return a.entrouColisor; }
};

namespace {

class EventTriggerTest : public WorldFixture {
protected:
    SceneObject* player = nullptr;
    Collider* playerCollider = nullptr;
    GlobalEventTrigger* trigger = nullptr;
    SceneObject* on = nullptr;
    SceneObject* off = nullptr;
    Button* button = nullptr;

    // No frame is stepped here, unlike in other fixtures: the tests set their flags first, and
    // _onStart in particular is acted on in the trigger's first frame.
    void SetUp() override {
        player = &w.Create("Player", {1, 0, 1}, "Player");
        playerCollider = &w.Add<CharacterController>(*player);
        on = &Obj("on", false);
        off = &Obj("off");
        button = &MakeButton("interact", false);
        SceneObject& t = w.Create("trigger");
        trigger = &w.Add<GlobalEventTrigger>(t);
        trigger->_player = &player->transform();
        trigger->_interactableButton = button;
        trigger->_objectsOn = {on};
        trigger->_objectsOff = {off};
    }
};

TEST_F(EventTriggerTest, PlainTriggerFiresOnEveryEntryAndOnceWhenItRemovesItself) {
    w.Step();
    trigger->OnTriggerEnter(*playerCollider);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    // Switched off by hand so that the second entry has something visible to do.
    on->SetActive(false);
    trigger->OnTriggerExit(*playerCollider);
    trigger->OnTriggerEnter(*playerCollider);
    EXPECT_TRUE(on->activeSelf());

    // The flag is read when the trigger fires, so setting it this late still works. The object is
    // gone after the next frame, and the pointer must not be used from then on.
    trigger->_destroyObj = true;
    trigger->OnTriggerEnter(*playerCollider);
    w.Step();
    EXPECT_EQ(w.Find("trigger"), nullptr);
}

TEST_F(EventTriggerTest, InteractableTriggerFiresOnTheInteractPressWhileInside) {
    trigger->_interactable = true;
    w.Step();
    // A press before anyone has entered must do nothing, although the trigger is already
    // subscribed.
    GlobalPlayerInput::OnInteragirChanged.Raise(true);
    EXPECT_FALSE(on->activeSelf());
    trigger->OnTriggerEnter(*playerCollider);
    EXPECT_TRUE(button->gameObject().activeSelf());
    // Entering only offers the button; the press is what fires the event.
    EXPECT_FALSE(on->activeSelf());
    GlobalPlayerInput::OnInteragirChanged.Raise(false);  // the value carried does not matter
    EXPECT_TRUE(on->activeSelf());
    trigger->OnTriggerExit(*playerCollider);
    EXPECT_FALSE(button->gameObject().activeSelf());
    on->SetActive(false);
    GlobalPlayerInput::OnInteragirChanged.Raise(true);
    EXPECT_FALSE(on->activeSelf());
    // Destroyed, it is never called again: it removed its own subscription.
    trigger->OnTriggerEnter(*playerCollider);
    // The event is static and may have other subscribers, so the count is compared with this value
    // and not with a fixed number.
    const size_t before = GlobalPlayerInput::OnInteragirChanged.subscriptions();
    w->Destroy(trigger->gameObject());
    w.Step();
    EXPECT_EQ(GlobalPlayerInput::OnInteragirChanged.subscriptions(), before - 1);
    GlobalPlayerInput::OnInteragirChanged.Raise(true);
    EXPECT_FALSE(on->activeSelf());
}

TEST_F(EventTriggerTest, MovingThePlayer) {
    trigger->_changePlayerOrCam = true;
    trigger->_changePlayerPos = true;
    trigger->_changePlayerPosRotCam = true;  // the position alone wins
    trigger->_newPlayerPosition = {10, 0, 5};
    trigger->_newPlayerRotation = {0, 90, 0};
    trigger->_newCamRotation = 45;
    // A value different from the 45 the trigger would set, so an untouched camera can be told from
    // a changed one.
    Cam::_xInput = 3;
    w.Step();
    trigger->OnTriggerEnter(*playerCollider);
    EXPECT_EQ(player->transform().position(), (Vector3{10, 0, 5}));
    EXPECT_NEAR(Quaternion::Angle(player->transform().rotation(), Quaternion::identity()), 0.0f, 0.01f);
    EXPECT_EQ(Cam::_xInput, 3);
    // The player was carried off without an OnTriggerExit, so the trigger has to clear this by
    // itself.
    EXPECT_FALSE(trigger->_isColliding);
    EXPECT_TRUE(player->GetComponent<CharacterController>()->enabled());

    // With the position-only flag off, the other one takes effect and sets the rotation and the
    // camera as well.
    trigger->_changePlayerPos = false;
    trigger->OnTriggerEnter(*playerCollider);
    EXPECT_NEAR(Quaternion::Angle(player->transform().rotation(), Quaternion::Euler({0, 90, 0})), 0.0f, 0.01f);
    EXPECT_EQ(Cam::_xInput, 45);
    // Static, so it is put back for the tests that follow.
    Cam::_xInput = 0;
}

TEST_F(EventTriggerTest, OnStartFiresWithThePlayerElsewhereAndSceneChangeGoesThroughTheLoadingScreen) {
    SceneObject& holder = w.Create("holder");
    // The trigger hands over the scene name through TempDataManager's static instance, so one must
    // exist before the first frame.
    w.Add<TempDataManager>(holder);
    trigger->_onStart = true;
    trigger->_changeScene = true;
    trigger->_nextSceneName = "Aldeia";
    // OnTriggerEnter is not called at all: the first frame alone has to fire the event.
    w.Step();
    EXPECT_TRUE(on->activeSelf());
    EXPECT_EQ(TempDataManager::instance->_nextSceneName, "Aldeia");
}

class FreezeTest : public WorldFixture {};

TEST_F(FreezeTest, FreezeStopsThePlayerAndEnemiesSkippingDestroyedOnesAndResumeUndoesIt) {
    PlayerController::paraMovimento = false;
    SceneObject& player = w.Create("Player", {}, "Player");
    auto& anim = w.Add<Animator>(player);
    auto& pc = w.Add<PlayerController>(player);
    pc.SetEnabled(false);
    auto& mover = w.Add<CharacterController>(player);
    SceneObject& body = w.Create("body");
    auto& skin = w.Add<SkinnedMeshRenderer>(body);
    SceneObject& hint = Obj("hint");
    std::vector<Animator*> enemies;
    for (int i = 0; i < 3; ++i) {
        SceneObject& e = w.Create("enemy" + std::to_string(i));
        enemies.push_back(&w.Add<Animator>(e));
        // Bare enemies: switched on only for the freeze itself, so their own frames never run.
        if (i < 2)
            w.Add<Aldroks>(e).SetEnabled(false);
        else
            w.Add<AldrokMotoserra>(e).SetEnabled(false);
        w.Add<NavMeshAgent>(e);
    }
    SceneObject& f = w.Create("freeze");
    auto& freeze = w.Add<AtivadorObj>(f);
    freeze._tolvo = &anim;
    freeze._skinTolvo = {&skin};
    // The null entry must be skipped, just like the enemy destroyed below whose pointer stays in
    // _animators.
    freeze.objectsToManage = {&hint, nullptr};
    freeze._animators = {enemies[0], enemies[1]};
    freeze._animatorsM = {enemies[2]};
    w.Step();
    w->Destroy(enemies[0]->gameObject());
    // This frame completes the destruction, so the freeze meets a pointer to an object that is
    // already gone.
    w.Step();
    enemies[1]->GetComponent<Aldroks>()->SetEnabled(true);
    enemies[2]->GetComponent<AldrokMotoserra>()->SetEnabled(true);

    freeze.DeactivateObjects();
    EXPECT_EQ(anim.speed, 0.0f);
    EXPECT_TRUE(PlayerController::paraMovimento);
    EXPECT_FALSE(mover.enabled());
    EXPECT_FALSE(skin.enabled());
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_EQ(enemies[1]->speed, 0.0f);
    EXPECT_FALSE(enemies[1]->GetComponent<NavMeshAgent>()->enabled());
    EXPECT_FALSE(enemies[1]->GetComponent<Aldroks>()->enabled());
    EXPECT_EQ(enemies[2]->speed, 0.0f);
    EXPECT_FALSE(enemies[2]->GetComponent<AldrokMotoserra>()->enabled());

    // Freezing twice must not take the halted state for the normal one: a single resume brings the
    // speed back to 1, not to a stored 0.
    freeze.DeactivateObjects();
    freeze.ActivateObjects();
    EXPECT_EQ(anim.speed, 1.0f);
    EXPECT_FALSE(PlayerController::paraMovimento);
    EXPECT_TRUE(mover.enabled());
    EXPECT_TRUE(skin.enabled());
    EXPECT_TRUE(hint.activeSelf());
    EXPECT_TRUE(enemies[1]->GetComponent<NavMeshAgent>()->enabled());
    EXPECT_TRUE(enemies[1]->GetComponent<Aldroks>()->enabled());
    EXPECT_TRUE(enemies[2]->GetComponent<AldrokMotoserra>()->enabled());
}

class ChainsawSceneTest : public WorldFixture {};

TEST_F(ChainsawSceneTest, ArrivalHoldsTheActorsThenOpensTheDoorAndRemovesItself) {
    SceneObject& player = w.Create("Tolvo", {}, "Player");
    auto& playerCollider = w.Add<CapsuleCollider>(player);
    SceneObject& other = w.Create("Other", {}, "inimigo");
    auto& otherCollider = w.Add<CapsuleCollider>(other);
    SceneObject& enemy = w.Create("Motoss", {20, 0, 20});
    SceneObject& enemyMark = w.Create("enemyMark", {5, 0, 5});
    SceneObject& playerMark = w.Create("playerMark", {1, 0, 2});
    SceneObject& cena = Obj("PortaCena", false);
    SceneObject& princip2 = Obj("PortaPrincip2");
    SceneObject& janela = Obj("PularJanela", false);
    SceneObject& anim = Obj("animacPorta", false);
    SceneObject& t = w.Create("chainsawTrigger");
    auto& audio = w.Add<AudioSource>(t);
    // Starts disabled so that the scene itself has to switch it on.
    audio.SetEnabled(false);
    auto& scene = w.Add<AtivarCenaMotoss>(t);
    scene.aldrokMotoss = &enemy;
    scene.PontoLocalAldrokMot = &enemyMark;
    scene.PortaCena = &cena;
    scene.PortaPrincip2 = &princip2;
    scene.tolvoObj = &player;
    scene.PontoTolvo = &playerMark;
    // The w of 0.3 would mean a turn of about 147 degrees. With 10 in its place, (0, 1, 0, 10)
    // normalises to a turn of about 11 degrees, so the two cannot be confused in the check below.
    scene.RotacTolvo = Quaternion{0, 1, 0, 0.3f};
    scene.PularJanela = &janela;
    scene.animacPorta = &anim;
    w.Step();

    // An arrival with another tag must leave the scene unstarted.
    scene.OnTriggerEnter(otherCollider);
    EXPECT_FALSE(WorldTestAccess::Entered(scene));
    scene.OnTriggerEnter(playerCollider);
    // The doors are swapped inside the handler; the sound, the window object and the placing of
    // both actors are checked one frame later.
    EXPECT_TRUE(cena.activeSelf());
    EXPECT_FALSE(princip2.activeSelf());
    w.Step();
    EXPECT_TRUE(audio.enabled());
    EXPECT_TRUE(janela.activeSelf());
    EXPECT_EQ(enemy.transform().position(), (Vector3{5, 0, 5}));
    EXPECT_EQ(player.transform().position(), (Vector3{1, 0, 2}));
    // The stored w is replaced by 10 before normalising.
    const Quaternion facing = Quaternion{0, 1, 0, 10}.normalized();
    EXPECT_NEAR(Quaternion::Angle(player.transform().rotation(), facing), 0.0f, 0.05f);

    w.StepFor(0.2f);
    // While the scene holds the actors it would put the enemy back on its mark, so a position that
    // survives a frame shows the hold has ended.
    enemy.transform().SetPosition({9, 0, 9});
    w.Step();
    EXPECT_EQ(enemy.transform().position(), (Vector3{9, 0, 9}));  // the lock is over

    // A second entry changes nothing.
    princip2.SetActive(true);
    scene.OnTriggerEnter(playerCollider);
    EXPECT_TRUE(princip2.activeSelf());

    // About 22.2 s after the entry the door animation must still be off, and by 22.8 s it must be
    // on. The trigger outlives that moment and is gone by about 24.2 s.
    w.StepFor(22.0f);
    EXPECT_FALSE(anim.activeSelf());
    w.StepFor(0.6f);
    EXPECT_TRUE(anim.activeSelf());
    EXPECT_EQ(w.Find("PortaCena"), nullptr);
    EXPECT_NE(w.Find("chainsawTrigger"), nullptr);
    w.StepFor(1.4f);
    EXPECT_EQ(w.Find("chainsawTrigger"), nullptr);
}

}  // namespace
