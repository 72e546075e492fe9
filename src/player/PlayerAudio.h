#pragma once
// Footsteps: a random clip of the list that matches the surface the mover last touched.
#include <vector>

#include "platform/Audio.h"
#include "platform/Behaviour.h"

class PlayerAudio final : public Behaviour {
public:
    std::vector<AudioClip> grassSteps;
    std::vector<AudioClip> floorSteps;
    std::vector<AudioClip> currentList;  // the list in use
    Ref<SceneObject> objSomAmbiente;     // outdoor ambience

    void Reflect(Reflector& r) override;
    void Start() override;
    void OnControllerColliderHit(ControllerColliderHit& hit) override;

    // One footstep (animation event).
    void PlayStep();

private:
    Ref<AudioSource> audioSource;
    // Sound choices have a source of their own: a step or a line lands on whichever frame its
    // animation or timer reaches, which differs with the frame rate, and drawing from the world's
    // source would hand every later rule draw (dodges, drops, blow damage) another number.
    RandomSource sorteSom_;
};
