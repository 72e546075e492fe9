/*
 * Drives a small scene built from JSON through real touches, key presses and direct calls, and
 * checks what the pause and case screens do to the HUD, the stick, the sounds and the clock.
 * Separate worlds then exercise the FPS label, the memory label and the delayed removal of an
 * object. The shared thread is the global time scale: the menu and PausarTempo write it, Timer
 * waits by it, and the FPS figure must not depend on it. Simulated frames advance only when a test
 * steps its world, so each expectation describes the state after an exact number of frames.
 */
#include <gtest/gtest.h>

#include <regex>

#include "menus/FPSCounter.h"
#include "menus/MemoryInfo.h"
#include "menus/MenuButton.h"
#include "menus/PausarTempo.h"
#include "menus/Timer.h"
#include "platform/SystemInfo.h"
#include "support/TestWorld.h"

namespace {

// The HUD (menu and case buttons, joystick) and the two screens with their back buttons.
constexpr const char* kOverlay = R"({"objects": [
  {"name": "Som", "components": [{"type": "AudioSource", "playOnAwake": false, "ignoreListenerPause": true}]},
  {"name": "Todas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Menu", "components": [{"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1],
                                     "anchoredPosition": [-60, -60], "sizeDelta": [80, 80]}, {"type": "Button"}]},
    {"name": "Maleta", "components": [{"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1],
                                       "anchoredPosition": [-160, -60], "sizeDelta": [80, 80]}, {"type": "Button"}]},
    {"name": "Stick", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                      "anchoredPosition": [200, 200], "sizeDelta": [200, 200]},
                                     {"type": "VirtualJoystick"}]}]},
  {"name": "TelaMenu", "active": false, "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [
    {"name": "Voltar", "components": [{"type": "UIRect", "sizeDelta": [200, 80]}, {"type": "Button"}]}]},
  {"name": "TelaMaleta", "active": false, "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [
    {"name": "Voltar", "components": [{"type": "UIRect", "sizeDelta": [200, 80]}, {"type": "Button"}]}]},
  {"name": "Controle", "components": [{"type": "MenuButton",
    "joystick": {"ref": "Todas/Stick"}, "audioSource": {"ref": "Som"},
    "somMenu": "menu_abrir", "somMaleta": "maleta_abrir", "somBack": "menu_voltar",
    "menuButton": {"ref": "Todas/Menu"}, "maletaButton": {"ref": "Todas/Maleta"},
    "backButton": {"ref": "TelaMenu/Voltar"}, "back2Button": {"ref": "TelaMaleta/Voltar"},
    "menuTela": {"ref": "TelaMenu"}, "maletaTela": {"ref": "TelaMaleta"}, "todasUI": {"ref": "Todas"}}]}]})";

class InGameMenu : public ::testing::Test {
protected:
    // The scene is added and stepped before the lookups, so each test starts with the HUD up, both
    // screens hidden and the buttons already answering.
    void SetUp() override {
        w.AddObjects(kOverlay);
        w.Step();  // first frame: the listeners are bound
        sound = w.Find("Som")->GetComponent<AudioSource>();
        menu = w.Find("Controle")->GetComponent<MenuButton>();
    }
    // Press and release fall in separate frames, so the UI sees a full click. Finger 0 is used
    // throughout, which leaves other ids free for touches held at the same time.
    void Tap(Vector2 at) {
        w.Touch(0, TouchPhase::Began, at);
        w.Step();
        w.Touch(0, TouchPhase::Ended, at);
        w.Step();
    }
    // The clips of the one-shots sounding now.
    std::vector<std::string> Sounding() {
        // Voices are listed in the order they started, which the tests rely on: the last entry is
        // the newest sound.
        std::vector<std::string> out;
        for (const auto& v : sound->voices()) out.push_back(v.clip.name());
        return out;
    }
    SceneObject& Screen(const char* name) { return *w->Find("TelaMenu")->world().Find(name); }

