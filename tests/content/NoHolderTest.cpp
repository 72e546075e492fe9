// The village played in a run that never had the carried-data holder (a scene started on its
// own, not through the menu): the camera and the chainsaw death read the holder, and without it
// they keep to their defaults with a warning each, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "enemies/Motoserra.h"
#include "menus/TempDataManager.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "player/Cam.h"
#include "player/VidaJogador.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

float FlatDistance(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

// The shipped village with its holder object taken out, written to the temporary folder.
std::filesystem::path VillageWithoutHolder() {
    std::ifstream in(TestWorld::SourceDir() / "content/scenes/aldeia.scene.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    auto& objects = scene["objects"];
    const size_t before = objects.size();
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const nlohmann::json& o) { return o.value("name", "") == "TempDataManager"; }),
                  objects.end());
    EXPECT_EQ(objects.size(), before - 1);
    const auto path = std::filesystem::temp_directory_path() / "aldeia_sem_holder.scene.json";
    std::ofstream(path) << scene.dump();
    return path;
}

int HolderWarnings(TestWorld& w) {
    int n = 0;
    for (const std::string& l : w.Log().Lines(LogLevel::Warning)) n += l.find("TempDataManager") != std::string::npos;
    return n;
}

TEST(NoHolderTest, TheVillageWithoutTheHolderPlaysOnToTheChainsawDeath) {
    ClassWide::Neutral();
    TempDataManager::instance = nullptr;
    TestWorld w;
    w.LoadScene(VillageWithoutHolder());
    ASSERT_FALSE(TempDataManager::instance);
    w.StepFrames(30);
    if (SceneObject* o = w.Find("Aldroks/Grupo")) o->SetActive(false);
    SceneObject& tolvo = *w.Find("Tolvo");
    // The camera runs on with the sensitivity it has, and says so once.
    ASSERT_NE(w.Find("Tolvo/CamPivot")->GetComponent<Cam>(), nullptr);
    EXPECT_EQ(HolderWarnings(w), 1);

    // Cut down by the chainsaw: the head falls and the default outfit's head is shown.
    Transform* cena = w.Find("Aldroks")->transform().Find("CenaMotosserra");
    cena->gameObject().SetActive(true);
    w.Step();
    const Vector3 mark = cena->Find("MarcaJogador")->position();
    tolvo.transform().SetPosition({-1.0f, 0.1f, -26.0f});
    w.Step();
    auto* mover = tolvo.GetComponent<CharacterController>();
    for (int i = 0; i < 400 && FlatDistance(tolvo.transform().position(), mark) >= 0.2f; ++i) {
        mover->Move({-0.06f, -0.05f, 0.02f});
        w.Step();
    }
    auto& vida = *tolvo.GetComponent<VidaJogador>();
    for (int i = 0; i < 60 * 15 && !vida._neckTolvo->activeSelf(); ++i) w.Step();
    ASSERT_TRUE(Motoserra::colidindo);
    ASSERT_TRUE(vida._neckTolvo->activeSelf()) << "no beheading";
    EXPECT_TRUE(vida._headTolvoNormal->activeSelf());
    EXPECT_FALSE(vida._headTolvoMafia->activeSelf());
    w.StepFor(2.0f);
    EXPECT_EQ(HolderWarnings(w), 2);
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
    ClassWide::Neutral();
}

}  // namespace
