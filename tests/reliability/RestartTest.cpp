// Fifty restarts of the village in one run, as the game-over screen's button does them: memory
// stays where the first left it, the class-wide values and the carried-data holder cross every
// restart untouched, and everything else comes back as the scene data has it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "engine/WorldSystem.h"
#include "menus/TelaGameOver.h"
#include "menus/TempDataManager.h"
#include "player/GlobalPlayerInput.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

// The address sanitizer holds freed memory in quarantine, so resident memory grows there
// by design; in that build LeakSanitizer checks for leaks instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

long ResidentKb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Reads the class-wide values when a new scene's objects exist, before any of them wakes, then
// sets them back to the values of a first start so every restart's scene runs alike.
class LoadProbe final : public WorldSystem {
public:
    void OnSceneLoaded() override {
        seen = ClassWide::Now();
        ++loads;
        ClassWide::Neutral();
    }
    ClassWide seen{};
    int loads = 0;
};

// Finds inactive parts too (the game-over screen is hidden until the player dies).
SceneObject& Under(TestWorld& w, const char* root, const char* path) {
    return w.Find(root)->transform().Find(path)->gameObject();
}

size_t Subscribers() {
    using G = GlobalPlayerInput;
    return G::OnMiraChanged.count() + G::OnMiraFChanged.count() + G::OnAtaqueChanged.count() +
           G::OnAtaqueFChanged.count() + G::OnRecargaChanged.count() + G::OnCorrerChanged.count() +
           G::OnInteragirChanged.count() + G::OnChuteChanged.count() + G::OnRotacionaChanged.count();
}

void Reset() {
    ClassWide::Neutral();
    TempDataManager::instance = nullptr;
}

TEST(Restart, FiftyRestartsOfTheVillageKeepMemoryAndOnlyTheClassWideValues) {
    Reset();
    TestWorld w;
    auto& probe = static_cast<LoadProbe&>(w->AddSystem(std::make_unique<LoadProbe>(), 10000));
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(3);
    ASSERT_EQ(w->activeScene().name, "Aldeia");
    ASSERT_TRUE(TempDataManager::instance);
    TempDataManager* holder = TempDataManager::instance.get();
    const int loadsBefore = probe.loads;

    constexpr float dt = 1.0f / 30.0f;
    World::Counts first{};
    size_t firstSubscribers = 0;
    long firstKb = 0, lastKb = 0;
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE("restart " + std::to_string(i + 1));
        // A second of play: walking, hurt once, the herb taken away.
        auto* stick = w.Find("HUD/Todas/Joystick")->GetComponent<VirtualJoystick>();
        stick->PushFromKeys({0.3f, 1.0f});
        w.StepFor(0.5f, dt);
        w.Find("Tolvo")->GetComponent<VidaJogador>()->DiminuirVida(30.0f);
        w->Destroy(*w.Find("Erva1"));
        w.StepFor(0.5f, dt);
        stick->PushFromKeys({0, 0});

        holder->_balasNoPente = i;
        holder->_ervaVerde = 50 - i;
        ClassWide::Mark(i);
        const ClassWide before = ClassWide::Now();
        w->random().Seed(1234);  // the ammo boxes' random spawn alike each time
        Under(w, "HUD", "GameOver").GetComponent<TelaGameOver>()->Reiniciar();
        w.Step(dt);
        ASSERT_EQ(probe.loads, loadsBefore + i + 1);
        EXPECT_TRUE(probe.seen == before);

        // The holder carried across, its counts those of the moment of the restart.
        EXPECT_EQ(TempDataManager::instance.get(), holder);
        EXPECT_EQ(holder->_balasNoPente, i);
        EXPECT_EQ(holder->_ervaVerde, 50 - i);
        // The scene itself starts over.
        w.StepFrames(2, dt);
        ASSERT_NE(w.Find("Erva1"), nullptr);
        EXPECT_FLOAT_EQ(w.Find("Tolvo")->GetComponent<VidaJogador>()->vidaAtual, 100.0f);
        EXPECT_FALSE(Under(w, "HUD", "GameOver").activeSelf());

        const World::Counts c = w->counts();
        if (i == 0) {
            first = c;
            firstSubscribers = Subscribers();
            firstKb = ResidentKb();
        } else {
            EXPECT_EQ(c.objects, first.objects);
            EXPECT_EQ(c.behaviours, first.behaviours);
            EXPECT_EQ(c.routines, first.routines);
            EXPECT_EQ(c.invokes, first.invokes);
            EXPECT_EQ(c.delayedDestroys, first.delayedDestroys);
            EXPECT_EQ(Subscribers(), firstSubscribers);
        }
        lastKb = ResidentKb();
    }
    RecordProperty("resident_kb_after_first", static_cast<int>(firstKb));
    RecordProperty("resident_kb_after_last", static_cast<int>(lastKb));
    std::printf("resident memory: %ld kB after the first restart, %ld kB after the fiftieth (%+.2f%%)\n", firstKb,
                lastKb, 100.0 * static_cast<double>(lastKb - firstKb) / static_cast<double>(firstKb));
    if (!kSanitized) {
        EXPECT_LE(lastKb, firstKb + firstKb / 20);
    }
    Reset();
}

}  // namespace
