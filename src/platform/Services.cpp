/*
 * Gives game code free functions for logging, clock, input, preferences, scenes, application and
 * random numbers, and implements the log sink, the per-frame input state and the coroutine frame
 * pool. The facade functions hold no state: they fetch the current world through W() and forward
 * to the service it owns, so they need a running world. Input events are recorded before a frame,
 * read during it, and aged by EndFrame. The frame pool stands apart from any world and keeps its
 * free lists in globals.
 */
#include "platform/Services.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/Routine.h"
#include "platform/World.h"

namespace {
// Aborts rather than returning null, so the facades below can dereference the result unchecked.
World& W() {
    World* w = World::Current();
    if (!w) {
        std::fprintf(stderr, "no world is running\n");
        std::abort();
    }
    return *w;
}
}  // namespace

// ------------------------------------------------------------------ log

void LogSink::Write(LogLevel level, std::string text, const char* file, int line) {
    // Counted before the repeat filter can return, so CountLevel includes suppressed copies.
    counts_[static_cast<int>(level)]++;
    if (level == LogLevel::Warning) {
        std::string key;
        // Without a file the key is just a newline and the text, so such warnings are told apart
        // by text alone. The key is built before any suffix is added to the text, otherwise copies
        // would stop matching.
        if (file) key = std::string(file) + ":" + std::to_string(line);
        key += '\n';
        key += text;
        // Distinct warnings are few; a run that makes thousands (each naming a new object)
        // starts counting afresh rather than growing without end.
        if (repeats_.size() >= 8192 && !repeats_.contains(key)) repeats_.clear();
        const long long n = ++repeats_[key];
        if (n == kShownRepeats) {
            text += " (further repeats of this warning are counted)";
        } else if (n > kShownRepeats) {
            // Finds the first power of ten not below n and writes only on an exact hit: n = 10
            // gives p = 10 and is written, while n = 4 gives 10 and n = 250 gives 1000, so both
            // return before echo and keep.
            long long p = 10;
            while (p < n) p *= 10;
            if (p != n) return;
            text += " (" + std::to_string(n) + " times so far)";
        }
    }
    if (echo) {
        const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
        std::fprintf(stderr, "[%s] %s\n", tag, text.c_str());
    }
    if (keep) {
        // Drops the oldest half in one go, because erasing from the front shifts the remaining
        // lines; with the default 200000, that happens once per 100000 new lines.
        if (lines_.size() >= maxKept) lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(maxKept / 2));
        lines_.push_back({level, std::move(text)});
    }
}

