/*
 * Builds a World from a small config and runs it by hand. Input calls change the world's input
 * state at once, and the next Step lets the game see it. The longer runs are loops over Step.
 */
#include "support/TestWorld.h"

#include <fstream>
#include <sstream>

std::filesystem::path TestWorld::SourceDir() { return ALDEIA_SOURCE_DIR; }

TestWorld::TestWorld(std::filesystem::path contentDir, std::string prefsPath) {
    WorldConfig cfg;
    cfg.contentDir = contentDir.empty() ? SourceDir() / "content" : std::move(contentDir);
    cfg.preferencesPath = std::move(prefsPath);
    world_ = std::make_unique<World>(std::move(cfg));
    world_->log().keep = true;
}

// Runs before world_ is destroyed, so the teardown happens with this world current even if another
// was made current since.
TestWorld::~TestWorld() { world_->MakeCurrent(); }

void TestWorld::LoadScene(const std::filesystem::path& file) {
    std::filesystem::path p = file.is_absolute() ? file : SourceDir() / file;
    world_->LoadSceneFileNow(p);
}

void TestWorld::AddObjects(std::string_view json) { world_->AddObjectsFromText(json, "<test>"); }

SceneObject& TestWorld::Create(std::string name, Vector3 position, std::string tag) {
    world_->MakeCurrent();
    SceneObject& o = world_->CreateObject(std::move(name));
    o.transform().SetPosition(position);
    o.SetTag(std::move(tag));
    return o;
}

void TestWorld::Step(float dt) { world_->Step(dt); }

void TestWorld::StepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) Step(dt);
}

void TestWorld::StepFor(float seconds, float dt) {
    const double start = world_->time().time;
    const double startReal = world_->time().unscaledTime;
    // The clock is chosen once, at the start; a time scale changed during the run doesn't switch
    // it. The guard ends the loop if that clock stops.
    const bool real = world_->time().timeScale == 0.0f;
    // Stop on reaching the time, allowing for float sums that land a hair below it.
    for (int guard = 0; guard < 10000000; ++guard) {
        double elapsed = real ? world_->time().unscaledTime - startReal : world_->time().time - start;
        if (elapsed + 1e-6 >= seconds) break;
        Step(dt);
    }
}

void TestWorld::KeyPress(Key k) {
    KeyDown(k);
    // The release stays pending until the caller steps again.
    Step();
    KeyUp(k);
}

void TestWorld::Touch(int id, TouchPhase phase, Vector2 position, Vector2 delta) {
    ::Touch t;
    t.fingerId = id;
    t.phase = phase;
    t.position = position;
    t.deltaPosition = delta;
    world_->input().SetTouch(t);
}
