// What a save keeps beyond the scene's fields: where each character's animator stands and
// what it was told, and where the random source's sequence stands; and which older files load.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/save/SaveFile.h"
#include "engine/save/SaveSystem.h"
#include "platform/Animator.h"
#include "platform/Services.h"
#include "save/SaveFolder.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Folder : SaveFolder {
    Folder() : SaveFolder("aldeia_savestate_") {}
};

SaveSystem& Saves(TestWorld& w) { return *w->GetSystem<SaveSystem>(); }

// Every animator of the village's characters: its state, how far in, and a parameter's value.
struct Pose {
    int state = 0;
    float time = 0;
    bool walking = false;
};
std::map<std::string, Pose> Poses(TestWorld& w) {
    std::map<std::string, Pose> out;
    for (Animator* a : w->FindObjectsOfType<Animator>(true)) {
        if (!a->hasController() || a->gameObject().path().rfind("Aldroks/", 0) != 0) continue;
        const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
        out[a->gameObject().path()] = {info.fullPathHash, info.normalizedTime, a->GetBool("Andando")};
    }
    return out;
}

class SaveStateTest : public ::testing::Test {
protected:
    void SetUp() override { ClassWide::Neutral(); }
    void TearDown() override { ClassWide::Neutral(); }
};

TEST_F(SaveStateTest, AnimatorsAndTheRandomSourceGoOnFromTheSave) {
    Folder f;
    json game;
    std::map<std::string, Pose> saved;
    std::array<uint64_t, 2> chance{};
    {
        TestWorld a({}, f.prefs());
        a->LoadScene(a->BuildIndexOf("Aldeia"));
        a.StepFrames(2);
        // The villagers walk up and about for a while; the draws move on with them.
        a.StepFor(6.0f);
        // A played game has drawn before the village too (the menu's and the opening's draws).
        for (int k = 0; k < 3; ++k) (void)Random::value();
        saved = Poses(a);
        chance = a->random().state();
        game = Saves(a).Capture("teste");
    }
    ASSERT_FALSE(saved.empty());
    // A fresh load puts them in their first state at its start: the saved ones are elsewhere.
    TestWorld b({}, f.prefs());
    b->LoadScene(b->BuildIndexOf("Aldeia"));
    b.StepFrames(2);
    const auto fresh = Poses(b);
    int moved = 0;
    for (auto& [path, p] : saved)
        if (auto it = fresh.find(path); it != fresh.end())
            moved += p.state != it->second.state || std::fabs(p.time - it->second.time) > 0.1f;
    ASSERT_GT(moved, 0) << "nothing to tell a restored animator from a fresh one";
    ASSERT_NE(b->random().state(), chance);

    Saves(b).Apply(game);
    const auto loaded = Poses(b);
    for (auto& [path, p] : saved) {
        SCOPED_TRACE(path);
        auto it = loaded.find(path);
        ASSERT_NE(it, loaded.end());
        EXPECT_EQ(it->second.state, p.state);
        EXPECT_NEAR(it->second.time, p.time, 1e-4f);
        EXPECT_EQ(it->second.walking, p.walking);
    }
    EXPECT_EQ(b->random().state(), chance) << "the draws start over instead of going on";
    // And they go on: a step poses them on from there, with no error.
    b.Step();
    EXPECT_EQ(b.Log().CountLevel(LogLevel::Error), 0);
}

// A save of the previous version (no animators, no random source) still continues; the one
// before it kept whole objects and is refused with one line naming the file.
TEST_F(SaveStateTest, ThePreviousVersionLoadsAndTheOneBeforeIsRefused) {
    Folder f;
    json body;
    {
        TestWorld a({}, f.prefs());
        a->LoadScene(a->BuildIndexOf("Aldeia"));
        a.StepFrames(2);
        body = Saves(a).Capture("teste");
    }
    body.erase("acaso");
    for (json& o : body["objetos"])
        if (o.contains("c"))
            for (json& c : o["c"]) c.erase("an");
    for (const int version : {SaveFile::kVersion - 1, SaveFile::kVersion - 2}) {
        SCOPED_TRACE(version);
        fs::remove(SaveFile::BackupPath(f.save()));
        TestWorld w({}, f.prefs());
        w->LoadScene(0);
        w.StepFrames(2);
        json doc = json::parse(SaveFile::Encode(body));
        doc["versao"] = version;
        std::ofstream(f.save(), std::ios::binary) << doc.dump();
        w.Log().Clear();
        const bool loads = version >= SaveFile::kOldestVersion;
        EXPECT_EQ(Saves(w).Continue(), loads ? "Aldeia" : "");
        if (!loads) {
            EXPECT_TRUE(
                w.Log().Contains("jogo salvo recusado: " + f.save() + ": versão antiga " + std::to_string(version)));
        }
        if (loads) {
            w->LoadScene(w->BuildIndexOf("Aldeia"));
            w.StepFrames(3);
            EXPECT_TRUE(w.Log().Contains("jogo carregado: Aldeia (teste)"));
            EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
        }
    }
}

}  // namespace
