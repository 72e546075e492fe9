#include <gtest/gtest.h>

#include "engine/video/VideoSystem.h"
#include "menus/TempDataManager.h"
#include "menus/VideoPlay.h"
#include "platform/Audio.h"
#include "platform/UI.h"
#include "player/PlayerController.h"
#include "support/TestWorld.h"

namespace {

class EndProbe final : public Behaviour {
public:
    int hits = 0;
    void Hit() { ++hits; }
    // Publishes Hit under its name, which is how the "method": "Hit" entry in the scene's _events
    // finds it.
    void Reflect(Reflector& r) override { r.Method("Hit", &EndProbe::Hit); }
};
REGISTER_COMPONENT(EndProbe);

// The HUD with the joystick, the game camera, and a cut-scene root holding the video object
// (camera, player, VideoPlay) with its skip button in the middle of the screen.
std::string Scene(bool noPlayer, bool active = true) {
    // ACTIVE and NOPLAYER are placeholders, so the text is valid JSON only after both are replaced
    // below. The search is case-sensitive and takes the first match, so the keys "active" and
    // "_noPlayer" are not hit; the lengths 6 and 8 must match the words.
    std::string s = R"({"objects": [
      {"name": "Probe", "components": [{"type": "EndProbe"}]},
      {"name": "CamGame"},
      {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Stick", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                          "anchoredPosition": [200, 200], "sizeDelta": [200, 200]},
                                         {"type": "VirtualJoystick"}]}]},
      {"name": "Corte", "active": ACTIVE, "children": [
        {"name": "Video", "components": [
          {"type": "Camera"}, {"type": "VideoPlayer", "clip": "corte"}, {"type": "Canvas", "sortingOrder": 10},
          {"type": "VideoPlay", "_allUi": {"ref": "HUD"}, "_camGame": {"ref": "CamGame"},
           "_noPlayer": NOPLAYER, "_andInvokeEvent": true,
           "_events": [{"target": {"ref": "Probe"}, "method": "Hit"}]}],
         "children": [{"name": "Pular", "components": [{"type": "UIRect", "sizeDelta": [200, 80]},
                                                       {"type": "Button"}]}]}]}]})";
    s.replace(s.find("NOPLAYER"), 8, noPlayer ? "true" : "false");
    s.replace(s.find("ACTIVE"), 6, active ? "true" : "false");
    return s;
}

class VideoPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerController::paraMovimento = false;
        w->GetSystem<VideoSystem>()->DefineClip(
            "corte",
            VideoSystem::ParseClip(R"({"slides": [{"start": 0, "duration": 1, "title": "Aldeia"}]})", "corte"));
        music = &w.Add<AudioSource>(w.Create("Musica"));
        music->clip = "vento";
        music->loop = true;
        music->Play();
    }
    void TearDown() override { PlayerController::paraMovimento = false; }
    EndProbe& probe() { return *w.Find("Probe")->GetComponent<EndProbe>(); }
    // A root object, active or not.
    SceneObject& Root(const char* name) {
        for (SceneObject* o : w->RootObjects())
            if (o->name() == name) return *o;
        throw std::runtime_error(name);
    }

    TestWorld w;
    AudioSource* music = nullptr;
};

