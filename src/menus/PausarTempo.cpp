#include "menus/PausarTempo.h"

#include "platform/Services.h"

REGISTER_COMPONENT(PausarTempo);

void PausarTempo::Start() { TempoScala = false; }

// Overrides any other pause on the next frame, the pause menu's included.
void PausarTempo::Update() { Time::SetTimeScale(TempoScala ? 0.0f : 1.0f); }
