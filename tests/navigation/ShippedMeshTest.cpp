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
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& file, const std::vector<unsigned char>& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int NavWarnings(TestWorld& w) {
    int n = 0;
    for (const std::string& l : w.Log().Lines(LogLevel::Warning))
        if (l.find("navegação") != std::string::npos) ++n;
    return n;
}

}  // namespace

// The village as the content generator writes it loads its mesh from the file beside the
// scene, and that file holds exactly what Recast builds from the scene today.
TEST(ShippedMesh, TheVillageLoadsTheMeshItsSceneBuilds) {
    ClassWide::Neutral();
    NavigationSystem::ClearMemoryCache();
    TestWorld w;
    auto& nav = *w->GetSystem<NavigationSystem>();
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    ASSERT_GT(nav.polygonCount(), 0);
    fs::path shipped, user;
    nav.CacheFiles(shipped, user);
    const char* fix = "the shipped mesh is missing or stale: run python3 tools/content/aldeia.py";
    EXPECT_EQ(nav.lastMeshOrigin(), NavigationSystem::MeshOrigin::File) << fix;
    EXPECT_EQ(NavWarnings(w), 0);

    std::vector<unsigned char> built, fromFile;
    uint64_t hash = 0;
    int polygons = 0, filePolygons = 0;
    std::string error;
    ASSERT_TRUE(nav.BakeMesh(built, hash, polygons, error)) << error;
    ASSERT_TRUE(NavMeshCacheFile::Read(shipped, hash, fromFile, filePolygons)) << fix;
    EXPECT_EQ(filePolygons, polygons) << fix;
    EXPECT_TRUE(fromFile == built) << fix;
    NavigationSystem::ClearMemoryCache();
}

// A copy of the shipped content whose village mesh is spoilt: the village still gets its mesh,
// built again, and the log has one line naming the file. Nothing of the file is trusted.
TEST(ShippedMesh, ASpoiltVillageMeshIsRebuiltWithOneLine) {
    const fs::path dir = fs::temp_directory_path() / ("aldeia_shipped_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(TestWorld::SourceDir() / "content", dir, fs::copy_options::recursive);
    const fs::path mesh = dir / "scenes" / "aldeia.scene.navmesh";
    ASSERT_TRUE(fs::exists(mesh));
    const std::vector<unsigned char> good = ReadAll(mesh);
    constexpr size_t kStamp = 32;  // magic, input fingerprint, checksum, size, polygons
    ASSERT_GT(good.size(), kStamp + 100);
    uint64_t hash = 0;
    int32_t polygons = 0;
    std::memcpy(&hash, good.data() + 8, sizeof hash);
    std::memcpy(&polygons, good.data() + 28, sizeof polygons);

    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"a flipped byte",
         [&] {
             auto b = good;
             b[b.size() / 2] ^= 0x40;
             WriteAll(mesh, b);
         }},
        {"cut short",
         [&] {
             WriteAll(mesh, {good.begin(), good.begin() + static_cast<long>(good.size() / 2)});
         }},
        {"another scene's",
         [&] {
             auto b = good;
             b[8] ^= 1;  // the input fingerprint
             WriteAll(mesh, b);
         }},
        // A good checksum over a tile whose vertex count runs past its bytes.
        {"a crafted tile",
         [&] {
             std::vector<unsigned char> tile(good.begin() + kStamp, good.end());
             const int vertCount = 1 << 18;
             std::memcpy(tile.data() + offsetof(dtMeshHeader, vertCount), &vertCount, sizeof vertCount);
             ASSERT_TRUE(NavMeshCacheFile::Write(mesh, hash, tile.data(), tile.size(), polygons));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        ClassWide::Neutral();
        NavigationSystem::ClearMemoryCache();
        TestWorld w(dir);
        auto& nav = *w->GetSystem<NavigationSystem>();
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        EXPECT_EQ(nav.lastMeshOrigin(), NavigationSystem::MeshOrigin::Built);
        EXPECT_EQ(nav.polygonCount(), polygons);
        EXPECT_EQ(NavWarnings(w), 1);
        EXPECT_TRUE(w.Log().Contains(mesh.string()));
    }
    NavigationSystem::ClearMemoryCache();
    fs::remove_all(dir);
}
