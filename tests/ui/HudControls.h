#pragma once
// Every touch control of the shipped HUD, shown or not: its buttons and the joystick.
#include <vector>

#include "platform/UI.h"
#include "support/TestWorld.h"

inline std::vector<Graphic*> HudControls(TestWorld& w) {
    std::vector<Graphic*> out;
    for (Graphic* g : w->FindObjectsOfType<Graphic>(true))
        if ((dynamic_cast<Button*>(g) || dynamic_cast<VirtualJoystick*>(g)) &&
            g->gameObject().path().rfind("HUD/", 0) == 0)
            out.push_back(g);
    return out;
}
