#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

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
    NavigationSystem::MeshOrigin Load(int* polygons = nullptr) {
        TestWorld w(dir / "content", (dir / "config" / "prefs.json").string());
        auto& nav = *w->GetSystem<NavigationSystem>();
        nav.cacheWorthMilliseconds = 0;  // every build pays off here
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

}  // namespace
