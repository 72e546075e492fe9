#pragma once
// Shared set-up of the animation tests: a world on the test content and a behaviour that
// writes down the animation events it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "platform/Animator.h"
#include "support/TestWorld.h"

// Receives animation events and notes "name@seconds" (scaled time, two decimals).
class EventNotes final : public Behaviour {
public:
    std::vector<std::string> notes;
    std::vector<int> args;
    void PlayStep(int foot) { Note("PlayStep"), args.push_back(foot); }
    void Som(int v) { Note("Som"), args.push_back(v); }
    void Fim() { Note("Fim"); }
    void Mirou() { Note("Mirou"); }
    void Note(const char* what) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s@%.2f", what, static_cast<double>(Time::time()));
        notes.emplace_back(buf);
    }
    void Reflect(Reflector& r) override {
        r.Method("PlayStep", &EventNotes::PlayStep);
        r.Method("Som", &EventNotes::Som);
        r.Method("Fim", &EventNotes::Fim);
        r.Method("Mirou", &EventNotes::Mirou);
    }
};

class AnimationTest : public ::testing::Test {
protected:
    AnimationTest() : w(TestWorld::SourceDir() / "tests/fixtures/content") {}

    // An object with event notes and an animator on `controller`.
    Animator& Make(const std::string& controller, const std::string& name = "soldado") {
        SceneObject& o = w.Create(name);
        notes = &w.Add<EventNotes>(o);
        Animator& a = w.Add<Animator>(o);
        a.controller = controller;
        return a;
    }
    AnimationSystem& system() { return *w->GetSystem<AnimationSystem>(); }

    TestWorld w;
    EventNotes* notes = nullptr;
};
