#pragma once
// Keeps the clock's time scale in line with a shared pause flag, every frame.
#include "platform/Behaviour.h"

class PausarTempo final : public Behaviour {
public:
    static inline bool TempoScala = false;  // shared pause flag; no game code raises it

    void Start() override;
    void Update() override;

private:
    [[maybe_unused]] bool Scala = false;  // not used
};
