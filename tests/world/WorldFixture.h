#pragma once
// Small scenes for the world's behaviours: markers with colliders, buttons, a player.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/Physics.h"
#include "platform/UI.h"
#include "support/TestWorld.h"

struct WorldTestAccess;
struct DoorTestAccess;

class WorldFixture : public ::testing::Test {
protected:
    TestWorld w;

    // An object with a trigger box of its own, tagged as asked.
    Collider& Marker(const std::string& name, const std::string& tag, Vector3 at = {}) {
        SceneObject& o = w.Create(name, at, tag);
        auto& box = w.Add<BoxCollider>(o);
        box.isTrigger = true;
        return box;
    }
    Button& MakeButton(const std::string& name, bool active = true) {
        SceneObject& o = w.Create(name);
        auto& b = w.Add<Button>(o);
        o.SetActive(active);
        return b;
    }
    // A scene object to clone (kept out of the way); its clones carry its name.
    SceneObject& TemplateObject(const std::string& name) {
        SceneObject& o = w.Create(name, {0, -100, 0});
        originals_.push_back(&o);
        return o;
    }
    int CountClones(const std::string& name) {
        int n = 0;
        for (SceneObject* o : w->RootObjects()) n += o->name() == name && !IsOriginal(o);
        return n;
    }
    SceneObject* FirstClone(const std::string& name) {
        for (SceneObject* o : w->RootObjects())
            if (o->name() == name && !IsOriginal(o)) return o;
        return nullptr;
    }
    [[nodiscard]] bool IsOriginal(SceneObject* o) const {
        return std::find(originals_.begin(), originals_.end(), o) != originals_.end();
    }
    std::vector<SceneObject*> originals_;

    SceneObject& Obj(const std::string& name, bool active = true) {
        SceneObject& o = w.Create(name);
        o.SetActive(active);
        return o;
    }
};
