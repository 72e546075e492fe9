// The game played from content it may only read, as a phone's packaged assets are: the scripted
// player's whole run from a read-only copy of content/, watched for any write into it.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reliability/GameProcess.h"

namespace fs = std::filesystem;

namespace {

// Every change made inside a tree, and every file opened there for writing (even if nothing was
// written), while it is watched.
class TreeWatch {
public:
    explicit TreeWatch(const fs::path& root) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const uint32_t mask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                              IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
        Add(root, mask);
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_directory()) Add(e.path(), mask);
    }
    ~TreeWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    TreeWatch(const TreeWatch&) = delete;
    TreeWatch& operator=(const TreeWatch&) = delete;
    [[nodiscard]] bool ok() const { return fd_ >= 0 && !failed_; }
    // What happened since the watch began: "dir/name (mask)" per event.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        alignas(inotify_event) char buf[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
                std::string what = dirs_[static_cast<size_t>(ev->wd)];
                if (ev->len) what += "/" + std::string(ev->name);
                out.push_back(what + " (mask " + std::to_string(ev->mask) + ")");
                at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
        return out;
    }

private:
    void Add(const fs::path& dir, uint32_t mask) {
        const int wd = ::inotify_add_watch(fd_, dir.c_str(), mask);
        if (wd < 0) {
            failed_ = true;
            return;
        }
        if (dirs_.size() <= static_cast<size_t>(wd)) dirs_.resize(static_cast<size_t>(wd) + 1);
        dirs_[static_cast<size_t>(wd)] = dir.string();
    }
    int fd_ = -1;
    bool failed_ = false;
    std::vector<std::string> dirs_;
};

TEST(ReadOnlyContent, TheScriptedPlayerPlaysThroughWithNothingWrittenIntoTheContent) {
    const fs::path dir = fs::temp_directory_path() / ("aldeia-ro-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path content = dir / "content", prefs = dir / "home" / "prefs.json";
    fs::create_directories(dir);
    fs::copy(fs::path(ALDEIA_SOURCE_DIR) / "content", content, fs::copy_options::recursive);

    game_process::Ended e;
    std::vector<std::string> writes;
    {
        TreeWatch watch(content);
        ASSERT_TRUE(watch.ok());
        // Nothing may be written; folders may be opened by name but not listed (as root the
        // rights do not hold: the watch is what sees a write).
        const fs::perms x = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        for (const auto& f : fs::recursive_directory_iterator(content))
            if (!f.is_directory()) fs::permissions(f.path(), r);
        for (const auto& f : fs::recursive_directory_iterator(content))
            if (f.is_directory()) fs::permissions(f.path(), x);
        fs::permissions(content, x);
        (void)watch.Events();  // the changes of rights just made
        e = game_process::Run(
            {"--headless", "--autoplay", "600", "--mute", "--content", content.string(), "--prefs", prefs.string()},
            300, {{"ALDEIA_CONTENT", ""}});
        writes = watch.Events();
    }
    fs::permissions(content, fs::perms::owner_all);
    for (const auto& f : fs::recursive_directory_iterator(content)) fs::permissions(f.path(), fs::perms::owner_all);
    fs::remove_all(dir);

    EXPECT_FALSE(e.timedOut);
    EXPECT_EQ(e.status, 0) << e.output;
    EXPECT_TRUE(e.Says("errors=0")) << e.output;
    EXPECT_TRUE(e.Says("scene=Fim")) << e.output;
    std::string seen;
    for (const std::string& w : writes) seen += w + "\n";
    EXPECT_TRUE(writes.empty()) << seen;
}

}  // namespace
