// What the game says when its data is wrong: a link used unset names where, and a fault met
// every frame does not bury the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Host.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(FaultMessages, StartingInTheLoadingScreenNamesTheLinkAndItsReader) {
    // "Tela Load" reads the carried-data holder, which only the menu makes.
    ClassWide::Neutral();
    TempDataManager::instance = nullptr;
    HostOptions opt;
    opt.contentDir = TestWorld::SourceDir() / "content";
    opt.preferencesPath = (fs::temp_directory_path() / "aldeia-faultmsg-prefs.json").string();
    opt.scene = "Tela Load";
    opt.frames = 5;
    testing::internal::CaptureStderr();
    const int status = RunHeadless(opt);
    const std::string err = testing::internal::GetCapturedStderr();
    ClassWide::Neutral();
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(Has(err, "error: unset link TempDataManager::instance")) << err;
    EXPECT_TRUE(Has(err, "read by object 'Tela Load', behaviour LoadingScreen")) << err;
}

// Reads a class-wide link in the call-back named by `when`.
class Leitor final : public Behaviour {
public:
    static inline Ref<SceneObject> alvo{ClassWideLink{"Leitor::alvo"}};
    std::string when;
    void Start() override {
        if (when == "Start") (void)alvo->name();
        if (when == "routine") StartRoutine(Later());
    }
    void Update() override {
        if (when == "Update") (void)alvo->name();
    }

private:
    Routine Later() {
        co_await NextFrame();
        (void)alvo->name();
    }
};
REGISTER_COMPONENT(Leitor);

TEST(FaultMessages, AClassWideLinkUsedUnsetNamesTheBehaviourReadingIt) {
    for (const char* when : {"Start", "Update", "routine"}) {
        SCOPED_TRACE(when);
        TestWorld w;
        SceneObject& o = w.Create("Vigia");
        w.Add<Leitor>(o).when = when;
        try {
            w.StepFrames(3);
            ADD_FAILURE() << "an unset link must stop";
        } catch (const SceneDataError& e) {
            EXPECT_EQ(
                std::string(e.what()),
                "unset link Leitor::alvo (class-wide: no object has set it), read by object 'Vigia', behaviour Leitor");
        }
    }
}

TEST(FaultMessages, AnUnsetTemplateNamesTheObjectBehaviourAndField) {
    // The ammunition spawner told to drop a box it was given no template for, as loaded and as
    // a copy of an inactive scene object.
    TestWorld w;
    w.AddObjects(R"({"objects": [{"name": "Molde", "active": false, "components": [
        {"type": "SpawnCaixaBalas", "spawn1": true}]}]})");
    SceneObject* molde = w->RootObjects().at(0);  // inactive: Find does not see it
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "loaded");
        if (copy) {
            SceneObject& c = w->Instantiate(*molde, {}, Quaternion::identity());
            c.SetActive(true);
        } else {
            w.AddObjects(
                R"({"objects": [{"name": "Caixas", "components": [{"type": "SpawnCaixaBalas", "spawn1": true}]}]})");
        }
        try {
            w.Step();
            ADD_FAILURE() << "an unset template must stop";
        } catch (const SceneDataError& e) {
            EXPECT_TRUE(Has(e.what(), "unset template in object '")) << e.what();
            EXPECT_TRUE(Has(e.what(), "', behaviour SpawnCaixaBalas, field 'caixaBalasPrefab'")) << e.what();
        }
    }
}

TEST(FaultMessages, AWarningRepeatedFromOnePlaceIsShownAFewTimesThenCounted) {
    TestWorld w;
    auto warn = [](const std::string& text) { Debug::LogWarning(text); };  // one place for every call
    for (int i = 0; i < 1000; ++i) warn("A Layer X não foi encontrada no Animator.");
    warn("outro aviso");
    Debug::LogWarning("A Layer X não foi encontrada no Animator.");  // the same text from another place
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Warning), 1002);
    const std::vector<std::string> lines = w.Log().Lines(LogLevel::Warning);
    const std::vector<std::string> expected = {
        "A Layer X não foi encontrada no Animator.",
        "A Layer X não foi encontrada no Animator.",
        "A Layer X não foi encontrada no Animator. (further repeats of this warning are counted)",
        "A Layer X não foi encontrada no Animator. (10 times so far)",
        "A Layer X não foi encontrada no Animator. (100 times so far)",
        "A Layer X não foi encontrada no Animator. (1000 times so far)",
        "outro aviso",
        "A Layer X não foi encontrada no Animator.",
    };
    EXPECT_EQ(lines, expected);
    // Errors and info lines are all written: tests and the scripted player count them.
    for (int i = 0; i < 5; ++i) Debug::LogError("erro");
    EXPECT_EQ(w.Log().Count("erro"), 5);
}

TEST(FaultMessages, ABrokenVillagerControllerGivesAFewLinesInAWholeRun) {
    // The shipped content with the villagers' controller refused (a transition on a parameter
    // it does not declare): every villager asks for its weapon layers every frame.
    const fs::path dir = fs::temp_directory_path() / ("aldeia-broken-ctl-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(TestWorld::SourceDir() / "content", dir, fs::copy_options::recursive);
    {
        std::ifstream in(dir / "animators/aldrok.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string from = R"("name": "Andar",)";
        ASSERT_NE(text.find(from), std::string::npos);
        text.replace(text.find(from), from.size(), R"("name": "AndarX",)");
        std::ofstream(dir / "animators/aldrok.json") << text;
    }
    {
        TestWorld w(dir);
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(600);
        EXPECT_GE(w.Log().Count("aldrok.json"), 1);  // the refusal itself, once
        EXPECT_GT(w.Log().CountLevel(LogLevel::Warning), 1000);
        EXPECT_LT(w.Log().Lines(LogLevel::Warning).size(), 40u);
    }
    fs::remove_all(dir);
}

}  // namespace
