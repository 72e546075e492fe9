// The heap's large pages follow the machine's page size: ARM kernels run 4 KB, 16 KB or 64 KB
// pages, and a large page is what one page table of them covers unless the kernel names it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/HeapPages.h"

namespace {

constexpr size_t kKb = 1024, kMb = 1024 * 1024;

TEST(PageGeometry, LargePagesAndTheirThresholdFollowTheSmallPage) {
    struct Case {
        size_t smallPage, kernelSays, large, minResident;
    } cases[] = {
        {4 * kKb, 2 * kMb, 2 * kMb, 256},  // x86-64, most phones
        {4 * kKb, 0, 2 * kMb, 256},        // the kernel does not say
        {16 * kKb, 0, 32 * kMb, 1024},     // ARM kernels on 16 KB pages (newer Android)
        {16 * kKb, 32 * kMb, 32 * kMb, 1024}, {64 * kKb, 0, 512 * kMb, 4096},
        {16 * kKb, 3000, 32 * kMb, 1024},  // nonsense from the kernel's file: derived
    };
    for (const Case& c : cases) {
        const HeapPages::Geometry g = HeapPages::GeometryFor(c.smallPage, c.kernelSays);
        EXPECT_EQ(g.smallPage, c.smallPage);
        EXPECT_EQ(g.largePage, c.large) << c.smallPage / kKb << " KB pages";
        EXPECT_EQ(g.minResidentPages, c.minResident) << c.smallPage / kKb << " KB pages";
    }
}

TEST(PageGeometry, ThisMachinesSmallPageIsTheOneTheSystemReports) {
    EXPECT_EQ(HeapPages::geometry().smallPage, static_cast<size_t>(sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(HeapPages::geometry().largePage % HeapPages::geometry().smallPage, 0u);
}

}  // namespace
