#pragma once
// Shows the case's items while what they stand for is held: each follows a HUD control that the
// counts and pick-ups switch on and off (the shotgun's weapon button once it is taken, the herb
// control while herbs are held, a grenade button while that kind is held, the handgun's marker
// while it has reserve ammunition). The control's own flag is read, not its place in the
// hierarchy, since the HUD is hidden while the case is open.
#include <vector>

#include "platform/Behaviour.h"

class ItensVisiveis final : public Behaviour {
public:
    Ref<SceneObject> origem;              // the control whose active flag decides
    std::vector<Ref<SceneObject>> itens;  // shown exactly while it is active

    void Reflect(Reflector& r) override;
    void Update() override;
};
