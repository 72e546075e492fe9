// The village sent to the background (a phone's home button) or, on a desktop, its window losing
// focus: through SDL's events as the windowed host handles them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/save/SaveFile.h"
#include "engine/save/SaveSystem.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/sdl/SdlHost.h"
#include "engine/sdl/SdlInput.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

// The event is zeroed first, so only its type carries meaning. That suffices here because SDL's
// application lifecycle events have no payload of their own.
SDL_Event AppEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// SDL reports focus changes as one event type, SDL_WINDOWEVENT, with the actual change in the
// window.event field.
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string Read(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One way of leaving the game, paired with the event that undoes it. The name ends up in both the
// test's name and its scratch directory, so it must be unique and made of characters gtest
// accepts.
struct Leaving {
    const char* name;
    SDL_Event away, back;
};
// gtest finds this by overload when it prints a parameter; otherwise it would dump the raw bytes
// of both events.
void PrintTo(const Leaving& l, std::ostream* os) { *os << l.name; }

class BackgroundTest : public ::testing::TestWithParam<Leaving> {
protected:
    void SetUp() override {
        // Both tests of one parameter share this path within a process, so leftovers are cleared
        // before the world opens its preferences there.
        fs::remove_all(dir);
        fs::create_directories(dir);
        w = std::make_unique<TestWorld>(fs::path{}, prefs().string());
        (*w)->LoadScene((*w)->BuildIndexOf("Aldeia"));
        w->StepFrames(2);
        (*w)->GetSystem<SaveSystem>()->Flush();
    }
    void TearDown() override {
        // The world goes before the directory that holds its files.
        w.reset();
        fs::remove_all(dir);
    }
    [[nodiscard]] fs::path prefs() const { return dir / "prefs.json"; }
    // One frame of the windowed host: the events, what the host does after them, the frame.
    void HostFrame(const SDL_Event* e = nullptr) {
        // Read before Handle, so AfterEvents can compare it with the input's count after the event
        // and notice a leave in this frame.
        const int leaves = input.leaveCount();
        if (e) input.Handle(*e, (*w)->input());
        SdlHost::AfterEvents(w->world(), input, device.open() ? &device : nullptr, leaves);
        w->Step();
    }
    // A path that Find does not resolve counts as hidden, and so does an active object under an
    // inactive parent.
    [[nodiscard]] bool Shown(const char* path) {
        SceneObject* o = w->Find(path);
        return o && o->activeInHierarchy();
    }

    // The process id keeps concurrent runs apart, and the parameter's name separates phone from
    // desktop.
    fs::path dir = fs::temp_directory_path() / ("aldeia_bg_" + std::to_string(::getpid()) + "_" +
                                                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                "_" + std::string(GetParam().name));
    std::unique_ptr<TestWorld> w;
    SdlInput input;
    SdlAudioDevice device;  // SDL's dummy driver in the test runs; a machine without one plays silent
};

TEST_P(BackgroundTest, PausesWithThePauseMenuWritesTheSaveAndPreferencesAndStaysPausedOnReturn) {
    ASSERT_TRUE(Shown("HUD/Todas"));
    ASSERT_FALSE(Shown("HUD/TelaMenu"));
    const std::string save = SaveSystem::DefaultPathFor(prefs().string());
    // With the earlier file gone, a save found below must have been written after this point.
    fs::remove(save);
    (*w)->MakeCurrent();
    PlayerPrefs::SetInt("Outfits", 3);  // set in play, not yet written

    HostFrame(&GetParam().away);
    (*w)->GetSystem<SaveSystem>()->Flush();
    EXPECT_TRUE(Shown("HUD/TelaMenu"));
    EXPECT_FALSE(Shown("HUD/Todas"));
    EXPECT_EQ((*w)->time().timeScale, 0.0f);
    EXPECT_TRUE(input.soundHeld());
    if (device.open()) {
        EXPECT_EQ(SDL_GetAudioDeviceStatus(device.id()), SDL_AUDIO_PAUSED);
    }
    nlohmann::json game;
    std::string why;
    ASSERT_TRUE(SaveFile::Decode(Read(save), game, why)) << why;
    EXPECT_EQ(game["motivo"], "segundo plano");
    EXPECT_NE(Read(prefs()).find("\"Outfits\": 3"), std::string::npos) << Read(prefs());

    // Back in front: the sound plays again, the game waits for the player.
    HostFrame(&GetParam().back);
    // Thirty frames without events show that the pause holds, not merely that it survives the
    // returning frame.
    for (int i = 0; i < 30; ++i) HostFrame();
    EXPECT_FALSE(input.soundHeld());
    if (device.open()) {
        EXPECT_EQ(SDL_GetAudioDeviceStatus(device.id()), SDL_AUDIO_PLAYING);
    }
    EXPECT_TRUE(Shown("HUD/TelaMenu"));
    EXPECT_EQ((*w)->time().timeScale, 0.0f);

    // The press and release fall in separate frames, making a full tap. Only this tap brings
    // timeScale from 0 back to 1.
    const Vector2 voltar = ScreenRectOf(*w->Find("HUD/TelaMenu/Voltar")).center();
    w->Touch(9, TouchPhase::Began, voltar);
    HostFrame();
    w->Touch(9, TouchPhase::Ended, voltar);
    HostFrame();
    EXPECT_FALSE(Shown("HUD/TelaMenu"));
    EXPECT_TRUE(Shown("HUD/Todas"));
    EXPECT_EQ((*w)->time().timeScale, 1.0f);
}

// The case screen already holds timeScale at 0, so leaving must not put the pause menu in its
// place.
TEST_P(BackgroundTest, TheOpenCaseStaysTheScreenShown) {
    const Vector2 maleta = ScreenRectOf(*w->Find("HUD/Todas/BotaoMaleta")).center();
    w->Touch(9, TouchPhase::Began, maleta);
    HostFrame();
    w->Touch(9, TouchPhase::Ended, maleta);
    HostFrame();
    ASSERT_TRUE(Shown("HUD/TelaMaleta"));
    HostFrame(&GetParam().away);
    HostFrame(&GetParam().back);
    EXPECT_TRUE(Shown("HUD/TelaMaleta"));
    EXPECT_FALSE(Shown("HUD/TelaMenu"));
    EXPECT_EQ((*w)->time().timeScale, 0.0f);
}

// The last argument names each instance after its parameter, so a test ends in /phone or /desktop
// instead of /0 or /1.
INSTANTIATE_TEST_SUITE_P(Leavings, BackgroundTest,
                         ::testing::Values(Leaving{"phone", AppEvent(SDL_APP_WILLENTERBACKGROUND),
                                                   AppEvent(SDL_APP_DIDENTERFOREGROUND)},
                                           Leaving{"desktop", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                                                   WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}),
                         [](const ::testing::TestParamInfo<Leaving>& i) { return std::string(i.param.name); });

}  // namespace
