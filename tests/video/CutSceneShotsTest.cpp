// The opening and the closing as shots over the village, played by the shipped scenes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/video/VideoSystem.h"
#include "platform/Camera.h"
#include "platform/Rendering.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "platform/Video.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

std::string ErrorLines(TestWorld& w) {
    std::string out;
    for (const auto& l : w.Log().Lines(LogLevel::Error)) out += l + "\n";
    return out;
}

// Open has to run before RunTo and ExpectOnKey, which use the pointers it fills. Those pointers
// belong to the loaded scene, so they hold only until the cut-scene goes; a test that moves to
// another scene calls Open again before it touches them.
class CutSceneShotsTest : public ::testing::Test {
protected:
    // The world is a member, so it is already built when this runs and still alive in TearDown.
    void SetUp() override { ClassWide::Neutral(); }
    void TearDown() override { ClassWide::Neutral(); }

    // ASSERT macros need a void function, so what Open finds goes into the members rather than
    // being returned.
    void Open(const char* scene) {
        w->LoadScene(w->BuildIndexOf(scene));
        w.Step();
        ASSERT_EQ(w->activeScene().name, scene);
        video = w.Find("Cutscene/Video");
        ASSERT_NE(video, nullptr);
        player = video->GetComponent<VideoPlayer>();
        camera = video->GetComponent<Camera>();
        ASSERT_TRUE(player && camera);
        // Nothing here calls Play: the shipped scene has to have started its clip by itself within
        // that first step.
        ASSERT_TRUE(player->isPlaying());
    }
    // Frames of 10 ms until the clip is `t` seconds in.
    void RunTo(double t) {
        // Stops on the first frame at or past t, so the clip may stand slightly beyond it, which
        // the callers' tolerances absorb. It only runs forward; a time already passed returns at
        // once. The cap of 5000 frames, 50 s of game time, keeps a stalled clip from hanging the
        // test.
        for (int i = 0; i < 5000 && player->time() < t; ++i) w.Step(0.01f);
    }
    // The camera stands on the key and looks at its target.
    void ExpectOnKey(const VideoKey& k, float tolerance) {
        const Transform& t = video->transform();
        EXPECT_LT(Vector3::Distance(t.position(), k.position), tolerance);
        // A dot product above 0.995 allows the view to be about 5.7 degrees off the line from key
        // to target.
        EXPECT_GT(Vector3::Dot(t.forward(), (k.target - k.position).normalized()), 0.995f);
        // A key whose field of view is not above zero gives nothing to compare the camera with.
        if (k.fieldOfView > 0) {
            EXPECT_NEAR(camera->fieldOfView, k.fieldOfView, 0.5f);
        }
    }

    TestWorld w;
    SceneObject* video = nullptr;
    VideoPlayer* player = nullptr;
    Camera* camera = nullptr;
};

