#pragma once
// What behaviours ask of the engine besides the scene: clock, input, log, preferences,
// scene loading, application. Each service belongs to a World; these facades reach the
// world that is running the current frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Gamepad.h"
#include "platform/Math.h"

class World;

// ---------------------------------------------------------------- log
enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogSink final {
public:
    // A warning repeated from one place (the same text from the same line of code, or the same
    // text when no place is given) is written kShownRepeats times; later copies are counted,
    // and the count is written when it reaches 10, 100, 1000 ... (so a fault met every frame
    // by every villager gives a few lines, not tens of thousands). Info and error lines are
    // all written. CountLevel counts every line, written or not.
    static constexpr int kShownRepeats = 3;
    void Write(LogLevel level, std::string text, const char* file = nullptr, int line = 0);
    [[nodiscard]] bool Contains(std::string_view fragment) const;
    [[nodiscard]] int Count(std::string_view fragment) const;
    [[nodiscard]] int CountLevel(LogLevel l) const { return counts_[static_cast<int>(l)]; }
    [[nodiscard]] const std::vector<LogLine>& lines() const { return lines_; }
    // Lines with exactly this level, in order.
    [[nodiscard]] std::vector<std::string> Lines(LogLevel level) const;
    // Forgets the kept lines and the repeat counts.
    void Clear() {
        lines_.clear();
        repeats_.clear();
    }
    // Keep lines in memory (tests) and/or echo them to stderr (the game).
    bool keep = true;
    bool echo = false;
    size_t maxKept = 200000;

private:
    std::vector<LogLine> lines_;
    int counts_[3] = {0, 0, 0};
    std::unordered_map<std::string, long long> repeats_;  // place and text -> copies so far
};

namespace Debug {
void Log(std::string text);
// The caller's file and line tell repeats of one warning from the same text elsewhere
// (builtins rather than std::source_location, which not every compiler of the project has).
void LogWarning(std::string text, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void LogError(std::string text);
}  // namespace Debug

// ---------------------------------------------------------------- time
struct TimeState {
    double time = 0;          // scaled seconds since start
    double unscaledTime = 0;  // real seconds of frames since start
    double realtimeSinceStartup = 0;
    float deltaTime = 0;  // scaled frame delta
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixedStep = false;  // deltaTime reads fixedDeltaTime while physics steps
    long long frameCount = 0;
    int targetFrameRate = -1;  // -1: as fast as the host runs
};

namespace Time {
[[nodiscard]] float deltaTime();
[[nodiscard]] float unscaledDeltaTime();
[[nodiscard]] float time();
[[nodiscard]] float unscaledTime();
[[nodiscard]] float realtimeSinceStartup();
[[nodiscard]] float timeScale();
void SetTimeScale(float s);
[[nodiscard]] float fixedDeltaTime();
[[nodiscard]] long long frameCount();
}  // namespace Time

// ---------------------------------------------------------------- input
enum class Key : uint16_t {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Backspace,
    Escape,
    Return,
    Tab,
    LeftShift,
    RightShift,
    LeftControl,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F12,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, origin bottom left
    Vector2 deltaPosition;  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
    bool mouse = false;  // a desktop mouse standing for the finger
};

class InputState final {
public:
    // Host side: events of the coming frame.
    void PressKey(Key k);
    void ReleaseKey(Key k);
    // Sets a touch for the coming frame (phase, position and movement as the device reports).
    void SetTouch(const Touch& t);
    void SetScreenSize(int w, int h) { width_ = w, height_ = h; }
    // Pixels per inch of the screen, as the display reports it (or a setting says); 0: unknown.
    void SetScreenDpi(float dpi) { dpi_ = dpi > 0 ? dpi : 0; }
    // The game went to the background or its window lost focus before this frame.
    void LeaveForeground() { left_ = true; }
    [[nodiscard]] bool leftForeground() const { return left_; }
    // Game controllers: the host reports them here, behaviours read them through Input::GetPad*.
    [[nodiscard]] GamepadState& pad() { return pad_; }
    [[nodiscard]] const GamepadState& pad() const { return pad_; }
    // Called by the world at the end of a frame: down/up flags clear, moved touches become
    // stationary, ended ones go.
    void EndFrame();

