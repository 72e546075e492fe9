#pragma once
// An enemy's footsteps: the walk cycles call a step event; the step sounds at the end of the
// frame, its clip from the list of the surface under the enemy then (or of the off-mesh link it
// crosses).
#include <vector>

#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Navigation.h"

class AldrokAudio final : public Behaviour {
public:
    std::vector<AudioClip> grassSteps;
    std::vector<AudioClip> floorSteps;
    std::vector<AudioClip> currentList;  // the list in use

    void Reflect(Reflector& r) override;
    void Start() override;
    // The steps of the frame sound, from the list of the surface under them.
    void LateUpdate() override;

    // Animation events of the village and chainsaw walk cycles: one step from the list in use.
    void AldrokStep();
    void MotoserraStep();

private:
    void Passo();
    // The list of the surface underfoot (or of the off-mesh link being crossed) becomes the list
    // in use; nothing found keeps the list.
    void OlharChao();
    void Usar(const std::vector<AudioClip>& lista);
    Ref<AudioSource> audioSource;
    Ref<NavMeshAgent> navMeshAgent;
    // Sound choices have a source of their own: a step or a line lands on whichever frame its
    // animation or timer reaches, which differs with the frame rate, and drawing from the world's
    // source would hand every later rule draw (dodges, drops, blow damage) another number.
    RandomSource sorteSom_;
    int passosPendentes_ = 0;  // steps of this frame, to sound at its end
};