TEST_F(CutSceneShotsTest, TheOpeningFliesItsKeysOverTheVillageWithItsCaptionsOnTime) {
    Open("Opening");
    // The village's own set and lights are what the shots show.
    for (const char* part : {"CasaC/roof", "CasaA", "Tocha4/flame", "Poco", "Lua"}) {
        EXPECT_NE(w.Find(part), nullptr) << part;
    }
    EXPECT_NE(w.Find("Lua")->GetComponent<Light>(), nullptr);
    EXPECT_EQ(video->transform().Find("Pular")->gameObject().activeInHierarchy(), true);

    const std::vector<VideoShot>& shots = player->clip.shots();
    ASSERT_GE(shots.size(), 4u);
    // Three keys at least, so that keys[1] below is a middle key and not the last one.
    ASSERT_GE(shots.back().keys.size(), 3u);

    // On the forest road: the first key, before any caption.
    RunTo(shots[0].start + 0.05);
    ExpectOnKey(shots[0].keys.front(), 0.05f);
    // Kept as a copy, because the camera flies on and the title shot is measured against this
    // place.
    const Vector3 onTheRoad = video->transform().position();
    EXPECT_EQ(player->currentCaption(), nullptr);
    EXPECT_LT(player->shotAlpha(), 0.2f);  // fading in from black

    RunTo(3.0);
    ASSERT_NE(player->currentCaption(), nullptr);
    EXPECT_EQ(player->currentCaption()->title, "A estrada da floresta");
    EXPECT_FLOAT_EQ(player->captionAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(player->shotAlpha(), 1.0f);

    // The title shot, on its middle key over the square.
    const VideoShot& title = shots.back();
    // A key's time counts from the start of its shot, so the shot's own start is added to get clip
    // time.
    RunTo(title.start + title.keys[1].at);
    ExpectOnKey(title.keys[1], 0.1f);
    EXPECT_GT(Vector3::Distance(onTheRoad, video->transform().position()), 20.0f);
    ASSERT_NE(player->currentCaption(), nullptr);
    EXPECT_EQ(player->currentCaption()->title, "ALDEIA");

    // Past the clip's end the cut-scene goes and the game goes on to the village.
    // (The player goes with its scene: no more looking at it.)
    const double left = player->clip.length() - player->time();
    // The limit is the rest of the clip at 100 frames a second plus 3 s for the change of scene:
    // with 2.5 s left, 250 + 300 = 550 frames.
    for (int i = 0; i < static_cast<int>(left * 100) + 300 && w->activeScene().name != "Aldeia"; ++i) w.Step(0.01f);
    EXPECT_EQ(w->activeScene().name, "Aldeia");
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0) << ErrorLines(w);
}

TEST_F(CutSceneShotsTest, SkippingMidShotGoesOnToTheNextScene) {
    struct Case {
        const char* scene;
        double at;  // seconds into the clip, in a shot after the first
        const char* next;
    };
    for (const Case& c : {Case{"Opening", 8.0, "Aldeia"}, Case{"Fim", 6.0, "Menu"}}) {
        SCOPED_TRACE(c.scene);
        // SetUp runs once for the whole test, so the second scene needs its own reset.
        ClassWide::Neutral();
        Open(c.scene);
        RunTo(c.at);
        ASSERT_NE(player->currentShot(), nullptr);
        // Compares addresses, not contents: currentShot points into the clip's own list of shots.
        EXPECT_NE(player->currentShot(), &player->clip.shots().front());
        // Worked out before the touch, since the button goes away with the cut-scene. Press and
        // release then get a step each.
        const Vector2 pular = ScreenRectOf(video->transform().Find("Pular")->gameObject()).center();
        w.Touch(0, TouchPhase::Began, pular);
        w.Step();
        w.Touch(0, TouchPhase::Ended, pular);
        w.Step();
        EXPECT_EQ(w.Find("Cutscene"), nullptr) << "the skip did not end the cut-scene";
        EXPECT_EQ(Time::timeScale(), 1.0f);
        for (int i = 0; i < 200 && w->activeScene().name != c.next; ++i) w.Step();
        EXPECT_EQ(w->activeScene().name, c.next);
    }
    // Both cases share one world, so this one check covers the log of the two runs.
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0) << ErrorLines(w);
}

