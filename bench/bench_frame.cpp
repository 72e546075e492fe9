// The cost of one frame of the village with a crowd of villagers chasing the player while the
// player aims, fires, throws grenades and sweeps the laser across them.
//
//   build/bench_frame                      headless: 10, 50, 200 and 800 villagers
//   build/bench_frame --villagers 50       one case
//   build/bench_frame --render             the renderer on too (run under Xvfb; see
//                                          scripts/bench_frame.sh), with the CPU time spent
//                                          building draw lists apart from the GL's part
//   options: --frames N (measured, default 1200) --warmup N (default 180) --verbose
//            --callgrind-phase frames|spawn|teardown (what callgrind collects; default frames)
//            --no-huge-pages (the heap stays on 4 KB pages, to compare)
//            --query-log FILE (FILE.<villagers>: every physics query of the measured frames with
//            its results, exactly, to compare two builds: `cmp` the files; the queries' own cost
//            grows with it, so time nothing with it on)
//            --query-log-sorted FILE (the same, each query's results in a fixed order instead of
//            the order found: two builds whose broad phases meet the same things in another
//            order compare equal when they gave the same answers)
//   valgrind --tool=callgrind --collect-atstart=no build/bench_frame --villagers 50 --frames 60
//                                          instructions of the measured frames only
//
// Each case runs in a child process of its own, so its resident memory is its own. One line a
// case, `key=value` pairs a script can read:
//   case=headless villagers=50 frames=1200 median_ms=... p99_ms=... mean_ms=... max_ms=...
//   allocs_median=0 allocs_mean=... allocs_max=... alloc_frames=... rss_mb=... peak_rss_mb=...
//   ... load_ms=... spawn_ms=... first_frame_ms=... teardown_ms=...
// load_ms: the village's load frames; spawn_ms: instantiating the crowd; first_frame_ms: the
// next frame (every Start of the crowd); teardown_ms: the whole world going (the scene ending).
//   ... anon_huge_mb=... (memory on 2 MB pages) huge_passes=... huge_pass_ms=... (engine/HeapPages)
// Allocations count every operator new of the program plus Bullet's and Detour's own
// allocator calls, inside World::Step only. A frame's time is the wall-clock time of
// World::Step (everything but the swap); the scripted player's presses happen between frames.
#include <LinearMath/btAlignedAllocator.h>
#include <epoxy/gl.h>
#include <execinfo.h>
#include <recastnavigation/DetourAlloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "combat/Laser.h"
#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "enemies/Aldroks.h"
#include "engine/HeapPages.h"
#include "engine/Host.h"
#include "engine/TransformStamps.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/SdlWindow.h"
#include "platform/Navigation.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "player/Cam.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"

// ------------------------------------------------------------------ counted allocations

