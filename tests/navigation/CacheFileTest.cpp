#include <DetourNavMesh.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/navigation/NavMeshCacheFile.h"
#include "engine/navigation/NavigationSystem.h"
#include "platform/Navigation.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

// A content folder of its own with one scene in the build list, and a preferences file
// beside which the user's mesh cache lives.
class CacheFileTest : public ::testing::Test {
protected:
    fs::path dir;
    fs::path shipped, user;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("aldeia_navcache_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "content" / "scenes");
        std::ofstream(dir / "content" / "build.json")
            << R"({"scenes": [{"name": "Vila", "file": "scenes/vila.scene.json"}]})";
        WriteScene(12);
        shipped = dir / "content" / "scenes" / "vila.scene.navmesh";
        user = dir / "config" / "navmesh" / "vila.scene.navmesh";
        NavigationSystem::ClearMemoryCache();
    }
    void TearDown() override {
        NavigationSystem::ClearMemoryCache();
        fs::remove_all(dir);
    }
    void WriteScene(float floorSize) {
        std::ofstream(dir / "content" / "scenes" / "vila.scene.json")
            << R"({"objects": [{"name": "Chao", "position": [0, -0.5, 0], "components": [{"type": "NavMeshSource", "size": [)"
            << floorSize << ", 1, " << floorSize << R"(]}]}]})";
    }
    // Loads the scene in a fresh world and reports where its mesh came from.
    NavigationSystem::MeshOrigin Load(int* polygons = nullptr, float cacheWorth = 0) {
        TestWorld w(dir / "content", (dir / "config" / "prefs.json").string());
        auto& nav = *w->GetSystem<NavigationSystem>();
        nav.cacheWorthMilliseconds = cacheWorth;  // 0: every build pays off
        w->LoadScene(0);
        w.StepFrames(2);
        EXPECT_EQ(w->activeScene().name, "Vila");
        const int n = nav.polygonCount();
        EXPECT_GT(n, 0);
        if (polygons) *polygons = n;
        return nav.lastMeshOrigin();
    }
};

TEST_F(CacheFileTest, ABuiltMeshIsReadBackUnlessStaleOrDamaged) {
    using O = NavigationSystem::MeshOrigin;
    int built = 0, read = 0;
    EXPECT_EQ(Load(&built), O::Built);
    ASSERT_TRUE(fs::exists(user));
    EXPECT_EQ(Load(), O::Memory);

    NavigationSystem::ClearMemoryCache();
    EXPECT_EQ(Load(&read), O::File);
    EXPECT_EQ(read, built);

    // A damaged byte in the tile: built again (and the file rewritten whole).
    {
        std::fstream f(user, std::ios::in | std::ios::out | std::ios::binary);
        const auto at = static_cast<std::streamoff>(fs::file_size(user) - 5);
        f.seekg(at);
        const char c = static_cast<char>(f.get());
        f.seekp(at);
        f.put(static_cast<char>(c ^ 0x5a));
    }
    NavigationSystem::ClearMemoryCache();
    EXPECT_EQ(Load(), O::Built);
    NavigationSystem::ClearMemoryCache();
    EXPECT_EQ(Load(), O::File);

    // Shipped next to the scene, it is found there.
    fs::rename(user, shipped);
    NavigationSystem::ClearMemoryCache();
    EXPECT_EQ(Load(), O::File);

    // The scene changed: both files are stale and ignored.
    WriteScene(14);
    NavigationSystem::ClearMemoryCache();
    EXPECT_EQ(Load(), O::Built);
}

TEST_F(CacheFileTest, AQuickBuildIsNotWrittenAndNoPreferencesMeansNoFile) {
    {
        TestWorld w(dir / "content", (dir / "config" / "prefs.json").string());
        w->LoadScene(0);
        w.StepFrames(2);
        auto& nav = *w->GetSystem<NavigationSystem>();
        nav.cacheWorthMilliseconds = 1e6f;
        EXPECT_GT(nav.polygonCount(), 0);
    }
    EXPECT_FALSE(fs::exists(user));
    NavigationSystem::ClearMemoryCache();
    {
        TestWorld w(dir / "content");
        w->LoadScene(0);
        w.StepFrames(2);
        auto& nav = *w->GetSystem<NavigationSystem>();
        nav.cacheWorthMilliseconds = 0;
        EXPECT_GT(nav.polygonCount(), 0);
    }
    EXPECT_FALSE(fs::exists(dir / "config"));
    EXPECT_FALSE(fs::exists(shipped));  // the content folder is never written
}

