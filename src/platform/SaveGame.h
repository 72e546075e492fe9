#pragma once
// Saving and continuing. The rules ask for a checkpoint at their moments; the menu and game over
// continue the saved game. What a save holds is taken from the scene as it stands: of every scene
// object whatever differs from the scene as loaded (activity, tag, pose, each component's enabled
// flag and plain scene-data fields), the objects gone since, the objects made from templates
// since (see Transient), what a behaviour lists in Persist, and the class-wide values registered
// below.
#include <string>
#include <string_view>

class Reflector;

// A behaviour with state beyond its scene-data fields that a continued game needs (a stage
// already opened, say) lists it here, in the same way as Reflect.
class Persistent {
public:
    virtual ~Persistent() = default;
    virtual void Persist(Reflector& r) = 0;
};

// An object made from a template during play is kept by saves and made again when the game
// continues (a drop lying in the village, an item placed in the case), unless a behaviour on its
// root derives from this: what lives a moment only (a grenade in flight) is left out.
class Transient {
public:
    virtual ~Transient() = default;
};

namespace SaveGame {
// Asks for a checkpoint of the running game; it is written at the end of this frame. `reason`
// goes into the save and its log line. Nothing happens when the game has no save file.
void Checkpoint(std::string_view reason);

// A saved game (or its backup) that would load now.
[[nodiscard]] bool Available();

// Reads the saved game (the backup when the save is refused) and holds it until its scene has
// loaded, then puts the scene in the saved moment. Returns the scene's name to load ("" when
// no save loads; the refusals are in the log).
[[nodiscard]] std::string Continue();

// Seconds of scaled play time of this game, carried by saves.
[[nodiscard]] double PlayTime();

// A class-wide value of the rules carried by saves (a static registrar beside its class).
struct ClassWide {
    ClassWide(const char* name, bool& v);
    ClassWide(const char* name, int& v);
    ClassWide(const char* name, float& v);
};
}  // namespace SaveGame