    TestWorld w;
    // Both pointers refer to components living in w and are valid only as long as it is.
    AudioSource* sound = nullptr;
    MenuButton* menu = nullptr;
};

TEST_F(InGameMenu, MenuPausesHidesTheHudAndBackResumes) {
    auto& stick = *w.Find("Todas/Stick")->GetComponent<VirtualJoystick>();
    w.Touch(5, TouchPhase::Began, {260, 200});  // a thumb on the stick
    // The anchor is the top right corner of a 1280 by 720 screen, so the offset (-60, -60) puts
    // the button's centre at (1220, 660).
    Tap({1220, 660});
    EXPECT_TRUE(menu->menuOpen());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Find passes over inactive objects here, so a null result means the screen is hidden.
    EXPECT_TRUE(w.Find("TelaMenu"));
    EXPECT_FALSE(w.Find("Todas"));
    // Finger 5 was never lifted, yet the stick reads zero: hiding the HUD has to let go of it, or
    // the player would walk on after resuming.
    EXPECT_EQ(stick.Direction(), (Vector2{0, 0}));
    EXPECT_EQ(Sounding(), std::vector<std::string>{"menu_abrir"});

    Tap({640, 360});  // the back button on the pause screen, with the clock stopped
    EXPECT_FALSE(menu->menuOpen());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(w.Find("TelaMenu"));
    EXPECT_TRUE(w.Find("Todas"));
    EXPECT_EQ(Sounding(), (std::vector<std::string>{"menu_abrir", "menu_voltar"}));
}

TEST_F(InGameMenu, EitherBackResumesWhateverElseIsOpen) {
    // The handlers are called directly because the first one hides the HUD, and with it the case
    // button a finger would need to open the second screen.
    menu->Menu();
    menu->Maleta();
    EXPECT_EQ(Sounding(), (std::vector<std::string>{"menu_abrir", "maleta_abrir"}));
    menu->Back2();  // the pause screen is still up, yet the clock runs
    EXPECT_TRUE(menu->menuOpen());
    EXPECT_FALSE(menu->maletaOpen());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(w.Find("TelaMenu"));
    EXPECT_FALSE(w.Find("TelaMaleta"));
    EXPECT_EQ(Sounding().back(), "menu_voltar");
}

