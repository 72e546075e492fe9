#pragma once
// What the combat tests share: their content folder, the class-wide values they reset, and
// sound clips of known length.
#include <filesystem>
#include <string>
#include <string_view>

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

// Points the link field `field` of a behaviour at `target`, if the behaviour has that field
// (the enemies gain fields as their own developer completes them).
inline void Ligar(Component& c, const char* field, SceneObject& target) {
    class Ligador final : public FieldSkipper {
    public:
        Ligador(const char* f, SceneObject& t) : f_(f), t_(t) {}
        void Field(const char* name, RefBase& v) override {
            if (std::string_view(name) == f_) v.AssignObject(&t_);
        }

    protected:
    private:
        std::string_view f_;
        SceneObject& t_;
    } ligador(field, target);
    ligador.current = &c;
    c.Reflect(ligador);
}

// Raises the aim and fire flags as the player controller does for a shot.
inline void PuxarGatilho() {
    PlayerController::mira = true;
    PlayerController::ataque = true;
}