// Slide clips still play as they did; shot clips read both ways; a bad one says what and where.
TEST(CutSceneClipTest, ReadsSlidesAndShotsAndRefusesABadClipNamingIt) {
    const VideoClipData slides = VideoSystem::ParseClip(
        R"({"slides": [{"start": 0, "duration": 2, "title": "Um", "background": [0.2, 0, 0]}]})", "cartao.json");
    EXPECT_EQ(slides.slides.size(), 1u);
    EXPECT_TRUE(slides.shots.empty());
    EXPECT_FLOAT_EQ(slides.length, 2.0f);

    const VideoClipData shots = VideoSystem::ParseClip(R"({
        "shots": [{"duration": 2, "ease": "linear", "keys": [
                     {"at": 0, "position": [0, 1, 0], "target": [0, 1, 5]},
                     {"at": 2, "position": [4, 1, 0], "target": [4, 1, 5], "fov": 40}]},
                  {"duration": 3, "keys": [{"position": [0, 9, 0], "target": [0, 0, 9]}]}],
        "captions": [{"start": 4, "duration": 2, "subtitle": "Fim"}]})",
                                                       "tomada.json");
    ASSERT_EQ(shots.shots.size(), 2u);
    EXPECT_FLOAT_EQ(shots.shots[1].start, 2.0f);  // on after the one before
    // The shots end at 2 + 3 = 5 s and the caption at 4 + 2 = 6 s; the later end gives the length.
    EXPECT_FLOAT_EQ(shots.length, 6.0f);          // the caption's end
    // Linear easing at 1 s of 2 is halfway, so x goes from 0 towards 4 and stands at 2. The field
    // of view is not blended from the first key, which has none: it is already 40.
    const VideoPose mid = ShotPoseAt(shots.shots[0], 1.0f);
    EXPECT_NEAR(mid.position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(mid.fieldOfView, 40.0f, 1e-5f);  // the only key that sets one

    // Each row pairs a clip with a fragment its error must contain, so a message may be reworded
    // around the fragment but not lose it. A key at 2 s in a shot of 1 s, for example, must be
    // reported as after the shot's end.
    const char* bad[][2] = {
        {"{}", "'slides' or of 'shots'"},
        {R"({"captions": [{"title": "A"}]})", "'captions' lie over shots"},
        {R"({"shots": [{"keys": []}]})", "keys"},
        {R"({"shots": [{"keys": [{"position": [0, 1, 0]}]}]})", "'target' is missing"},
        {R"({"shots": [{"keys": [{"position": [0, 1], "target": [0, 1, 2]}]}]})", "[x, y, z]"},
        {R"({"shots": [{"keys": [{"position": [0, 1, 0], "target": [0, 1, 0]}]}]})", "differ"},
        {R"({"shots": [{"duration": 1, "keys": [{"at": 2, "position": [0, 1, 0], "target": [1, 1, 0]}]}]})",
         "after the shot's end"},
        {R"({"shots": [{"keys": [{"at": 2, "position": [0, 1, 0], "target": [1, 1, 0]},
                                 {"at": 1, "position": [0, 1, 0], "target": [1, 1, 0]}]}]})",
         "not before"},
        {R"({"shots": [{"ease": "bounce", "keys": [{"at": 1, "position": [0, 1, 0], "target": [1, 1, 0]}]}]})",
         "'ease'"},
        {R"({"shots": [{"keys": [{"at": 1, "position": [0, 1, 0], "target": [1, 1, 0], "fov": 200}]}]})", "fov"},
        {R"({"shots": [{"cut": true, "keys": [{"at": 1, "position": [0, 1, 0], "target": [1, 1, 0]}]}]})",
         "unknown key 'cut'"},
        {R"({"shots": [{"keys": [{"at": 1, "position": [0, 1, 0], "target": [1, 1, 0]}]}],
            "captions": [{"background": [0, 0, 0]}]})",
         "unknown key 'background'"},
    };
    for (const auto& [text, says] : bad) {
        SCOPED_TRACE(text);
        try {
            (void)VideoSystem::ParseClip(text, "content/video/mau.json");
            // Reached only when the parser accepts the clip. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const SceneDataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("content/video/mau.json"), std::string::npos) << what;
            EXPECT_NE(what.find(says), std::string::npos) << what;
        }
    }
}

// A bad clip file met in play stops with its error, naming the file, rather than playing nothing.
TEST(CutSceneClipTest, ABadClipFileIsRefusedWhenPlayed) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("aldeia_clip_" + std::to_string(::getpid()));
    fs::create_directories(dir / "video");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the world reads it.
    std::ofstream(dir / "video" / "mau.json") << R"({"shots": [{"keys": [{"position": [0, 1, 0]}]}]})";
    {
        // The inner block ends the world's life before its folder is removed.
        TestWorld w(dir);
        VideoPlayer& p = w.Add<VideoPlayer>(w.Create("Video"));
        p.clip = "mau";
        try {
            // The error may come from either call, Play or the isPlaying query after it; the test
            // accepts both.
            p.Play();
            (void)p.isPlaying();
            ADD_FAILURE() << "played a bad clip";
        } catch (const SceneDataError& e) {
            EXPECT_NE(std::string(e.what()).find("mau.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("'target' is missing"), std::string::npos) << e.what();
        }
    }
    fs::remove_all(dir);
}

}  // namespace
