#include "engine/HeapPages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/World.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#define HEAP_PAGES_LINUX 1
#endif

#if defined(HEAP_PAGES_LINUX) && !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25  // Linux 6.1; older headers lack it, older kernels answer EINVAL
#endif

namespace {
// The heap is one per process, so is this: every world of the process shares it. While a
// pass runs on its own thread only that thread touches the rest of the state; the frame's
// thread waits for it (Wait) before it reads or runs anything else.
struct State {
    bool enabled = true;
    bool probed = false;
    bool advise = true;          // MADV_HUGEPAGE taken
    bool collapse = true;        // MADV_COLLAPSE taken
    bool collapsedOnce = false;  // an EINVAL after a success is a range's fault, not the kernel's
    bool logged = false;
    std::string unsaid;  // the one line, written to the log by the frame's thread
    uintptr_t heapTopAtPass = 0;
    HeapPages::Stats stats;
    std::thread worker;
    std::atomic<bool> working{false};
    ~State() {
        if (worker.joinable()) worker.join();
    }
};
State& S() {
    static State s;
    return s;
}

// Failures change nothing in the game: one line in the log at most, ever. Kept until the
// frame's thread can write it (the log is not the pass thread's to touch).
void LogOnce(const std::string& text) {
    State& s = S();
    if (s.logged) return;
    s.logged = true;
    s.unsaid = text;
}

void SayUnsaid() {
    State& s = S();
    if (s.unsaid.empty()) return;
    if (World::Current())
        Debug::Log(s.unsaid);
    else
        std::fprintf(stderr, "%s\n", s.unsaid.c_str());
    s.unsaid.clear();
}

// The frame's thread: the pass under way (if any) is over, its line written.
void Wait() {
    State& s = S();
    if (s.worker.joinable()) s.worker.join();
    SayUnsaid();
}

uint64_t RunPass(uintptr_t heapTop, bool besideFrame);

#if defined(HEAP_PAGES_LINUX)

uintptr_t HeapTop() { return reinterpret_cast<uintptr_t>(sbrk(0)); }
// Where the heap began (close enough: before main, little of it is used yet).
const uintptr_t g_heapBase = HeapTop();

// "[never]" switches large pages off for everyone, collapses too. No file (a kernel without
// them, or a sandbox that hides it): try, the first refusal tells.
void Probe() {
    State& s = S();
    if (s.probed) return;
    s.probed = true;
    if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
        char line[128] = {};
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        if (read && std::strstr(line, "[never]")) {
            s.advise = s.collapse = false;
            LogOnce("Páginas grandes desligadas no sistema: o heap fica em páginas de 4 KB");
        }
    }
}

struct Region {
    uintptr_t start, end;
    bool heap;
};

// Private writable anonymous mappings: the heap, malloc's own mappings (big blocks, other
// arenas), Android's named ones. Stacks and the kernel's pages are left alone.
size_t ReadRegions(Region* out, size_t cap) {
    FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f) return 0;
    size_t n = 0;
    char line[512];
    while (n < cap && std::fgets(line, sizeof line, f)) {
        const bool whole = std::strchr(line, '\n') != nullptr;
        unsigned long start = 0, end = 0, inode = 0;
        char perms[8] = {};
        int nameAt = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %lu %n", &start, &end, perms, &inode, &nameAt) >= 4) {
            const char* name = line + nameAt;
            const bool heap = std::strncmp(name, "[heap]", 6) == 0;
            const bool anon = *name == '\n' || *name == '\0' || std::strncmp(name, "[anon:", 6) == 0;
            if (std::strcmp(perms, "rw-p") == 0 && inode == 0 && (heap || anon)) out[n++] = {start, end, heap};
        }
        // A line longer than the buffer: skip the rest of it.
        if (!whole)
            for (int c = std::fgetc(f); c != EOF && c != '\n'; c = std::fgetc(f)) {
            }
    }
    std::fclose(f);
    return n;
}

