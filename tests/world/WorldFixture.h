#pragma once
// Small scenes for the world's behaviours: markers with colliders, buttons, a player.
#include <gtest/gtest.h>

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
    // Live clones of an inactive template object: the active objects of its name.
    int CountClones(const std::string& name) {
        int n = 0;
        for (SceneObject* o : w->RootObjects()) n += o->name() == name && o->activeSelf();
        return n;
    }
    SceneObject* FirstClone(const std::string& name) {
        for (SceneObject* o : w->RootObjects())
            if (o->name() == name && o->activeSelf()) return o;
        return nullptr;
    }
    SceneObject& Obj(const std::string& name, bool active = true) {
        SceneObject& o = w.Create(name);
        o.SetActive(active);
        return o;
    }
};
