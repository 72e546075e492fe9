#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/HeapPages.h"
#include "support/TestWorld.h"

#if defined(__GLIBC__)
// A frame that grew the heap starts the large-page pass beside itself: the frame goes on at
// once, frames keep writing the heap the pass is joining, and every byte they wrote is there.
TEST(LargePagesInPlay, APassRunsBesideTheFramesAndKeepsEveryByte) {
    TestWorld w;
    w.Step();
    const int before = HeapPages::stats().passes;  // waits for any pass under way

    // Small blocks come from the heap, not from mappings of their own; past what it has free,
    // they grow it.
    constexpr size_t kBlock = 1000;
    std::vector<std::unique_ptr<uint32_t[]>> blocks;
    const size_t count = (mallinfo2().fordblks + HeapPages::kMinHeap + (size_t{16} << 20)) / kBlock;
    constexpr size_t kWords = kBlock / sizeof(uint32_t);
    for (size_t i = 0; i < count; ++i) {
        blocks.push_back(std::make_unique<uint32_t[]>(kWords));
        for (size_t j = 0; j < kWords; ++j) blocks.back()[j] = static_cast<uint32_t>(i * 31 + j);
    }
    w.Step();  // its end starts the pass
    // The frames go on while it runs, each writing a round of new values all over the heap.
    uint32_t round = 0;
    do {
        ++round;
        for (size_t i = 0; i < count; ++i)
            for (size_t j = 0; j < kWords; j += 64) blocks[i][j] = round ^ static_cast<uint32_t>(i);
        w.Step();
    } while (HeapPages::passRunning() && round < 100000);

    const HeapPages::Stats& st = HeapPages::stats();
    if (!HeapPages::supported()) GTEST_SKIP() << "this kernel has no large pages for us";
    EXPECT_EQ(st.passes, before + 1);
    EXPECT_TRUE(st.lastBesideFrame) << "the pass ran inside the frame";
    size_t wrong = 0;
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < kWords; ++j) {
            const uint32_t want = j % 64 == 0 ? (round ^ static_cast<uint32_t>(i)) : static_cast<uint32_t>(i * 31 + j);
            wrong += blocks[i][j] != want;
        }
    EXPECT_EQ(wrong, 0u);
}
#endif
