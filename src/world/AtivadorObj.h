#pragma once
// Freezes the world around a dialog (the player and the listed enemies stop, the player's model
// and listed objects hide) and resumes it. Calls are not counted: one resume undoes any freeze.
#include <vector>

#include "platform/Animator.h"
#include "platform/Behaviour.h"
#include "platform/Rendering.h"

class AtivadorObj final : public Behaviour {
public:
    Ref<Animator> _tolvo;                              // the player character's controller
    std::vector<Ref<SkinnedMeshRenderer>> _skinTolvo;  // the player character's visible meshes
    std::vector<Ref<Animator>> _animatorsM;            // chainsaw enemies
    std::vector<Ref<Animator>> _animators;             // village enemies
    std::vector<Ref<SceneObject>> objectsToManage;     // further objects hidden while frozen

    void Reflect(Reflector& r) override;

    void ActivateObjects();
    void DeactivateObjects();

private:
    void Set(bool running);
};
