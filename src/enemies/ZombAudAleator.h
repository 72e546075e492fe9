#pragma once
// A chasing enemy's voice: one random line about every 20 s, each enemy on its own phase.
#include <vector>

#include "platform/Audio.h"
#include "platform/Behaviour.h"

class ZombAudAleator final : public Behaviour {
public:
    std::vector<AudioClip> AudiosAldroks;  // voice lines
    float TimerAudAleat = 0.0f;            // phase of the 20 s cycle, [0, 1)

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // Says a random line when the enemy chases, lives and is not already speaking.
    void AudioAleatorio();

private:
    // Sound choices have a source of their own: a line starts on whichever frame its
    // animation or timer reaches, which differs with the frame rate, and drawing from the world's
    // source would hand every later rule draw (dodges, drops, blow damage) another number.
    RandomSource sorteSom_;
};
