/*
 * Checks the preference store against real files in a per-process temporary directory: a round
 * trip, damaged content, writes cut short, links and special files, and two processes saving at
 * once. Faults are injected by replacing a store's writeFn, which gets a FILE*, the data and its
 * length and returns the bytes written. Those replacements take their input from the globals
 * g_budget and g_other, which must be set before the Save that uses them. The file on disk and the
 * leftover temporaries then show whether a save replaced the store whole or left it alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "support/TestWorld.h"

namespace {

// The pid keeps test processes running at the same time apart. Nothing here empties the directory,
// so a test that needs a missing store removes its file first.
std::filesystem::path TempDir() {
    auto d = std::filesystem::temp_directory_path() / ("aldeia-prefs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Temporaries of saves beside the store ("<name>.<pid>.tmp").
int Temporaries(const std::filesystem::path& store) {
    int n = 0;
    const std::string prefix = store.filename().string() + ".";
    for (const auto& e : std::filesystem::directory_iterator(store.parent_path())) {
        const std::string name = e.path().filename().string();
        // The prefix ends in a dot, so for "fail.json" the name "fail.json.123.tmp" counts and the
        // store itself does not.
        if (name.rfind(prefix, 0) == 0 && name.ends_with(".tmp")) ++n;
    }
    return n;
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
    // The first world ended with its block, so these values are expected from the file and not
    // from its memory.
    TestWorld w2({}, file.string());
    EXPECT_EQ(PlayerPrefs::GetInt("TextureQuality", 0), 2);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Scrollbar", 0.2f), 0.7f);
    EXPECT_EQ(Temporaries(file), 0);
}

TEST(Preferences, CorruptOrWrongTypedStoreGivesDefaultsAndAWarning) {
    auto file = TempDir() / "corrupt.json";
    { std::ofstream(file) << "{\"TextureQuality\": 2, \"Outf"; }
    TestWorld w({}, file.string());
    EXPECT_EQ(PlayerPrefs::GetInt("TextureQuality", 0), 2);  // whole before the cut: kept
    EXPECT_FALSE(PlayerPrefs::HasKey("Outf"));
    EXPECT_TRUE(w.Log().Contains("preferências ilegíveis"));

    { std::ofstream(file) << R"({"TextureQuality": "alta", "AntiAliasing": 1e40, "Outfits": 3})"; }
    TestWorld w2({}, file.string());
    // The default is 1 here, not 0, so neither the 2 of the earlier file nor a failed conversion
    // to 0 could pass for it.
    EXPECT_EQ(PlayerPrefs::GetInt("TextureQuality", 1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("AntiAliasing", 0), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Outfits", 0), 3);
    EXPECT_TRUE(w2.Log().Contains("'TextureQuality' não é inteira"));
    EXPECT_TRUE(w2.Log().Contains("'AntiAliasing' fora do intervalo"));
}

// Writes only the first `budget` bytes, as a full disk or a crash would.
size_t g_budget = 0;
// The budget is not used up between calls: it caps each call separately. With a budget of 3 and n
// of 10, three bytes are written and 3 is returned, which tells the save that the write fell
// short.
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
    // Tries each cut from 0 bytes to one byte less than the whole. The first budget that lets
    // everything through is after.size(), tested below the loop.
    for (g_budget = 0; g_budget < after.size(); ++g_budget) {
        EXPECT_FALSE(w->prefs().Save());
        EXPECT_EQ(ReadAll(file), before) << "cut at byte " << g_budget;
        EXPECT_EQ(Temporaries(file), 0);
    }
    g_budget = after.size();
    EXPECT_TRUE(w->prefs().Save());
    EXPECT_EQ(ReadAll(file), after);
}

// lstat does not follow a link, so a symlink reports S_IFLNK whatever it points to. A path that
// cannot be examined gives 0.
mode_t TypeOf(const std::filesystem::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST(Preferences, ASaveGoesThroughALinkAndNeverReplacesWhatIsNotAFile) {
    const auto dir = TempDir();
    const auto target = dir / "real.json", link = dir / "link.json";
    std::filesystem::remove(target), std::filesystem::remove(link);
    std::ofstream(target) << R"({"Outfits": 1})";
    std::filesystem::create_symlink("real.json", link);  // relative, as a player would make it
    {
        TestWorld w({}, link.string());
        EXPECT_EQ(PlayerPrefs::GetInt("Outfits", 0), 1);
        PlayerPrefs::SetInt("Outfits", 4);
        ASSERT_TRUE(w->prefs().Save());
    }
    EXPECT_EQ(TypeOf(link), S_IFLNK);
    EXPECT_EQ(Preferences(target.string()).GetInt("Outfits", 0), 4);

    // A FIFO made where the store was, after the game read it: the save leaves it a FIFO.
    const auto fifo = dir / "fifo.json";
    // mkfifo fails if the name exists, so a leftover from an earlier run has to go first.
    std::filesystem::remove(fifo);
    TestWorld w({}, fifo.string());
    PlayerPrefs::SetInt("Outfits", 2);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(w->prefs().Save());
    EXPECT_EQ(TypeOf(fifo), S_IFIFO);
    EXPECT_TRUE(w.Log().Contains("não é um arquivo comum"));
    std::filesystem::remove(fifo);

    // A store that names a device is refused when read and never written.
    const auto device = dir / "null.json";
    std::filesystem::remove(device);
    std::filesystem::create_symlink("/dev/null", device);
    Preferences refused(device.string());
    refused.SetInt("Outfits", 3);
    EXPECT_FALSE(refused.Save());
    // Neither the link nor the device behind it may have been replaced by a regular file.
    EXPECT_EQ(TypeOf(device), S_IFLNK);
    EXPECT_EQ(TypeOf("/dev/null"), S_IFCHR);
    std::filesystem::remove(device);
}

// The save's write stops halfway while another instance of the game saves the same store.
Preferences* g_other = nullptr;
size_t OtherSavesMidWrite(void* f, const char* data, size_t n) {
    auto* file = static_cast<FILE*>(f);
    size_t done = std::fwrite(data, 1, n / 2, file);
    // Pushes the first half out of the stdio buffer, so it is really in the file while the other
    // instance saves.
    std::fflush(file);
    const pid_t child = ::fork();
    // _exit ends the child without running exit handlers or flushing its copy of the parent's
    // buffers; the exit code carries the result of Save.
    if (child == 0) ::_exit(g_other->Save() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Reporting 0 bytes makes the outer save fail, so a failed save in the child also fails the
    // test.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    return done + std::fwrite(data + n / 2, 1, n - n / 2, file);
}

TEST(Preferences, TwoInstancesSavingAtOnceEachWriteAWholeStore) {
    const auto file = TempDir() / "shared.json";
    std::filesystem::remove(file);
    TestWorld w;  // where the stores' warnings go
    Preferences mine(file.string()), theirs(file.string());
    for (int i = 0; i < 40; ++i) mine.SetInt("Mine" + std::to_string(i), i);
    theirs.SetInt("Theirs", 7);
    g_other = &theirs;
    mine.writeFn = OtherSavesMidWrite;
    ASSERT_TRUE(mine.Save());
    std::string error;
    Preferences read;
    ASSERT_TRUE(Preferences::Parse(ReadAll(file), read, error)) << ReadAll(file);
    EXPECT_EQ(read.GetInt("Mine39", -1), 39);  // the last rename wins, whole
    // The child's store was complete first and is then replaced as a whole. Saves do not merge
    // keys.
    EXPECT_FALSE(read.HasKey("Theirs"));
}

}  // namespace
