/*
 * Saves preferences to a JSON file and reads them back through a second world, then checks what
 * happens when the file is damaged, holds values of the wrong type, or can't be written in full.
 * Each test has its own file in a temporary directory named after the process id, and a TestWorld
 * gets that path when it is built.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "support/TestWorld.h"

namespace {

std::filesystem::path TempDir() {
    auto d = std::filesystem::temp_directory_path() / ("aldeia-prefs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Preferences, RoundTripThroughTheFile) {
    auto file = TempDir() / "round.json";
    std::filesystem::remove(file);
    {
        TestWorld w({}, file.string());
        EXPECT_EQ(PlayerPrefs::GetInt("TextureQuality", 0), 0);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Scrollbar", 0.2f), 0.2f);
        PlayerPrefs::SetInt("TextureQuality", 2);
        PlayerPrefs::SetFloat("Scrollbar", 0.7f);
        PlayerPrefs::Save();
    }
    // The first world has ended, so this one starts from the file. The defaults asked for below
    // differ from the saved values, so a lost value would show.
    TestWorld w2({}, file.string());
    EXPECT_EQ(PlayerPrefs::GetInt("TextureQuality", 0), 2);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Scrollbar", 0.2f), 0.7f);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST(Preferences, CorruptOrWrongTypedStoreGivesDefaultsAndAWarning) {
    auto file = TempDir() / "corrupt.json";
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the world opens it. It breaks off inside a key, and even the complete TextureQuality
        // entry before the break is not used.
        std::ofstream(file) << "{\"TextureQuality\": 2, \"Outf";
    }
    TestWorld w({}, file.string());
    EXPECT_EQ(PlayerPrefs::GetInt("TextureQuality", 0), 0);
    EXPECT_TRUE(w.Log().Contains("preferências ilegíveis"));

    {
        // Valid JSON this time, so each value is judged alone: 1e40 doesn't fit an int and gives
        // the default, while Outfits still reads 3.
        std::ofstream(file) << R"({"TextureQuality": "alta", "AntiAliasing": 1e40, "Outfits": 3})";
    }
    TestWorld w2({}, file.string());
    EXPECT_EQ(PlayerPrefs::GetInt("TextureQuality", 1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("AntiAliasing", 0), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Outfits", 0), 3);
    EXPECT_TRUE(w2.Log().Contains("'TextureQuality' não é inteira"));
    EXPECT_TRUE(w2.Log().Contains("'AntiAliasing' fora do intervalo"));
}

// Writes only the first `budget` bytes, as a full disk or a crash would.
size_t g_budget = 0;
// The short count returned is what tells the caller of the failure. With a budget of 3 and 10
// bytes to write, 3 go out and 3 is returned.
size_t ShortWrite(void* f, const char* data, size_t n) {
    size_t k = std::min(n, g_budget);
    return std::fwrite(data, 1, k, static_cast<FILE*>(f));
}

TEST(Preferences, AFailedWriteKeepsThePreviousFile) {
    auto file = TempDir() / "fail.json";
    std::filesystem::remove(file);
    TestWorld w({}, file.string());
    PlayerPrefs::SetInt("Outfits", 1);
    ASSERT_TRUE(w->prefs().Save());
    const std::string before = ReadAll(file);
    PlayerPrefs::SetInt("Outfits", 4);
    const std::string after = w->prefs().Serialize();
    w->prefs().writeFn = ShortWrite;
    // Cuts the write at each length from 0 to one byte short of the whole text; the full length,
    // tried after the loop, must succeed.
    for (g_budget = 0; g_budget < after.size(); ++g_budget) {
        EXPECT_FALSE(w->prefs().Save());
        EXPECT_EQ(ReadAll(file), before) << "cut at byte " << g_budget;
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    }
    g_budget = after.size();
    EXPECT_TRUE(w->prefs().Save());
    EXPECT_EQ(ReadAll(file), after);
}

}  // namespace
