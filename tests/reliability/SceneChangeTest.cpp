// Found by the soak under AddressSanitizer: a destroy still queued for an object that a scene
// change then freed reached the freed object at the end of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/Recorder.h"
#include "support/TestWorld.h"

namespace {

// Destroys its peer when it goes, as a behaviour cleaning up what it spawned would.
class DestroysPeer final : public Behaviour {
public:
    Ref<SceneObject> peer;
    void Reflect(Reflector& r) override { r.Field("peer", peer); }
    void OnDestroy() override {
        if (peer) world().Destroy(*peer);
    }
};
REGISTER_COMPONENT(DestroysPeer);

int Count(const std::string& call) {
    const auto& calls = Recorder::Calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// A scene of one empty object ("Opening" of the menus' test content), restarted as the game-over
// screen restarts the village.
constexpr int kScene = 2;
std::filesystem::path Content() { return TestWorld::SourceDir() / "tests/menus/content"; }

TEST(SceneChange, APeerDestroyedByAnOnDestroyOfTheOldSceneGoesOnce) {
    Recorder::Calls().clear();
    TestWorld w(Content());
    w->LoadScene(kScene);
    w.Step();
    SceneObject& owner = w.Create("Dono");
    SceneObject& peer = w.Create("Par");
    w.Add<Recorder>(peer).label = "par";
    w.Add<DestroysPeer>(owner).peer = &peer;
    w.Step();
    w->LoadScene(kScene);
    w.StepFrames(2);
    EXPECT_EQ(Count("par.OnDestroy"), 1);
    EXPECT_EQ(w.Find("Par"), nullptr);
    EXPECT_NE(w.Find("Opening"), nullptr);
}

TEST(SceneChange, ADestroyAskedJustBeforeTheSceneChangeIsDropped) {
    Recorder::Calls().clear();
    TestWorld w(Content());
    w->LoadScene(kScene);
    w.Step();
    SceneObject& peer = w.Create("Par");
    w.Add<Recorder>(peer).label = "par";
    w.Step();
    // The load and the destroy both asked between frames: the load frees it at the next frame's
    // start, and the queued destroy must then find nothing.
    w->LoadScene(kScene);
    w->Destroy(peer);
    w.StepFrames(2);
    EXPECT_EQ(Count("par.OnDestroy"), 1);
    EXPECT_EQ(w.Find("Par"), nullptr);
}

}  // namespace
