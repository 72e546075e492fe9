#include "menus/PausarTempo.h"

#include "platform/SaveGame.h"
#include "platform/Services.h"

REGISTER_COMPONENT(PausarTempo);

static const SaveGame::ClassWide saveTempoScala{"PausarTempo.TempoScala", PausarTempo::TempoScala};

void PausarTempo::Start() { TempoScala = false; }

// Overrides any other pause on the next frame, the pause menu's included.
void PausarTempo::Update() { Time::SetTimeScale(TempoScala ? 0.0f : 1.0f); }