// How many of the block's small pages are in memory: one byte a small page from mincore.
size_t ResidentPages(uintptr_t block) {
    const HeapPages::Geometry& g = HeapPages::geometry();
    thread_local std::vector<unsigned char> vec;  // the pass may run on a thread of its own
    vec.resize(g.largePage / g.smallPage);
    if (mincore(reinterpret_cast<void*>(block), g.largePage, vec.data()) != 0) return 0;
    size_t n = 0;
    for (unsigned char v : vec) n += v & 1u;
    return n;
}

uint64_t ReadKb(const char* file, const char* key) {
    FILE* f = std::fopen(file, "r");
    if (!f) return 0;
    char line[256];
    const size_t n = std::strlen(key);
    uint64_t kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) {
            kb = std::strtoull(line + n, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb * 1024;
}

void Collapse(uintptr_t from, uintptr_t to) {
    State& s = S();
    if (from >= to || !s.collapse) return;
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_COLLAPSE) == 0) {
        s.collapsedOnce = true;
        return;
    }
    const int err = errno;
    if (err == EINVAL && !s.collapsedOnce) {
        s.collapse = false;  // a kernel before 6.1, or large pages off
        LogOnce("Páginas grandes: o kernel não junta páginas (" + std::string(std::strerror(err)) + ")");
        return;
    }
    // No free large page right now (memory in pieces), or a page held: the next pass tries again.
    ++s.stats.failures;
    LogOnce("Páginas grandes: parte do heap ficou em páginas de 4 KB (" + std::string(std::strerror(err)) + ")");
}
#endif
}  // namespace

HeapPages::Geometry HeapPages::GeometryFor(size_t smallPage, size_t kernelLargePage) {
    Geometry g;
    if (smallPage < 1024 || (smallPage & (smallPage - 1)) != 0) smallPage = 4096;
    g.smallPage = smallPage;
    // A large page the kernel names is used when it is a whole number of small pages.
    const bool named = kernelLargePage > smallPage && kernelLargePage % smallPage == 0 &&
                       (kernelLargePage & (kernelLargePage - 1)) == 0;
    g.largePage = named ? kernelLargePage : smallPage * (smallPage / 8);
    g.minResidentPages = g.largePage / g.smallPage / 2;
    return g;
}

const HeapPages::Geometry& HeapPages::geometry() {
    static const Geometry g = [] {
#if defined(HEAP_PAGES_LINUX)
        const long page = sysconf(_SC_PAGESIZE);
        unsigned long long large = 0;
        if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", "r")) {
            if (std::fscanf(f, "%llu", &large) != 1) large = 0;
            std::fclose(f);
        }
        return GeometryFor(page > 0 ? static_cast<size_t>(page) : 4096, static_cast<size_t>(large));
#else
        return Geometry{};
#endif
    }();
    return g;
}

void HeapPages::SetEnabled(bool on) { S().enabled = on; }
bool HeapPages::enabled() { return S().enabled; }
bool HeapPages::supported() {
#if defined(HEAP_PAGES_LINUX)
    Wait();
    return S().advise || S().collapse;
#else
    return false;
#endif
}
const HeapPages::Stats& HeapPages::stats() {
    Wait();
    return S().stats;
}
bool HeapPages::passRunning() { return S().working.load(std::memory_order_acquire); }

#if defined(HEAP_PAGES_LINUX)
uint64_t HeapPages::AnonHugeBytes() { return ReadKb("/proc/self/smaps_rollup", "AnonHugePages:"); }
uint64_t HeapPages::ResidentBytes() { return ReadKb("/proc/self/status", "VmRSS:"); }