namespace {
bool g_counting = false;
bool g_tracing = false;  // --trace-frame: where each allocation of that frame comes from
long long g_allocs = 0;

void Trace() {
    if (!g_tracing) return;
    g_tracing = false;  // backtrace() may allocate the first time
    void* frames[24];
    const int n = backtrace(frames, 24);
    std::fprintf(stderr, "---- allocation\n");
    backtrace_symbols_fd(frames, n, 2);
    g_tracing = true;
}

void* Counted(std::size_t n) {
    if (g_counting) ++g_allocs, Trace();
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void* CountedAligned(std::size_t n, std::size_t align) {
    if (g_counting) ++g_allocs, Trace();
    if (align < sizeof(void*)) align = sizeof(void*);
    void* p = nullptr;
    if (posix_memalign(&p, align, n ? n : 1) != 0) throw std::bad_alloc();
    return p;
}
void* BulletAlloc(size_t n) { return Counted(n); }
void BulletFree(void* p) { std::free(p); }
void* DetourAlloc(size_t n, dtAllocHint) { return Counted(n); }
void DetourFree(void* p) { std::free(p); }
}  // namespace

void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Counted(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Counted(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) { return CountedAligned(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return CountedAligned(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

// ------------------------------------------------------------------ query log, sorted
namespace {
// A query log line with its results in a fixed order: the hits of a ray or cast (" | " apart,
// each with its distance, point and normal) sorted as text, the colliders an overlap found
// sorted by id. What was asked stays first, and every result keeps all its figures.
std::string SortedQueryLine(const std::string& line) {
    if (line.rfind("sphere ", 0) == 0) {
        // "sphere mask triggers radius centre id id ...": five fields, then the ids.
        std::vector<std::string> fields;
        size_t at = 0;
        while (at <= line.size()) {
            const size_t end = std::min(line.find(' ', at), line.size());
            fields.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        if (fields.size() <= 6) return line;
        std::sort(fields.begin() + 5, fields.end(), [](const std::string& a, const std::string& b) {
            return std::strtoul(a.c_str(), nullptr, 10) < std::strtoul(b.c_str(), nullptr, 10);
        });
        std::string out = fields[0];
        for (size_t i = 1; i < fields.size(); ++i) out += ' ' + fields[i];
        return out;
    }
    const std::string bar = " | ";
    size_t at = line.find(bar);
    if (at == std::string::npos) return line;
    std::string out = line.substr(0, at);
    std::vector<std::string> hits;
    while (at != std::string::npos) {
        const size_t next = line.find(bar, at + bar.size());
        hits.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    std::sort(hits.begin(), hits.end());
    for (const std::string& h : hits) out += h;
    return out;
}

// Rewrites a query log in place with each line's results sorted; false (and says why) if the
// file cannot be read or written.
bool SortQueryLog(const std::string& file) {
    std::vector<std::string> lines;
    {
        std::ifstream in(file);
        if (!in) {
            std::fprintf(stderr, "bench_frame: cannot read %s\n", file.c_str());
            return false;
        }
        for (std::string line; std::getline(in, line);) lines.push_back(SortedQueryLine(line));
    }
    std::ofstream out(file, std::ios::trunc);
    for (const std::string& l : lines) out << l << '\n';
    out.close();
    if (!out) {
        std::fprintf(stderr, "bench_frame: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}
}  // namespace

// ------------------------------------------------------------------ the case

namespace {
constexpr float kDelta = 1.0f / 60.0f;

struct Options {
    std::vector<int> villagers{10, 50, 200, 800};
    int frames = 1200;
    int warmup = 180;
    bool render = false;
    bool verbose = false;
    bool hugePages = true;        // --no-huge-pages: the heap stays on small pages (to compare)
    int traceFrame = -1;          // measured frame whose allocations are traced
    std::string queryLog;         // --query-log FILE: every physics query of the measured frames and its results
    bool queryLogSorted = false;  // --query-log-sorted: each query's results in a fixed order
    enum class Phase { Frames, Spawn, Teardown } callgrindPhase = Phase::Frames;
};

double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Sample {
    double ms;       // World::Step, wall clock
    double cpuMs;    // World::Step, this thread's CPU time (steadier on a busy machine)
    double buildMs;  // of it, building the draw lists (renderer on)
    double swapMs;   // swap and finish: the GL's part (renderer on)
    long long allocs;
};

double MemoryMb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0) return std::atof(line.c_str() + n + 1) / 1024.0;
    return 0;
}

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    return v[i];
}

// Ground points of the navigation mesh on a grid over the village, in a fixed shuffled order,
// none close to the player (who would be struck before the first measured frame).
std::vector<Vector3> SpawnPoints(Vector3 player) {
    std::vector<std::pair<uint32_t, Vector3>> found;
    uint32_t i = 0;
    for (float x = -46; x <= 46; x += 1.5f)
        for (float z = -46; z <= 46; z += 1.5f) {
            ++i;
            const Vector3 want{x, 0, z};
            Vector3 hit;
            if (!NavMesh::SamplePosition(want, 0.5f, hit)) continue;
            if (std::fabs(hit.x - x) > 0.05f || std::fabs(hit.z - z) > 0.05f || std::fabs(hit.y) > 0.3f) continue;
            if (Vector3::Distance(hit, player) < 12.0f) continue;
            found.push_back({i * 2654435761u, hit});
        }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Vector3> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

template <class T>
T* Get(World& w, const char* path) {
    // Some buttons show only while aiming: look below the root, inactive parts too.
    const std::string p = path;
    const size_t slash = p.find('/');
    SceneObject* root = w.Find(p.substr(0, slash));
    Transform* t = root ? root->transform().Find(p.substr(slash + 1)) : nullptr;
    T* c = t ? t->gameObject().GetComponent<T>() : nullptr;
    if (!c) {
        std::fprintf(stderr, "bench_frame: %s not found in the village\n", path);
        std::exit(1);
    }
    return c;
}

// Presses the player's buttons between frames, as a thumb would: aim, fire every 0.6 s, every
// 5 s a grenade of the next kind, the camera swinging the laser across the crowd.
class ScriptedPlayer final {
public:
    explicit ScriptedPlayer(World& w)
        : mira_(Get<Button>(w, "HUD/Todas/BotaoMira")),
          fogo_(Get<Button>(w, "HUD/Todas/BotaoFogo")),
          pistola_(Get<Button>(w, "HUD/Todas/Armas/BotaoPistola")),
          granada_{Get<Button>(w, "HUD/Todas/Armas/BotaoGranada1"), Get<Button>(w, "HUD/Todas/Armas/BotaoGranada2"),
                   Get<Button>(w, "HUD/Todas/Armas/BotaoGranada3")},
          gn_{Get<MunicaoGN>(w, "Sistemas/Granadas1"), Get<MunicaoGN>(w, "Sistemas/Granadas2"),
              Get<MunicaoGN>(w, "Sistemas/Granadas3")},
          pistolaBalas_(Get<SistemaMunicao>(w, "Sistemas/MunicaoPistola")),
          vida_(w.FindObjectOfType<VidaJogador>()) {}

    void BeforeFrame(int f) {
        // The player must live through the run: the crowd's blows are taken, then healed.
        if (vida_) vida_->vidaAtual = vida_->vidaMaxima;
        pistolaBalas_->balasReserva = 1000;
        const float t = static_cast<float>(f) * kDelta;
        Cam::_xInput = 40.0f * std::sin(t * 0.9f);
        const int phase = f % 300;
        if (phase == 0) {
            const int kind = (f / 300) % 3;
            gn_[kind]->granadas = 3;
            granada_[kind]->Click();
            ++grenades_;
        } else if (phase == 20) {
            if (!PlayerController::mira) mira_->Click();
        } else if (phase == 40) {
            fogo_->Click();
        } else if (phase == 100) {
            pistola_->Click();
        } else if (phase > 110 && phase % 36 == 0) {
            if (!PlayerController::mira)
                mira_->Click();
            else
                fogo_->Click();
            ++presses_;
        }
    }
    [[nodiscard]] int grenades() const { return grenades_; }
    [[nodiscard]] int presses() const { return presses_; }

private:
    Button* mira_;
    Button* fogo_;
    Button* pistola_;
    Button* granada_[3];
    MunicaoGN* gn_[3];
    SistemaMunicao* pistolaBalas_;
    VidaJogador* vida_;
    int grenades_ = 0;
    int presses_ = 0;
};

int RunCase(const Options& opt, int villagers) {
    HeapPages::SetEnabled(opt.hugePages);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<SdlWindow> window;
    if (opt.render) {
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window = std::make_unique<SdlWindow>(WindowOptions{});
        window->SetSwapInterval(0);
    }
    WorldConfig cfg;
    cfg.contentDir = DefaultContentDir();
    cfg.withWindowSystems = opt.render;
    // Held by pointer so the teardown is timed before the case's line ends.
    auto world = std::make_unique<World>(cfg);
    World& w = *world;
    w.log().echo = opt.verbose;
    w.log().keep = false;
    int dw = 1280, dh = 720;
    if (window) window->DrawableSize(dw, dh);
    w.input().SetScreenSize(dw, dh);

    const int index = w.BuildIndexOf("Aldeia");
    if (index < 0) {
        std::fprintf(stderr, "bench_frame: the build list has no \"Aldeia\"\n");
        return 1;
    }
    const auto load0 = std::chrono::steady_clock::now();
    w.LoadScene(index);
    w.Step(kDelta);  // the load is asked: it takes effect in the next frame
    w.Step(kDelta);
    const double loadMs = MsSince(load0);
    // The village's own villagers, waves and chainsaw scene go: the case has exactly its count.
    if (SceneObject* own = w.Find("Aldroks")) {
        w.Destroy(*own);
        w.Step(kDelta);
    }
    SceneObject* player = w.FindWithTag("Player");
    if (!player) {
        std::fprintf(stderr, "bench_frame: the village has no player\n");
        return 1;
    }
    const std::vector<Vector3> spots = SpawnPoints(player->transform().position());
    if (static_cast<int>(spots.size()) < villagers) {
        std::fprintf(stderr, "bench_frame: only %zu places for %d villagers\n", spots.size(), villagers);
        return 1;
    }
    Template aldrok = w.LoadTemplate("aldrok");
    std::vector<Aldroks*> crowd;
    const bool collectSpawn = opt.callgrindPhase == Options::Phase::Spawn;
    if (collectSpawn) CALLGRIND_TOGGLE_COLLECT;
    const auto spawn0 = std::chrono::steady_clock::now();
    for (int i = 0; i < villagers; ++i) {
        const Vector3 p = spots[static_cast<size_t>(i)];
        const Vector3 toPlayer = player->transform().position() - p;
        const float yaw = std::atan2(toPlayer.x, toPlayer.z) * 57.29578f;
        SceneObject& v = w.Instantiate(aldrok, p, Quaternion::Euler(0, yaw, 0));
        crowd.push_back(v.GetComponent<Aldroks>());
    }
    const double spawnMs = MsSince(spawn0);
    double firstFrameMs = 0;
    // Everyone after the player at once.
    Aldroks::ativaPerseguirTodos = true;
    ScriptedPlayer thumb(w);
    RenderSystem* render = w.GetSystem<RenderSystem>();

    std::vector<Sample> samples;
    samples.reserve(static_cast<size_t>(opt.frames));
    int laserOnEnemy = 0, chasing = 0;
    int shots = 0, lastMagazine = -1;
    Laser* laser = w.FindObjectOfType<Laser>(true);
    SistemaMunicao* magazine = Get<SistemaMunicao>(w, "Sistemas/MunicaoPistola");
    double cpuMeasuredStart = 0;
    uint64_t reparentsBefore = 0;
    std::FILE* queryLog = nullptr;
    if (!opt.queryLog.empty()) {
        // One file a case: the name gets the villager count.
        const std::string file = opt.queryLog + "." + std::to_string(villagers);
        queryLog = std::fopen(file.c_str(), "w");
        if (!queryLog) {
            std::fprintf(stderr, "bench_frame: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    for (int f = 0; f < opt.warmup + opt.frames; ++f) {
        thumb.BeforeFrame(f);
        if (queryLog && f >= opt.warmup) {
            std::fprintf(queryLog, "frame %d\n", f);
            PhysicsSystem::queryLog = queryLog;
        }
        if (f == 1)
            for (Aldroks* a : crowd) a->vidaAldrok = 1000000;  // alive for the whole run (Start set 100)
        if (f == opt.warmup) {
            cpuMeasuredStart = CpuSeconds();
            reparentsBefore = TransformStamps::HierarchyChangeCount();
        }
        g_allocs = 0;
        g_counting = true;
        g_tracing = opt.traceFrame >= 0 && f - opt.warmup == opt.traceFrame;
        const double c0 = ThreadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        // Under `valgrind --tool=callgrind --collect-atstart=no` only measured frames count.
        const bool collect = opt.callgrindPhase == Options::Phase::Frames && f >= opt.warmup;
        if (collect) CALLGRIND_TOGGLE_COLLECT;
        w.Step(kDelta);
        if (collect) CALLGRIND_TOGGLE_COLLECT;
        if (f == 0) {
            firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (collectSpawn) CALLGRIND_TOGGLE_COLLECT;
        }
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = ThreadCpuMs();
        g_counting = false;
        g_tracing = false;
        Sample s{std::chrono::duration<double, std::milli>(t1 - t0).count(), c1 - c0, 0, 0, g_allocs};
        if (window) {
            s.buildMs = render ? render->stats().buildMs : 0;
            const auto s0 = std::chrono::steady_clock::now();
            window->Swap();
            glFinish();  // the software renderer works in threads: the frame is done here
            s.swapMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count();
        }
        if (f < opt.warmup) continue;
        samples.push_back(s);
        if (laser && laser->colidiuInimigo) ++laserOnEnemy;
        const int mag = magazine->balasNoPente;
        if (lastMagazine >= 0 && mag == lastMagazine - 1) ++shots;
        lastMagazine = mag;
    }
    PhysicsSystem::queryLog = nullptr;
    if (queryLog) {
        std::fclose(queryLog);
        if (opt.queryLogSorted && !SortQueryLog(opt.queryLog + "." + std::to_string(villagers))) return 1;
    }
    for (Aldroks* a : crowd)
        if (a->perseguirPlayer) ++chasing;
    const double cpuMs = (CpuSeconds() - cpuMeasuredStart) * 1000.0 / std::max(1, opt.frames);

    std::vector<double> ms, cpu, build, swap, allocs;
    double sum = 0, allocSum = 0, buildSum = 0;
    int allocFrames = 0;
    for (const Sample& s : samples) {
        ms.push_back(s.ms);
        cpu.push_back(s.cpuMs);
        build.push_back(s.buildMs);
        swap.push_back(s.swapMs);
        allocs.push_back(static_cast<double>(s.allocs));
        sum += s.ms;
        buildSum += s.buildMs;
        allocSum += static_cast<double>(s.allocs);
        if (s.allocs > 0) ++allocFrames;
    }
    const double n = static_cast<double>(std::max<size_t>(1, samples.size()));
    const World::Counts c = w.counts();
    std::printf(
        "case=%s villagers=%d frames=%zu median_ms=%.4f p99_ms=%.4f mean_ms=%.4f max_ms=%.4f cpu_median_ms=%.4f "
        "cpu_p99_ms=%.4f "
        "allocs_median=%.0f allocs_mean=%.2f allocs_max=%.0f alloc_frames=%d rss_mb=%.1f peak_rss_mb=%.1f "
        "objects=%zu behaviours=%zu routines=%zu chasing=%d shots=%d grenades=%d laser_on_enemy_frames=%d "
        "reparents=%llu",
        opt.render ? "render" : "headless", villagers, samples.size(), Percentile(ms, 0.5), Percentile(ms, 0.99),
        sum / n, Percentile(ms, 1.0), Percentile(cpu, 0.5), Percentile(cpu, 0.99), Percentile(allocs, 0.5),
        allocSum / n, Percentile(allocs, 1.0), allocFrames, MemoryMb("VmRSS:"), MemoryMb("VmHWM:"), c.objects,
        c.behaviours, c.routines, chasing, shots, thumb.grenades(), laserOnEnemy,
        static_cast<unsigned long long>(TransformStamps::HierarchyChangeCount() - reparentsBefore));
    if (opt.render) {
        const RenderStats rs = render ? render->stats() : RenderStats{};
        std::printf(
            " build_median_ms=%.4f build_p99_ms=%.4f build_mean_ms=%.4f swap_median_ms=%.4f "
            "cpu_all_threads_ms=%.3f draw_calls=%d triangles=%lld visible=%d culled=%d",
            Percentile(build, 0.5), Percentile(build, 0.99), buildSum / n, Percentile(swap, 0.5), cpuMs, rs.drawCalls,
            rs.triangles, rs.visibleRenderers, rs.culledRenderers);
    }
    // What went onto large pages, and what the passes cost (in the frames that ran them).
    const HeapPages::Stats& hp = HeapPages::stats();
    std::printf(
        " anon_huge_mb=%.1f huge_passes=%d huge_pass_ms=%.2f huge_last_pass_ms=%.2f huge_collapsed_mb=%.1f "
        "huge_rss_growth_mb=%.1f huge_failures=%d",
        static_cast<double>(HeapPages::AnonHugeBytes()) / 1048576.0, hp.passes, hp.seconds * 1000.0,
        hp.lastSeconds * 1000.0, static_cast<double>(hp.collapsedBytes) / 1048576.0,
        static_cast<double>(hp.rssGrowthBytes) / 1048576.0, hp.failures);
    std::printf(" load_ms=%.1f spawn_ms=%.1f first_frame_ms=%.1f", loadMs, spawnMs, firstFrameMs);
    std::fflush(stdout);
    const bool collectTeardown = opt.callgrindPhase == Options::Phase::Teardown;
    if (collectTeardown) CALLGRIND_TOGGLE_COLLECT;
    const auto teardown0 = std::chrono::steady_clock::now();
    world.reset();
    const double teardownMs = MsSince(teardown0);
    if (collectTeardown) CALLGRIND_TOGGLE_COLLECT;
    std::printf(" teardown_ms=%.1f\n", teardownMs);
    std::fflush(stdout);
    return 0;
}

std::vector<int> ParseList(const char* s) {
    std::vector<int> out;
    for (const char* p = s; *p;) {
        out.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
    }
    return out;
}
}  // namespace

int main(int argc, char** argv) {
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    dtAllocSetCustom(DetourAlloc, DetourFree);
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "bench_frame: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--villagers")
            opt.villagers = ParseList(next());
        else if (a == "--frames")
            opt.frames = std::max(1, std::atoi(next()));
        else if (a == "--warmup")
            opt.warmup = std::max(2, std::atoi(next()));
        else if (a == "--render")
            opt.render = true;
        else if (a == "--verbose")
            opt.verbose = true;
        else if (a == "--no-huge-pages")
            opt.hugePages = false;
        else if (a == "--trace-frame")
            opt.traceFrame = std::atoi(next());
        else if (a == "--query-log")
            opt.queryLog = next();
        else if (a == "--query-log-sorted") {
            opt.queryLog = next();
            opt.queryLogSorted = true;
        } else if (a == "--callgrind-phase") {
            const std::string v = next();
            if (v == "frames")
                opt.callgrindPhase = Options::Phase::Frames;
            else if (v == "spawn")
                opt.callgrindPhase = Options::Phase::Spawn;
            else if (v == "teardown")
                opt.callgrindPhase = Options::Phase::Teardown;
            else {
                std::fprintf(stderr, "bench_frame: --callgrind-phase is frames, spawn or teardown\n");
                return 2;
            }
        } else {
            std::fprintf(stderr,
                         "usage: bench_frame [--villagers 10,50,200,800] [--frames N] [--warmup N] [--render] "
                         "[--verbose] [--callgrind-phase frames|spawn|teardown] [--no-huge-pages] [--query-log FILE] "
                         "[--query-log-sorted FILE]\n");
            return 2;
        }
    }
    int status = 0;
    for (int v : opt.villagers) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) _exit(RunCase(opt, v));
        int ws = 0;
        waitpid(child, &ws, 0);
        if (!WIFEXITED(ws) || WEXITSTATUS(ws) != 0) {
            std::fprintf(stderr, "bench_frame: the case of %d villagers failed\n", v);
            status = 1;
        }
    }
    return status;
}
