#pragma once
// What the combat tests share: their content folder, the class-wide values they reset, and
// sound clips of known length.
#include <filesystem>

#include "combat/Laser.h"
#include "engine/audio/AudioSystem.h"
#include "menus/TempDataManager.h"
#include "player/GlobalPlayerInput.h"
#include "player/PlayerController.h"
#include "support/TestWorld.h"

inline std::filesystem::path CombatContent() { return TestWorld::SourceDir() / "tests/combat/fixtures/content"; }

// Class-wide values live for the whole run: every test starts them from scratch.
inline void ResetClassWide() {
    PlayerController::mira = false;
    PlayerController::ataque = false;
    PlayerController::miraF = false;
    PlayerController::ataqueF = false;
    Laser::distancia = 0.0f;
    TempDataManager::instance = nullptr;
}

// A clip of `seconds` under `name`.
inline void DefineClip(TestWorld& w, const char* name, float seconds) {
    ClipRecipe r;
    SynthLayer l;
    l.duration = seconds;
    r.layers.push_back(l);
    r.length = seconds;
    w->GetSystem<AudioSystem>()->DefineClip(name, r);
}

// Raises the aim and fire flags as the player controller does for a shot.
inline void PuxarGatilho() {
    PlayerController::mira = true;
    PlayerController::ataque = true;
}
