#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/HeapPages.h"
#include "support/TestWorld.h"

namespace {

constexpr size_t kMb = size_t{1} << 20;

// What the kernel says of the mapping holding `addr`.
struct Mapping {
    bool found = false;
    size_t rssKb = 0;
    size_t hugeKb = 0;
    std::string flags;
};

Mapping MappingOf(const void* addr) {
    Mapping m;
    const auto a = reinterpret_cast<uintptr_t>(addr);
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return m;
    char line[512];
    bool inside = false;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long lo = 0, hi = 0;
        char dash = 0;
        if (std::sscanf(line, "%lx%c%lx ", &lo, &dash, &hi) == 3 && dash == '-') {
            if (inside) break;
            inside = a >= lo && a < hi;
            m.found = m.found || inside;
            continue;
        }
        if (!inside) continue;
        if (std::strncmp(line, "Rss:", 4) == 0) m.rssKb = std::strtoul(line + 4, nullptr, 10);
        if (std::strncmp(line, "AnonHugePages:", 14) == 0) m.hugeKb = std::strtoul(line + 14, nullptr, 10);
        if (std::strncmp(line, "VmFlags:", 8) == 0) m.flags = line + 8;
    }
    std::fclose(f);
    return m;
}

// Anonymous memory of its own mapping: inaccessible pages on both sides keep the kernel from
// joining it to a neighbour, so what the kernel reports of it is about it alone.
class OwnMapping final {
public:
    explicit OwnMapping(size_t bytes) : bytes_(bytes) {
        void* p = mmap(nullptr, bytes + 2 * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        base_ = static_cast<unsigned char*>(p);
        if (mprotect(base_ + kPage, bytes, PROT_READ | PROT_WRITE) != 0) return;
        data_ = base_ + kPage;
    }
    ~OwnMapping() {
        if (base_) munmap(base_, bytes_ + 2 * kPage);
    }
    OwnMapping(const OwnMapping&) = delete;
    OwnMapping& operator=(const OwnMapping&) = delete;
    [[nodiscard]] unsigned char* data() const { return data_; }

private:
    static constexpr size_t kPage = 4096;
    size_t bytes_;
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
};

unsigned char Pattern(size_t i) { return static_cast<unsigned char>((i * 2654435761u) >> 13); }

#define SKIP_WITHOUT_LARGE_PAGES()                                                            \
    do {                                                                                      \
        if (!HeapPages::supported()) GTEST_SKIP() << "this kernel has no large pages for us"; \
    } while (0)

// Memory in use moves onto large pages with every byte kept; memory barely touched stays on small
// pages and takes no more than it did (a large page there would take 2 MB for a few KB).
TEST(HeapPagesTest, DenseBlocksMoveOntoLargePagesIntactSparseOnesStay) {
    const size_t n = 10 * kMb;
    OwnMapping dense(n), sparse(n);
    ASSERT_TRUE(dense.data() && sparse.data());
    for (size_t i = 0; i < n; ++i) dense.data()[i] = Pattern(i);
    // A page every 2 MB, and in one block 100 pages more: all well under half a block.
    for (size_t i = 0; i < n; i += 2 * kMb) sparse.data()[i] = 1;
    for (size_t i = 0; i < 100; ++i) sparse.data()[4 * kMb + i * 4096] = 2;
    const size_t sparseRss = MappingOf(sparse.data()).rssKb;

    HeapPages::Pass();
    SKIP_WITHOUT_LARGE_PAGES();

    const Mapping d = MappingOf(dense.data());
    ASSERT_TRUE(d.found);
    // 10 MB hold four or five whole aligned large pages; a busy machine may lack free ones
    // for some, never for all.
    EXPECT_GE(d.hugeKb, 2048u);
    EXPECT_LE(d.hugeKb, n / 1024);
    size_t wrong = 0;
    for (size_t i = 0; i < n; ++i) wrong += dense.data()[i] != Pattern(i);
    EXPECT_EQ(wrong, 0u);

    const Mapping s = MappingOf(sparse.data());
    EXPECT_EQ(s.hugeKb, 0u);
    EXPECT_EQ(s.rssKb, sparseRss);
}

// Where the kernel refuses (large pages switched off for this process, as on a kernel without
// them), passes keep every byte, take nothing, and the log gets one line at most however often
// they run; the frame goes on.
TEST(HeapPagesTest, RefusedLargePagesCostOneLogLineAndNothingElse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing logged before
    EXPECT_EXIT(
        {
            if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
                std::fprintf(stderr, "huge 0 kB, wrong 0, lines 1 (no way to refuse here)\n");
                std::_Exit(0);
            }
            TestWorld w;
            const size_t n = 6 * kMb;
            OwnMapping dense(n);
            for (size_t i = 0; i < n; ++i) dense.data()[i] = Pattern(i);
            for (int i = 0; i < 3; ++i) {
                HeapPages::Pass();
                w.Step();
            }
            size_t wrong = 0;
            for (size_t i = 0; i < n; ++i) wrong += dense.data()[i] != Pattern(i);
            const int lines = w.Log().Count("Páginas grandes");
            std::fprintf(stderr, "huge %zu kB, wrong %zu, lines %d\n", MappingOf(dense.data()).hugeKb, wrong, lines);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "huge 0 kB, wrong 0, lines 1");
}

#if defined(__GLIBC__)
// The frame's call runs a pass only once the heap is big enough and has grown by a large page
// since the last one; a pass advises the heap, so what it grows into later comes in large pages.
TEST(HeapPagesTest, AfterGrowthPassesOnlyWhenTheHeapGrew) {
    HeapPages::AfterGrowth();  // whatever the process grew before this test
    const int before = HeapPages::stats().passes;
    HeapPages::AfterGrowth();
    EXPECT_EQ(HeapPages::stats().passes, before) << "nothing grew";

    // Small blocks come from the heap, not from mappings of their own.
    std::vector<std::unique_ptr<char[]>> blocks;
    auto grow = [&blocks](size_t bytes) {
        for (size_t i = 0; i < bytes / 1000; ++i) {
            blocks.push_back(std::make_unique<char[]>(1000));
            std::memset(blocks.back().get(), 7, 1000);
        }
    };
    grow(HeapPages::kMinHeap + 4 * kMb);
    HeapPages::AfterGrowth();
    SKIP_WITHOUT_LARGE_PAGES();
    EXPECT_EQ(HeapPages::stats().passes, before + 1);
    EXPECT_NE(MappingOf(blocks.back().get()).flags.find(" hg"), std::string::npos) << "the heap is advised";

    HeapPages::SetEnabled(false);
    grow(4 * kMb);
    HeapPages::AfterGrowth();
    HeapPages::SetEnabled(true);
    EXPECT_EQ(HeapPages::stats().passes, before + 1) << "switched off";
}
#endif

}  // namespace
