#pragma once
// Puts the heap on the processor's large (2 MB) pages once a scene or its villagers have grown
// it. A crowd's frame walks tens of megabytes of objects scattered over the heap: with 4 KB
// pages every few objects cost a page-table walk (a TLB miss), with 2 MB pages one covers
// hundreds of them. Where the kernel has no large pages (or no synchronous collapse, before
// Linux 6.1) this does nothing and says so once in the log. Called from the frame's thread
// only; the passes AfterGrowth starts run on a thread of their own.
#include <cstddef>
#include <cstdint>

class HeapPages final {
public:
    struct Stats {
        int passes = 0;                // passes run
        double seconds = 0;            // their wall time
        double lastSeconds = 0;        // the last pass's
        uint64_t collapsedBytes = 0;   // moved onto large pages by the passes
        int64_t rssGrowthBytes = 0;    // resident memory after minus before, summed over passes
        int failures = 0;              // ranges the kernel could not collapse (no free large page)
        bool lastBesideFrame = false;  // the last pass ran on its own thread, not the frame's
    };

    // The processor's small page and the kernel's large one, and how many of a large page's
    // small pages must be in use before it is made one large page (half: a sparse block would
    // take memory nobody touches). 4 KB and 2 MB on x86-64 and most phones; ARM kernels built
    // for 16 KB pages have 32 MB large pages, for 64 KB pages 512 MB.
    struct Geometry {
        size_t smallPage = 4096;
        size_t largePage = size_t{2} << 20;
        size_t minResidentPages = 256;
    };
    // From a small page and the large page the kernel names (0: it does not say; then the one a
    // page table of that small page gives: a table fills a small page with 8-byte entries).
    [[nodiscard]] static Geometry GeometryFor(size_t smallPage, size_t kernelLargePage);
    // This machine's, read once.
    [[nodiscard]] static const Geometry& geometry();
    // A heap smaller than this is covered by the processor's small-page TLB (1.5-2 thousand
    // entries of 4 KB) already: large pages would only cost the time of the pass.
    static constexpr size_t kMinHeap = size_t{8} << 20;

    // Cheap unless the heap is at least kMinHeap and grew by a large page since the last pass;
    // then starts one on its own thread and returns at once (a pass under way: nothing).
    // Called at the end of each frame: a scene load or an instantiation is over.
    static void AfterGrowth();
    // Advises and collapses now, on this thread: the heap, and every private anonymous mapping
    // with blocks mostly in use. Returns the number of bytes collapsed.
    static uint64_t Pass();
    // A pass started by AfterGrowth is still under way. (stats() and supported() wait for it.)
    [[nodiscard]] static bool passRunning();
    // Off: AfterGrowth does nothing (to measure without it). On by default.
    static void SetEnabled(bool on);
    [[nodiscard]] static bool enabled();
    // False once the kernel refused large pages (or has them switched off).
    [[nodiscard]] static bool supported();
    [[nodiscard]] static const Stats& stats();
    // Bytes of this process's anonymous memory on large pages (0 where the kernel does not say).
    [[nodiscard]] static uint64_t AnonHugeBytes();
    // Resident bytes of this process (0 where unknown).
    [[nodiscard]] static uint64_t ResidentBytes();
};