// Searches kept lines only, so suppressed repeats, dropped lines and anything written while keep
// was off are not found.
bool LogSink::Contains(std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogSink::Count(std::string_view fragment) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

std::vector<std::string> LogSink::Lines(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

void Debug::Log(std::string text) { W().log().Write(LogLevel::Info, std::move(text)); }
void Debug::LogWarning(std::string text, const char* file, int line) {
    W().log().Write(LogLevel::Warning, std::move(text), file, line);
}
void Debug::LogError(std::string text) { W().log().Write(LogLevel::Error, std::move(text)); }

// ------------------------------------------------------------------ time

float Time::deltaTime() {
    auto& t = W().time();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return W().time().unscaledDeltaTime; }
// The world's clock is a double and is narrowed only here, so rounding does not build up in the
// stored time.
float Time::time() { return static_cast<float>(W().time().time); }
float Time::unscaledTime() { return static_cast<float>(W().time().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(W().time().realtimeSinceStartup); }
float Time::timeScale() { return W().time().timeScale; }
void Time::SetTimeScale(float s) { W().time().timeScale = s < 0 ? 0 : s; }
float Time::fixedDeltaTime() { return W().time().fixedDeltaTime; }
long long Time::frameCount() { return W().time().frameCount; }

// ------------------------------------------------------------------ input

void InputState::PressKey(Key k) {
    // Only a change from released to held sets the down flag, so a repeated press while held is
    // not a new one. A press and release between two EndFrame calls leaves both down and up set
    // with held false, so a quick tap is still seen.
    if (!held_[idx(k)]) down_[idx(k)] = true;
    held_[idx(k)] = true;
}

void InputState::ReleaseKey(Key k) {
    if (held_[idx(k)]) up_[idx(k)] = true;
    held_[idx(k)] = false;
}

// Keeps one entry per fingerId: a later report replaces the earlier one in place, leaving its
// index unchanged.
void InputState::SetTouch(const Touch& t) {
    for (auto& cur : touches_)
        if (cur.fingerId == t.fingerId) {
            cur = t;
            return;
        }
    touches_.push_back(t);
}

void InputState::EndFrame() {
    pad_.EndFrame();
    left_ = false;
    for (auto& d : down_) d = false;
    for (auto& u : up_) u = false;
    std::vector<Touch> keep;
    for (auto& t : touches_) {
        // A touch reported as ended stays readable for that frame and is removed here.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        Touch s = t;
        s.phase = TouchPhase::Stationary;
        s.deltaPosition = {};
        keep.push_back(s);
    }
    touches_ = std::move(keep);
}

bool Input::GetKey(Key k) { return W().input().GetKey(k); }
bool Input::GetKeyDown(Key k) { return W().input().GetKeyDown(k); }
bool Input::GetKeyUp(Key k) { return W().input().GetKeyUp(k); }
int Input::touchCount() { return W().input().touchCount(); }
// Returns a copy, so it outlives EndFrame; an index outside 0 to touchCount() - 1 throws from
// vector::at.
Touch Input::GetTouch(int index) { return W().input().GetTouch(index); }
int Screen::width() { return W().input().screenWidth(); }
int Screen::height() { return W().input().screenHeight(); }

// ------------------------------------------------------------------ preferences facade

int PlayerPrefs::GetInt(const std::string& key, int d) { return W().prefs().GetInt(key, d); }
float PlayerPrefs::GetFloat(const std::string& key, float d) { return W().prefs().GetFloat(key, d); }
void PlayerPrefs::SetInt(const std::string& key, int v) { W().prefs().SetInt(key, v); }
void PlayerPrefs::SetFloat(const std::string& key, float v) { W().prefs().SetFloat(key, v); }
bool PlayerPrefs::HasKey(const std::string& key) { return W().prefs().HasKey(key); }
void PlayerPrefs::Save() { W().prefs().Save(); }

// ------------------------------------------------------------------ scenes

void SceneManager::LoadScene(const std::string& name) {
    int i = W().BuildIndexOf(name);
    if (i < 0) {
        Debug::LogError("Cena '" + name + "' não está na lista de cenas.");
        return;
    }
    W().LoadScene(i);
}
void SceneManager::LoadScene(int buildIndex) { W().LoadScene(buildIndex); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    int i = W().BuildIndexOf(name);
    // Unlike LoadScene, this logs and still hands the negative index to the world, whose result is
    // returned.
    if (i < 0) Debug::LogError("Cena '" + name + "' não está na lista de cenas.");
    return W().LoadSceneAsync(i);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) { return W().LoadSceneAsync(buildIndex); }
SceneInfo SceneManager::GetActiveScene() { return W().activeScene(); }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(W().buildList().size()); }

// ------------------------------------------------------------------ application

void Application::Quit() { W().RequestQuit(); }
int Application::targetFrameRate() { return W().time().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { W().time().targetFrameRate = fps; }
bool Application::leftForeground() { return W().input().leftForeground(); }

// ------------------------------------------------------------------ random

int Random::Range(int lo, int hi) { return W().random().Range(lo, hi); }
float Random::Range(float lo, float hi) { return W().random().Range(lo, hi); }
float Random::value() { return W().random().value(); }
// Reseeds the generator that Range and value draw from, so it alters the later draws of all its
// users.
void Random::InitState(uint64_t seed) { W().random().Seed(seed); }

// ------------------------------------------------------------------ coroutine frame pool

namespace {
// Free lists by 64-byte size class; frames are small and short-lived.
constexpr std::size_t kClass = 64;
// Classes 1 to 31 are pooled, which covers frames up to 1984 bytes; larger ones go straight to the
// heap.
constexpr std::size_t kClasses = 32;
struct FreeNode {
    FreeNode* next;
};
// Plain globals without a lock, so Allocate and Release must not run concurrently.
FreeNode* g_free[kClasses] = {};
}  // namespace

// Rounds the size up to a class and pops that class's most recently released block; 100 bytes
// gives class 2.
void* routine_pool::Allocate(std::size_t n) {
    std::size_t c = (n + kClass - 1) / kClass;
    if (c < kClasses && g_free[c]) {
        FreeNode* f = g_free[c];
        g_free[c] = f->next;
        return f;
    }
    // Allocates the full class size, not n, so the block can later serve any frame of its class:
    // 128 bytes for a request of 100.
    return ::operator new(c < kClasses ? c * kClass : n);
}

// Needs the same n as the matching Allocate, since the class is recomputed from it. Pooled blocks
// are kept for reuse and not returned to the heap.
void routine_pool::Release(void* p, std::size_t n) noexcept {
    std::size_t c = (n + kClass - 1) / kClass;
    if (c < kClasses) {
        // The link is stored inside the released block, overwriting its first bytes, so the
        // frame's contents must be finished with by now.
        auto* f = static_cast<FreeNode*>(p);
        f->next = g_free[c];
        g_free[c] = f;
        return;
    }
    ::operator delete(p);
}