// The cache file is a 32-byte stamp (magic, input fingerprint, checksum, size, polygons)
// and the Detour tile. Anyone can recompute the checksum, so a crafted tile arrives intact.
TEST_F(CacheFileTest, ACraftedTileWithAGoodChecksumIsRefusedRebuiltAndReplaced) {
    using O = NavigationSystem::MeshOrigin;
    constexpr size_t kStamp = 32;
    struct Case {
        const char* what;
        std::function<void(unsigned char* tile)> craft;
    };
    const auto setInt = [](unsigned char* tile, size_t offset, int v) { std::memcpy(tile + offset, &v, sizeof v); };
    const auto count = [](const unsigned char* tile, size_t field) {
        int v = 0;
        std::memcpy(&v, tile + field, sizeof v);
        return static_cast<size_t>(v);
    };
    // Where Detour's sections start, each padded to four bytes.
    const auto pad = [](size_t n) { return (n + 3) & ~size_t{3}; };
    const auto polysAt = [&](const unsigned char* t) {
        return pad(sizeof(dtMeshHeader)) + pad(sizeof(float) * 3 * count(t, offsetof(dtMeshHeader, vertCount)));
    };
    const auto detailsAt = [&](const unsigned char* t) {
        return polysAt(t) + pad(sizeof(dtPoly) * count(t, offsetof(dtMeshHeader, polyCount))) +
               pad(sizeof(dtLink) * count(t, offsetof(dtMeshHeader, maxLinkCount)));
    };
    const Case cases[] = {
        // Detour threads its free list through links[maxLinkCount - 1]: a write before the tile.
        {"no links", [&](unsigned char* t) { setInt(t, offsetof(dtMeshHeader, maxLinkCount), 0); }},
        {"more vertices than bytes", [&](unsigned char* t) { setInt(t, offsetof(dtMeshHeader, vertCount), 1 << 18); }},
        {"a polygon naming a missing vertex",
         [&](unsigned char* t) {
             const unsigned short bad = 0xfff0;
             std::memcpy(t + polysAt(t) + offsetof(dtPoly, verts), &bad, sizeof bad);
         }},
        // Detour's nearest point on such a polygon reads through a null pointer.
        {"a detail mesh without triangles",
         [&](unsigned char* t) {
             const unsigned char none = 0;
             std::memcpy(t + detailsAt(t) + offsetof(dtPolyDetail, triCount), &none, sizeof none);
         }},
        // A ray can walk across such edges and back for ever.
        {"an inner edge its neighbour does not share",
         [&](unsigned char* t) {
             dtPoly p;
             std::memcpy(&p, t + polysAt(t), sizeof p);
             p.neis[0] = 1;  // the first polygon's first edge leads back into itself
             std::memcpy(t + polysAt(t), &p, sizeof p);
         }},
        // Detour itself refuses this one: the village must not be left without navigation.
        {"another tile version", [&](unsigned char* t) { setInt(t, offsetof(dtMeshHeader, version), 99); }},
    };
    int built = 0;
    ASSERT_EQ(Load(&built), O::Built);
    std::vector<unsigned char> good;
    {
        std::ifstream in(user, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(good.size(), kStamp + sizeof(dtMeshHeader));
    uint64_t inputHash = 0;
    int32_t polygons = 0;
    std::memcpy(&inputHash, good.data() + 8, sizeof inputHash);
    std::memcpy(&polygons, good.data() + 28, sizeof polygons);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> tile(good.begin() + kStamp, good.end());
        c.craft(tile.data());
        ASSERT_TRUE(NavMeshCacheFile::Write(user, inputHash, tile.data(), tile.size(), polygons));
        NavigationSystem::ClearMemoryCache();
        int n = 0;
        // Not worth caching by time, yet the refused file is replaced.
        EXPECT_EQ(Load(&n, 1e6f), O::Built);
        EXPECT_EQ(n, built);
        NavigationSystem::ClearMemoryCache();
        EXPECT_EQ(Load(&n, 1e6f), O::File);
        EXPECT_EQ(n, built);
    }
}

}  // namespace
