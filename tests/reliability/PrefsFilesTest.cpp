// Preferences files as a player's machine may hold them: a FIFO, a link to a device, a file a
// hand edit broke. The game starts on the defaults without hanging or writing over what is not
// its file, shows the warning, and a save keeps every setting that could be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "menus/TempDataManager.h"
#include "platform/UI.h"
#include "reliability/GameProcess.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test processes running at the same time out of each other's
// files.
fs::path Folder() {
    auto d = fs::temp_directory_path() / ("aldeia-prefs-files-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

// Gives a path with nothing at it, and no ".bad" copy beside it from an earlier case; "menu.json"
// is used by four cases in turn. A symlink is removed itself, never its target.
fs::path Fresh(const std::string& name) {
    const fs::path p = Folder() / name;
    fs::remove_all(p);
    fs::remove(p.string() + ".bad");
    return p;
}

// Binary mode keeps the bytes exact for comparison; a file that can't be opened reads as an empty
// string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// lstat does not follow links, so a link to /dev/null gives S_IFLNK rather than the device's type.
// 0 means nothing could be examined at the path.
mode_t TypeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST(PrefsFiles, WhatIsNotARegularFileIsRefusedOnceAndLeftAsItWas) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    // Each entry goes wrong differently when read as a file: a FIFO with no writer blocks on open,
    // /dev/zero and /dev/urandom never end, /dev/null is empty at once, and a folder can't be read
    // as a stream of bytes.
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); }},
        {"null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = Fresh(c.name);
        c.make(p);
        const mode_t before = TypeOf(p);
        const game_process::Ended e =
            game_process::Run({"--headless", "--mute", "--frames", "3", "--prefs", p.string()}, 60);
        ASSERT_FALSE(e.timedOut) << e.output;
        EXPECT_EQ(e.status, 0) << e.output;
        EXPECT_EQ(e.Count("[warning] preferências em " + p.string() + " recusadas"), 1) << e.output;
        // A save that put a regular file in place of the link or FIFO would change the type from
        // S_IFLNK or S_IFIFO to S_IFREG.
        EXPECT_EQ(TypeOf(p), before);
        fs::remove_all(p);
    }
}

TEST(PrefsFiles, AnUnreadableStoreIsShownAsAWarningAtStart) {
    const fs::path p = Fresh("overflow.json");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // game starts. 1e400 is well-formed JSON but beyond a double's limit of about 1.8e308.
    std::ofstream(p) << R"({"TextureQuality": 2, "Scrollbar": 1e400, "Outfits": 3})";
    const game_process::Ended e =
        game_process::Run({"--headless", "--mute", "--frames", "3", "--prefs", p.string()}, 60);
    ASSERT_EQ(e.status, 0) << e.output;
    EXPECT_TRUE(e.Says("[warning] preferências ilegíveis em " + p.string())) << e.output;
}

// The shipped main menu over a store: the player opens the options and leaves them, which saves.
class MenuOverStore {
public:
    explicit MenuOverStore(const fs::path& store) : w({}, store.string()) {
        ClassWide::Neutral();
        // Class-wide state outlives a world, so it is cleared before the scene loads; otherwise
        // one case would carry into the next.
        TempDataManager::instance = nullptr;
        w->LoadScene(w->BuildIndexOf("Menu"));
        w.StepFor(3.2f);  // logo, then the touch prompt
    }
    // Press and release each get their own frame, with the same finger id, so the menu sees a
    // whole tap at the centre of the object.
    void Tap(const std::string& path) {
        SceneObject* o = w.Find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        const Vector2 at = ScreenRectOf(*o).center();
        w.Touch(7, TouchPhase::Began, at);
        w.Step();
        w.Touch(7, TouchPhase::Ended, at);
        w.Step();
    }
    void OpenAndLeaveTheOptions() {
        Tap("Canvas/Toque");
        Tap("Canvas/_obj_MenuButtonsUI/_obj_MenuInicialUI/Opcoes");
        Tap("Canvas/_obj_MenuButtonsUI/_obj_BackButtonUI");
    }
    TestWorld w;
};

TEST(PrefsFiles, ASaveAfterABadValueKeepsEveryGoodSettingAndTheOldFileBeside) {
    struct Case {
        const char* what;
        const char* stored;
        bool keptBeside;  // the file as it was is kept as <name>.bad
        // The Scrollbar value expected after the save: 0.6 where the stored number is still
        // readable, 0.2 where it is out of range, an array or cut off.
        float sensitivity;
    };
    const Case cases[] = {
        {"a number no float holds",
         R"({"TextureQuality": 2, "AnisotropicFiltering": 1, "Scrollbar": 1e400, "AntiAliasing": 1, "Outfits": 3})",
         true, 0.2f},
        {"a trailing comma",
         R"({"TextureQuality": 2, "AnisotropicFiltering": 1, "AntiAliasing": 1, "Outfits": 3, "Scrollbar": 0.6,})",
         true, 0.6f},
        {"a value of the wrong kind",
         R"({"TextureQuality": 2, "AnisotropicFiltering": 1, "AntiAliasing": 1, "Scrollbar": [0.5], "Outfits": 3})",
         true, 0.2f},
        {"a file cut short",
         R"({"TextureQuality": 2, "AnisotropicFiltering": 1, "AntiAliasing": 1, "Outfits": 3, "Scrol)", true, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path p = Fresh("menu.json");
        std::ofstream(p) << c.stored;
        {
            // The inner block destroys this world before the store is opened again below, so the
            // checks see what the menu left on disk.
            MenuOverStore m(p);
            EXPECT_TRUE(m.w.Log().Contains("preferência")) << "a warning says what was wrong";
            m.OpenAndLeaveTheOptions();
        }
        Preferences saved(p.string());
        // No case stores -1, so a setting lost in the save shows up as the fallback and fails.
        EXPECT_EQ(saved.GetInt("TextureQuality", -1), 2);
        EXPECT_EQ(saved.GetInt("AnisotropicFiltering", -1), 1);
        EXPECT_EQ(saved.GetInt("AntiAliasing", -1), 1);
        EXPECT_EQ(saved.GetInt("Outfits", -1), 3);
        EXPECT_FLOAT_EQ(saved.GetFloat("Scrollbar", -1), c.sensitivity);
        ASSERT_EQ(fs::exists(p.string() + ".bad"), c.keptBeside);
        if (c.keptBeside) {
            EXPECT_EQ(ReadAll(p.string() + ".bad"), c.stored);
        }
    }
}

}  // namespace