    [[nodiscard]] bool GetKey(Key k) const { return held_[idx(k)]; }
    [[nodiscard]] bool GetKeyDown(Key k) const { return down_[idx(k)]; }
    [[nodiscard]] bool GetKeyUp(Key k) const { return up_[idx(k)]; }
    [[nodiscard]] int touchCount() const { return static_cast<int>(touches_.size()); }
    [[nodiscard]] const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    [[nodiscard]] const std::vector<Touch>& touches() const { return touches_; }
    [[nodiscard]] int screenWidth() const { return width_; }
    [[nodiscard]] int screenHeight() const { return height_; }
    [[nodiscard]] float screenDpi() const { return dpi_; }

private:
    static size_t idx(Key k) { return static_cast<size_t>(k); }
    bool held_[static_cast<size_t>(Key::Count)] = {};
    bool down_[static_cast<size_t>(Key::Count)] = {};
    bool up_[static_cast<size_t>(Key::Count)] = {};
    std::vector<Touch> touches_;
    GamepadState pad_;
    int width_ = 1280, height_ = 720;
    float dpi_ = 0;
    bool left_ = false;
};

namespace Input {
[[nodiscard]] bool GetKey(Key k);
[[nodiscard]] bool GetKeyDown(Key k);
[[nodiscard]] bool GetKeyUp(Key k);
[[nodiscard]] int touchCount();
[[nodiscard]] Touch GetTouch(int index);
}  // namespace Input

namespace Screen {
[[nodiscard]] int width();
[[nodiscard]] int height();
}  // namespace Screen

// ---------------------------------------------------------------- preferences
// Int, float and string values by key, kept in one JSON file. A save writes a temporary file
// of its own process and renames it over the old one, so a crash never leaves a half-written
// store. Only a regular file of bounded size is read or written (through a symlink to one); a
// FIFO or device is refused and left alone. A file that could not be read whole is kept beside
// as "<name>.bad" at the next save, and every value that could be read is kept.
class Preferences final {
public:
    // Writes `size` bytes; returns how many were written. Tests replace it to simulate faults.
    using WriteFn = size_t (*)(void* file, const char* data, size_t size);

    Preferences() = default;
    explicit Preferences(std::string path);
    void Open(std::string path);
    [[nodiscard]] const std::string& path() const { return path_; }

    [[nodiscard]] int GetInt(const std::string& key, int defaultValue = 0) const;
    [[nodiscard]] float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    [[nodiscard]] std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int v);
    void SetFloat(const std::string& key, float v);
    void SetString(const std::string& key, std::string v);
    [[nodiscard]] bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    // Writes the store; false (and the previous file kept) when the write fails or the path is
    // not a regular file.
    bool Save();
    // Parses a store's text; false when it is not one whole JSON object, `error` says why and
    // `into` holds the members that could still be read.
    static bool Parse(std::string_view text, Preferences& into, std::string& error);
    // The largest store read; anything bigger is not ours.
    static constexpr long long kMaxFileBytes = 1 << 20;
    [[nodiscard]] std::string Serialize() const;

    WriteFn writeFn = nullptr;

private:
    struct Value {
        enum class Kind { Int, Float, String } kind;
        int i = 0;
        float f = 0;
        std::string s;
    };
    std::string path_;
    std::vector<std::pair<std::string, Value>> values_;
    bool refused_ = false;    // the path is not a regular file: never written over
    bool keepAsBad_ = false;  // the file read had something unreadable: kept beside at the save
    [[nodiscard]] const Value* find(const std::string& key) const;
    Value& slot(const std::string& key);
};

namespace PlayerPrefs {
[[nodiscard]] int GetInt(const std::string& key, int defaultValue = 0);
[[nodiscard]] float GetFloat(const std::string& key, float defaultValue = 0.0f);
void SetInt(const std::string& key, int v);
void SetFloat(const std::string& key, float v);
[[nodiscard]] bool HasKey(const std::string& key);
void Save();
}  // namespace PlayerPrefs

// ---------------------------------------------------------------- scenes
struct SceneInfo {
    std::string name;
    int buildIndex = -1;
};

// An asynchronous scene load: progress runs to 0.9 while the scene is read, then waits for
// allowSceneActivation; the scene replaces the current one at the start of a later frame.
class AsyncOperation final {
public:
    [[nodiscard]] float progress() const { return progress_; }
    [[nodiscard]] bool isDone() const { return done_; }
    bool allowSceneActivation = true;

private:
    friend class World;
    float progress_ = 0;
    bool done_ = false;
    int buildIndex_ = -1;
    std::string text_;  // file contents read so far
    size_t fileSize_ = 0;
    size_t read_ = 0;
    bool failed_ = false;
};

namespace SceneManager {
void LoadScene(const std::string& name);
void LoadScene(int buildIndex);
std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
[[nodiscard]] SceneInfo GetActiveScene();
[[nodiscard]] int sceneCountInBuildSettings();
}  // namespace SceneManager

// ---------------------------------------------------------------- application
namespace Application {
void Quit();
[[nodiscard]] int targetFrameRate();
void SetTargetFrameRate(int fps);
// True in the frame after the game went to the background (a phone's home button, a call) or
// its window lost focus: the moment to pause.
[[nodiscard]] bool leftForeground();
}  // namespace Application

// ---------------------------------------------------------------- random
namespace Random {
// Integer in [min, max).
[[nodiscard]] int Range(int minInclusive, int maxExclusive);
// Float in [min, max].
[[nodiscard]] float Range(float minInclusive, float maxInclusive);
[[nodiscard]] float value();
void InitState(uint64_t seed);
}  // namespace Random