void HeapPages::AfterGrowth() {
    State& s = S();
    // One pass at a time; the frame never waits for one.
    if (s.working.load(std::memory_order_acquire)) return;
    Wait();
    if (!s.enabled || !(s.advise || s.collapse)) return;
    // sbrk(0) reads malloc's brk without a system call: the whole cost of a frame that grew nothing.
    const uintptr_t top = HeapTop();
    if (top < g_heapBase + kMinHeap || top < s.heapTopAtPass + geometry().largePage) return;
    // A pass over a crowd's heap takes tens of milliseconds (reading the kernel's maps, and
    // copying every block it joins): on a thread of its own it costs the frame nothing. The
    // frame's thread only meets it when it touches a block the instant it is being joined.
    s.heapTopAtPass = top;
    s.working.store(true, std::memory_order_release);
    s.worker = std::thread([top] {
        RunPass(top, true);
        S().working.store(false, std::memory_order_release);
    });
}

uint64_t HeapPages::Pass() {
    Wait();
    const uint64_t gained = RunPass(HeapTop(), false);
    SayUnsaid();
    return gained;
}

namespace {
uint64_t RunPass(uintptr_t heapTop, bool besideFrame) {
    State& s = S();
    Probe();
    if (!(s.advise || s.collapse)) return 0;
    const auto t0 = std::chrono::steady_clock::now();
    const uint64_t hugeBefore = HeapPages::AnonHugeBytes();
    const uint64_t rssBefore = HeapPages::ResidentBytes();
    s.heapTopAtPass = heapTop;

    constexpr size_t kMaxRegions = 1024;
    static Region regions[kMaxRegions];
    // The heap is advised first: its new piece (brk grew it past the last advice) then has the
    // same flags as the rest and the kernel joins them, so no large page straddles two pieces.
    // Future growth of an advised piece comes in large pages; the untouched top stays unmapped.
    if (s.advise) {
        const size_t n = ReadRegions(regions, kMaxRegions);
        for (size_t i = 0; i < n && s.advise; ++i) {
            if (!regions[i].heap) continue;
            if (madvise(reinterpret_cast<void*>(regions[i].start), regions[i].end - regions[i].start, MADV_HUGEPAGE) !=
                0) {
                const int err = errno;
                if (err == EINVAL) {
                    s.advise = false;  // a kernel without large pages
                    LogOnce("Páginas grandes indisponíveis (" + std::string(std::strerror(err)) + ")");
                }
            }
        }
    }
    // What is in use now moves onto large pages: runs of blocks mostly resident, one call a run.
    const size_t n = ReadRegions(regions, kMaxRegions);
    const HeapPages::Geometry& g = HeapPages::geometry();
    for (size_t i = 0; i < n && s.collapse; ++i) {
        const uintptr_t first = (regions[i].start + g.largePage - 1) & ~(g.largePage - 1);
        const uintptr_t last = regions[i].end & ~(g.largePage - 1);
        uintptr_t runStart = 0;
        for (uintptr_t b = first; b + g.largePage <= last; b += g.largePage) {
            if (ResidentPages(b) >= g.minResidentPages) {
                if (!runStart) runStart = b;
                continue;
            }
            if (runStart) Collapse(runStart, b);
            runStart = 0;
        }
        if (runStart) Collapse(runStart, last);
    }

    const uint64_t hugeAfter = HeapPages::AnonHugeBytes();
    const uint64_t rssAfter = HeapPages::ResidentBytes();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const uint64_t gained = hugeAfter > hugeBefore ? hugeAfter - hugeBefore : 0;
    ++s.stats.passes;
    s.stats.lastBesideFrame = besideFrame;
    s.stats.seconds += secs;
    s.stats.lastSeconds = secs;
    s.stats.collapsedBytes += gained;
    s.stats.rssGrowthBytes += static_cast<int64_t>(rssAfter) - static_cast<int64_t>(rssBefore);
    return gained;
}
}  // namespace
#else
uint64_t HeapPages::AnonHugeBytes() { return 0; }
uint64_t HeapPages::ResidentBytes() { return 0; }
void HeapPages::AfterGrowth() {}
uint64_t HeapPages::Pass() { return 0; }
namespace {
uint64_t RunPass(uintptr_t, bool) { return 0; }
}  // namespace
#endif