TEST_F(VideoPlayTest, CutSceneHoldsTheGameUntilTheVideoEndsThenFiresItsEvents) {
    // A thumb is on the stick when the cut-scene starts.
    w.AddObjects(Scene(false, false));
    SceneObject& corte = Root("Corte");
    // The touch lands 60 to the right of the stick's position at (200, 200), which gives a
    // positive horizontal value.
    w.Touch(0, TouchPhase::Began, {260, 200});
    w.Step();
    auto& stick = *w.Find("HUD/Stick")->GetComponent<VirtualJoystick>();
    ASSERT_GT(stick.Horizontal(), 0.0f);

    corte.SetActive(true);
    // No frame runs between the activation and these checks, so the cut-scene must take hold at
    // once. The stick must drop its input too, though the thumb is never lifted.
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_FALSE(w.Find("HUD"));
    EXPECT_FALSE(w.Find("CamGame"));
    EXPECT_TRUE(PlayerController::paraMovimento);
    EXPECT_EQ(stick.Direction(), (Vector2{0, 0}));
    double held = music->time();

    // The video runs in real time while the game's clock stands still.
    float scaled = Time::time();
    // 90 frames of 0.01 s make 0.9 s, just short of the clip's one second. The 12 frames further
    // down bring it to 1.02 s, just past the end.
    w.StepFrames(90, 0.01f);
    auto* play = w.Find("Corte/Video")->GetComponent<VideoPlay>();
    EXPECT_TRUE(play->videoPlayer()->isPlaying());
    EXPECT_EQ(Time::time(), scaled);
    EXPECT_DOUBLE_EQ(music->time(), held);
    EXPECT_EQ(probe().hits, 0);
    w.StepFrames(12, 0.01f);

    EXPECT_FALSE(w.Find("Corte"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_TRUE(w.Find("HUD"));
    EXPECT_TRUE(w.Find("CamGame"));
    EXPECT_FALSE(PlayerController::paraMovimento);
    EXPECT_EQ(probe().hits, 1);
}

TEST_F(VideoPlayTest, SkippingEndsTheCutSceneAsTheEndWould) {
    w.AddObjects(Scene(false));
    w.Step();
    // A tap on the skip button, while the clock is stopped.
    w.Touch(1, TouchPhase::Began, {640, 360});
    // Press and release need a frame each, so that the button sees both and counts a click.
    w.Step();
    w.Touch(1, TouchPhase::Ended, {640, 360});
    w.Step();  // the click stops the video; this frame's update ends the cut-scene
    EXPECT_FALSE(w.Find("Corte"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_TRUE(w.Find("HUD"));
    EXPECT_EQ(probe().hits, 1);
}

TEST_F(VideoPlayTest, LeavingTheSceneDuringTheVideoResumesTheGameWithoutTheHud) {
    w.AddObjects(Scene(false));
    w.Step();
    // The scene goes with the cut-scene still on: the HUD is freed before the video's root.
    w->Destroy(Root("HUD"));
    w->Destroy(Root("Corte"));
    w.Step();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_FALSE(PlayerController::paraMovimento);
    EXPECT_TRUE(w.Find("CamGame"));
    // The end events fire on this way out as well, and once only.
    EXPECT_EQ(probe().hits, 1);
}

TEST_F(VideoPlayTest, WithNoPlayerItStopsTimeAndSoundButLeavesTheHudAlone) {
    w.AddObjects(Scene(true));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_TRUE(w.Find("HUD"));
    EXPECT_TRUE(w.Find("CamGame"));
    EXPECT_FALSE(PlayerController::paraMovimento);
    // 105 frames of 0.01 s are 1.05 s, enough for the one-second clip to end by itself.
    w.StepFrames(105, 0.01f);
    EXPECT_FALSE(w.Find("Corte"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_TRUE(w.Find("HUD"));
    EXPECT_FALSE(PlayerController::paraMovimento);
    EXPECT_EQ(probe().hits, 1);
}

}  // namespace

namespace {

TEST(ShippedOpening, PlaysTheTitleSequenceUntilSkippedThenGoesOnToTheVillage) {
    PlayerController::paraMovimento = false;
    TestWorld w;
    w.AddObjects(R"({"objects": [{"name": "Dados", "components": [{"type": "TempDataManager"}]}]})");
    w->KeepAcrossLoads(*w.Find("Dados"));
    w->LoadScene(w->BuildIndexOf("Opening"));
    w.Step();
    auto* player = w->FindObjectOfType<VideoPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_GT(player->clip.length(), 20.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // The wind goes on through the cut-scene's sound pause.
    EXPECT_TRUE(w.Find("Vento")->GetComponent<AudioSource>()->isPlaying());
    w.StepFrames(120);
    ASSERT_NE(player->currentCaption(), nullptr);
    EXPECT_FALSE(player->currentCaption()->title.empty());
    const Vector2 pular = ScreenRectOf(*w.Find("Cutscene/Video/Pular")).center();
    w.Touch(0, TouchPhase::Began, pular);
    w.Step();
    w.Touch(0, TouchPhase::Ended, pular);
    w.Step();
    EXPECT_EQ(w.Find("Cutscene"), nullptr);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Its end sends the game on to the village through the loading screen.
    EXPECT_EQ(TempDataManager::instance->_nextSceneName, "Aldeia");
    w.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Tela Load");
    for (int i = 0; i < 60 && SceneManager::GetActiveScene().name != "Aldeia"; ++i) w.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Aldeia");
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
}

// The closing scene, started on its own (as `--scene Fim` does): no earlier scene left a holder,
// yet when its video ends the game goes back to the menu as it does at the end of a play.
TEST(ShippedOpening, StartedOnItsOwnGoesOnToTheVillageWhenSkipped) {
    PlayerController::paraMovimento = false;
    TestWorld w;
    ASSERT_FALSE(TempDataManager::instance);
    w->LoadScene(w->BuildIndexOf("Opening"));
    w.Step();
    w.StepFrames(30);
    const Vector2 pular = ScreenRectOf(*w.Find("Cutscene/Video/Pular")).center();
    w.Touch(0, TouchPhase::Began, pular);
    w.Step();
    w.Touch(0, TouchPhase::Ended, pular);
    w.Step();
    for (int i = 0; i < 120 && SceneManager::GetActiveScene().name != "Aldeia"; ++i) w.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Aldeia") << "the opening started alone never went on";
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
}

TEST(ShippedEnding, StartedOnItsOwnEndsBackAtTheMenu) {
    PlayerController::paraMovimento = false;
    TestWorld w;
    ASSERT_FALSE(TempDataManager::instance);
    w->LoadScene(w->BuildIndexOf("Fim"));
    w.Step();
    auto* player = w->FindObjectOfType<VideoPlayer>();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->isPlaying());
    // Let the video run out: real time, as the cut-scene stops the game's clock.
    for (int i = 0; i < 60 * 30 && SceneManager::GetActiveScene().name == "Fim"; ++i) w.Step();
    ASSERT_NE(SceneManager::GetActiveScene().name, "Fim") << "the closing scene never ended";
    for (int i = 0; i < 60 && SceneManager::GetActiveScene().name != "Menu"; ++i) w.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Warning), 0);
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
}

}  // namespace
