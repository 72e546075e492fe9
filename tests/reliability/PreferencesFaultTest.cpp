// The settings survive a bad store: a write cut at any byte, by a failing disk or by the game
// dying mid-write, leaves the old file or the new one; a value of the wrong type or outside
// what the menu can show gives that key's default and a warning.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "menus/TempDataManager.h"
#include "platform/Rendering.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

fs::path StoreFile(const std::string& name) {
    auto d = fs::temp_directory_path() / ("aldeia-reliability-" + std::to_string(::getpid()));
    fs::create_directories(d);
    auto f = d / name;
    fs::remove(f);
    for (const auto& e : fs::directory_iterator(d))
        if (e.path().filename().string().rfind(name + ".", 0) == 0) fs::remove(e.path());
    return f;
}

// Temporaries of saves beside the store ("<name>.<pid>.tmp").
int Temporaries(const std::filesystem::path& store) {
    int n = 0;
    const std::string prefix = store.filename().string() + ".";
    for (const auto& e : std::filesystem::directory_iterator(store.parent_path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.ends_with(".tmp")) ++n;
    }
    return n;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The hook the child process writes through: `g_cut` bytes reach the disk, then the game dies.
size_t g_cut = 0;
size_t WriteThenDie(void* f, const char* data, size_t n) {
    auto* file = static_cast<FILE*>(f);
    std::fwrite(data, 1, std::min(n, g_cut), file);
    std::fflush(file);
    ::_exit(0);
}

TEST(PreferencesFaults, DyingMidWriteAtAnyByteLeavesTheOldFileReadable) {
    const fs::path file = StoreFile("die.json");
    TestWorld w({}, file.string());
    PlayerPrefs::SetInt("TextureQuality", 1);
    PlayerPrefs::SetFloat("Scrollbar", 0.4f);
    ASSERT_TRUE(w->prefs().Save());
    const std::string before = ReadAll(file);

    PlayerPrefs::SetInt("TextureQuality", 3);
    PlayerPrefs::SetFloat("Scrollbar", 0.9f);
    PlayerPrefs::SetInt("Outfits", 2);
    const std::string after = w->prefs().Serialize();
    ASSERT_GT(after.size(), before.size());

    for (g_cut = 0; g_cut <= after.size(); ++g_cut) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            w->prefs().writeFn = WriteThenDie;
            (void)w->prefs().Save();
            ::_exit(1);  // not reached: the hook ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "cut at byte " << g_cut;
        ASSERT_EQ(ReadAll(file), before) << "cut at byte " << g_cut;
        // What the next start of the game reads: the old values, the half-written temporary ignored.
        Preferences next(file.string());
        EXPECT_EQ(next.GetInt("TextureQuality", 0), 1) << "cut at byte " << g_cut;
        EXPECT_FLOAT_EQ(next.GetFloat("Scrollbar", 0.2f), 0.4f) << "cut at byte " << g_cut;
        EXPECT_FALSE(next.HasKey("Outfits")) << "cut at byte " << g_cut;
    }
    EXPECT_GT(Temporaries(file), 0);  // left by the deaths

    // The next save goes through over the stale temporary.
    ASSERT_TRUE(w->prefs().Save());
    EXPECT_EQ(ReadAll(file), after);
    EXPECT_EQ(Temporaries(file), 0);  // the dead instances' temporaries are cleared away
    Preferences next(file.string());
    EXPECT_EQ(next.GetInt("Outfits", 0), 2);
}

TEST(PreferencesFaults, AFirstSaveCutShortLeavesNoStoreAndTheDefaults) {
    const fs::path file = StoreFile("first.json");
    TestWorld w({}, file.string());
    PlayerPrefs::SetInt("Outfits", 3);
    const std::string text = w->prefs().Serialize();
    g_cut = text.size() / 2;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        w->prefs().writeFn = WriteThenDie;
        (void)w->prefs().Save();
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(fs::exists(file));
    TestWorld again({}, file.string());
    EXPECT_EQ(PlayerPrefs::GetInt("Outfits", 0), 0);
    EXPECT_EQ(again.Log().CountLevel(LogLevel::Warning), 0);
}

// The main menu started over a store holding `json`.
struct MenuOverStore {
    fs::path file;
    TestWorld w;

    static fs::path Write(const std::string& json) {
        fs::path f = StoreFile("menu.json");
        std::ofstream(f) << json;
        return f;
    }
    explicit MenuOverStore(const std::string& json) : file(Write(json)), w({}, file.string()) {
        TempDataManager::instance = nullptr;  // class-wide: the last test's holder is gone
        w->LoadScene(w->BuildIndexOf("Menu"));
        w.StepFrames(3);
    }
    ~MenuOverStore() { fs::remove(file); }
};