TEST_F(InGameMenu, TestKeysPauseAndResume) {
    w.KeyPress(Key::P);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // A further frame without the key shows that the pause holds by itself.
    w.Step();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    w.KeyPress(Key::R);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(InGameMenu, PausarTempoForcesTheClockBackOnTheNextFrame) {
    w.Add<PausarTempo>(w.Create("Pausa"));
    // The flag is static and so outlives any one world; setting it first makes the clearing
    // visible.
    PausarTempo::TempoScala = true;  // its first frame clears the flag
    w.Step();
    EXPECT_FALSE(PausarTempo::TempoScala);
    menu->Menu();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    w.Step();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Only the clock is overwritten; the menu's own state stays open, so the two can disagree.
    EXPECT_TRUE(menu->menuOpen());
}

TEST(FPSCounterTest, FirstFigureAfterTheIntervalCountsEveryFrameAndRoundsHalvesToEven) {
    struct Case {
        std::vector<float> deltas;
        std::string shown;
    };
    // The deltas are binary fractions, so their sums are exact. The second case gives 5 / 2.0 =
    // 2.5, shown as 2, and the third 7 / 2.0 = 3.5, shown as 4; rounding halves up would show 3
    // for the former, and truncating would show 3 for the latter.
    const Case cases[] = {
        {{0.125f, 0.125f, 0.125f, 0.125f, 0.125f}, "FPS: 8"},                        // 5 frames over 0.625 s
        {{0.125f, 0.125f, 0.125f, 0.125f, 1.5f}, "FPS: 2"},                          // 2.5
        {{0.0625f, 0.0625f, 0.0625f, 0.0625f, 0.0625f, 0.0625f, 1.625f}, "FPS: 4"},  // 3.5
    };
    for (const Case& c : cases) {
        TestWorld w;
        SceneObject& o = w.Create("FPS");
        auto& label = w.Add<Text>(o);
        auto& fps = w.Add<FPSCounter>(o);
        fps.texto = &label;
        Time::SetTimeScale(0.0f);  // real time: pausing does not stop it
        for (size_t i = 0; i + 1 < c.deltas.size(); ++i) w.Step(c.deltas[i]);
        // In the first two cases exactly 0.5 s has passed here, so the interval must be exceeded,
        // not just reached.
        EXPECT_EQ(label.text, "");  // not yet past half a second
        w.Step(c.deltas.back());
        EXPECT_EQ(label.text, c.shown);
        // The count starts again from zero once a figure is shown.
        EXPECT_EQ(fps.frames, 0);
    }
}

TEST(MemoryInfoTest, ShowsTheSystemAndAllocatorFigures) {
    // The first argument is already in megabytes and the other two are in bytes; the 7 bytes over
    // 5 MB do not show.
    EXPECT_EQ(MemoryInfo::Format(3800, 5 * 1048576LL + 7, 9 * 1048576LL),
              "Total RAM: 3800 MB\nAllocated RAM: 5 MB\nReserved RAM: 9 MB");
    TestWorld w;
    SceneObject& o = w.Create("Memoria");
    auto& label = w.Add<Text>(o);
    w.Add<MemoryInfo>(o).memoryText = &label;
    w.Step();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(label.text, m,
                                 std::regex("Total RAM: (\\d+) MB\nAllocated RAM: (\\d+) MB\nReserved RAM: (\\d+) MB")))
        << label.text;
    EXPECT_EQ(std::stoll(m[1]), SystemInfo::systemMemorySize());
    EXPECT_GT(std::stoll(m[1]), 0);
    // The match refers into label.text, which the next step rewrites, so the number is copied out
    // first.
    long long allocated = std::stoll(m[2]);
    EXPECT_GE(std::stoll(m[3]), allocated);
    // The figures are live: a big allocation shows on the next frame.
    std::vector<char> big(96u << 20, 1);
    w.Step();
    ASSERT_TRUE(std::regex_match(
        label.text, m, std::regex("Total RAM: (\\d+) MB\nAllocated RAM: (\\d+) MB\nReserved RAM: (\\d+) MB")));
    // The buffer is 96 MB; the margin of 6 leaves room for other memory being released between the
    // two readings.
    EXPECT_GE(std::stoll(m[2]), allocated + 90);
    EXPECT_EQ(big[12345], 1);
}

TEST(TimerTest, RemovesItsObjectAfterTheDelayInScaledTime) {
    {
        TestWorld w;
        SceneObject& o = w.Create("Efeito");
        w.Add<Timer>(o).delay = 0.0f;
        w.Step();  // gone at the end of its first frame
        EXPECT_EQ(w.Find("Efeito"), nullptr);
    }
    {
        TestWorld w;
        SceneObject& o = w.Create("Efeito");
        w.Add<Timer>(o).delay = 0.5f;
        w.Step(0.1f);
        Time::SetTimeScale(0.0f);
        // Two seconds of frames pass, four times the delay, so a timer on real time would have
        // removed the object.
        w.StepFrames(20, 0.1f);  // paused: no time passes for it
        Time::SetTimeScale(1.0f);
        // Scaled time is now about 0.1 + 0.3 = 0.4 s, short of the delay. The two frames after the
        // check bring it to about 0.6 s, clear of any rounding around 0.5.
        w.StepFrames(3, 0.1f);
        EXPECT_NE(w.Find("Efeito"), nullptr);
        w.StepFrames(2, 0.1f);
        EXPECT_EQ(w.Find("Efeito"), nullptr);
    }
}

}  // namespace
