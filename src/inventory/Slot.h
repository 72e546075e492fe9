#pragma once
// One slot of a candidate window, as the fitting search collects them.
#include "platform/SceneObject.h"

namespace item {

struct Slot {
    bool estado_do_slot = false;  // the search always records true
    Ref<SceneObject> slot;

    Slot() = default;
    Slot(bool estado_, SceneObject* slot_) : estado_do_slot(estado_), slot(slot_) {}
};

}  // namespace item