struct KeyCase {
    const char* stored;   // the store's text
    const char* warning;  // the warning expected, or "" for none
    int texture, anisotropic, antiAliasing, outfit;
    float sensitivity;
};

TEST(PreferencesFaults, EachBadKeyFallsBackToItsOwnDefault) {
    const KeyCase cases[] = {
        // every key good: all kept, nothing said
        {R"({"TextureQuality": 3, "AnisotropicFiltering": 2, "AntiAliasing": 2, "Scrollbar": 0.7, "Outfits": 4})", "",
         3, 2, 2, 4, 0.7f},
        // wrong types
        {R"({"TextureQuality": "alta", "AnisotropicFiltering": 1, "AntiAliasing": 1, "Scrollbar": 0.5, "Outfits": 1})",
         "'TextureQuality' não é inteira", 0, 1, 1, 1, 0.5f},
        {R"({"TextureQuality": 1, "AnisotropicFiltering": 1.5, "AntiAliasing": 1, "Scrollbar": 0.5, "Outfits": 1})",
         "'AnisotropicFiltering' não é inteira", 1, 0, 1, 1, 0.5f},
        {R"({"TextureQuality": 1, "AnisotropicFiltering": 1, "AntiAliasing": [2], "Scrollbar": 0.5, "Outfits": 1})",
         "'AntiAliasing' de tipo inválido", 1, 1, 0, 1, 0.5f},
        {R"({"TextureQuality": 1, "AnisotropicFiltering": 1, "AntiAliasing": 1, "Scrollbar": "0.5", "Outfits": 1})",
         "'Scrollbar' não é numérica", 1, 1, 1, 1, 0.2f},
        {R"({"TextureQuality": 1, "AnisotropicFiltering": 1, "AntiAliasing": 1, "Scrollbar": 0.5, "Outfits": true})",
         "'Outfits' de tipo inválido", 1, 1, 1, 0, 0.5f},
        // out of range for what the menu offers
        {R"({"TextureQuality": 4, "AnisotropicFiltering": 1, "AntiAliasing": 1, "Scrollbar": 0.5, "Outfits": 1})",
         "'TextureQuality' fora do intervalo", 0, 1, 1, 1, 0.5f},
        {R"({"TextureQuality": 1, "AnisotropicFiltering": -1, "AntiAliasing": 1, "Scrollbar": 0.5, "Outfits": 1})",
         "'AnisotropicFiltering' fora do intervalo", 1, 0, 1, 1, 0.5f},
        {R"({"TextureQuality": 1, "AnisotropicFiltering": 1, "AntiAliasing": 9, "Scrollbar": 0.5, "Outfits": 1})",
         "'AntiAliasing' fora do intervalo", 1, 1, 0, 1, 0.5f},
        {R"({"TextureQuality": 1, "AnisotropicFiltering": 1, "AntiAliasing": 1, "Scrollbar": 1.5, "Outfits": 1})",
         "'Scrollbar' fora do intervalo", 1, 1, 1, 1, 0.2f},
        {R"({"TextureQuality": 1, "AnisotropicFiltering": 1, "AntiAliasing": 1, "Scrollbar": -0.1, "Outfits": 1})",
         "'Scrollbar' fora do intervalo", 1, 1, 1, 1, 0.2f},
        {R"({"TextureQuality": 1, "AnisotropicFiltering": 1, "AntiAliasing": 1, "Scrollbar": 0.5, "Outfits": 5})",
         "'Outfits' fora do intervalo", 1, 1, 1, 0, 0.5f},
        {R"({"TextureQuality": 1, "AnisotropicFiltering": 1, "AntiAliasing": 1, "Scrollbar": 0.5, "Outfits": 99999999999})",
         "'Outfits' fora do intervalo", 1, 1, 1, 0, 0.5f},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.stored);
        MenuOverStore m(c.stored);
        EXPECT_EQ(QualitySettings::masterTextureLimit(), c.texture);
        EXPECT_EQ(static_cast<int>(QualitySettings::anisotropicFiltering()), c.anisotropic);
        EXPECT_EQ(QualitySettings::antiAliasing(), c.antiAliasing);
        ASSERT_TRUE(TempDataManager::instance);
        EXPECT_EQ(TempDataManager::instance->_outfits, c.outfit);
        EXPECT_FLOAT_EQ(TempDataManager::instance->_sensiGeral, c.sensitivity);
        const auto warnings = m.w.Log().Lines(LogLevel::Warning);
        if (*c.warning) {
            EXPECT_TRUE(m.w.Log().Contains(c.warning));
        } else {
            for (const auto& l : warnings) EXPECT_EQ(l.find("preferência"), std::string::npos) << l;
        }
    }
}

}  // namespace
