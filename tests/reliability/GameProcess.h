#pragma once
// The game's executable run as a player or a script would start it: its arguments, a few
// environment variables, its stdout and stderr together, and a time limit after which it is
// killed (so a hang fails the test instead of stopping the suite).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace game_process {

// build/aldeia, beside the test program.
inline std::filesystem::path Executable() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "aldeia";
}

struct Started {
    pid_t pid = -1;
    int out = -1;  // read end of the child's stdout and stderr
};

struct Ended {
    bool timedOut = false;
    int status = -1;  // exit status, or -1 when killed by a signal
    std::string output;
    [[nodiscard]] bool Says(const std::string& text) const { return output.find(text) != std::string::npos; }
    [[nodiscard]] int Count(const std::string& text) const {
        int n = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++n;
        return n;
    }
};

inline Started Start(const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& env = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        for (const auto& [k, v] : env) {
            if (v.empty())
                ::unsetenv(k.c_str());
            else
                ::setenv(k.c_str(), v.c_str(), 1);
        }
        // Under the sanitizers a run with a window loads the GL driver, whose leftovers are
        // reported once it is unloaded and cannot be told from ours: these runs are about exit
        // codes and messages, and the leak check stays on for the headless ones.
        if (const char* video = std::getenv("SDL_VIDEODRIVER"); (video && *video) || std::getenv("DISPLAY"))
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        const std::string exe = Executable().string();
        // A build for another processor, run under its emulator (qemu-user cannot start a
        // program of the emulated processor by itself): the emulator starts the game too.
        const char* emulator = std::getenv("ALDEIA_TEST_EMULATOR");
        std::vector<char*> argv;
        if (emulator && *emulator) argv.push_back(const_cast<char*>(emulator));
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// Collects the output until the process ends or `seconds` pass (then it is killed).
inline Ended Finish(Started& s, double seconds) {
    Ended e;
    if (s.pid < 0) return e;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buf[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            e.timedOut = true;
            ::kill(s.pid, SIGKILL);
            break;
        }
        pollfd p{s.out, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = ::read(s.out, buf, sizeof buf);
        if (n <= 0) break;
        e.output.append(buf, static_cast<size_t>(n));
    }
    ::close(s.out);
    int status = 0;
    ::waitpid(s.pid, &status, 0);
    e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    s = {};
    return e;
}

inline Ended Run(const std::vector<std::string>& args, double seconds,
                 const std::vector<std::pair<std::string, std::string>>& env = {}) {
    Started s = Start(args, env);
    return Finish(s, seconds);
}

}  // namespace game_process
