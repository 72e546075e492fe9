#pragma once
// The scripted player (`--autoplay`): plays the game through the operations a person uses, in
// the game's own frame. It taps HUD buttons, holds the virtual joystick and drags on the right
// half of the screen to turn the camera, and reads the screen's state (what is shown, where the
// player stands, what the laser touches) to choose its next move. The script: menu, new game,
// skip the opening, take the first ammunition box, break a crate, kick House A's door, take the
// herb, pause and resume, use the case, jump out of House A's window, kick House B's door and
// take what is inside, fight the first wave (shotgun, a grenade at a group), then walk up to the
// chainsaw enemy and let him take the first life; restart, and fight on (fetching ammunition when
// a gun runs dry, running from the chainsaw enemy and throwing grenades at him) until the closing
// scene or a second death.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "autoplay/ScriptedFingers.h"
#include "engine/WorldSystem.h"
#include "platform/Object.h"
#include "platform/World.h"

class Button;
class SistemaMunicao;
class SceneObject;

struct AutoplayStats {
    int kills = 0;
    int shots = 0;
    int pickups = 0;
    int crates = 0;
    int doors = 0;
    int deaths = 0;
    int restarts = 0;
    int errors = 0;
    double seconds = 0;
    // The errands beyond the closing line's counts.
    int herbs = 0;         // herbs taken
    int pauses = 0;        // pauses in which the clock stood still, then resumed
    int caseMoves = 0;     // items dragged to a new place in the case
    int shotgunShots = 0;  // shells fired from the shotgun
    int grenades = 0;      // grenades thrown
    int jumps = 0;         // jumps out of a window
    // The margin of the life that ended the run: its lowest health (death comes at 25) and the
    // rounds left in the handgun and the shotgun at the end.
    float lowestHealth = 100.0f;
    int handgunLeft = 0;
    int shotgunLeft = 0;
    std::string scene;
    // Wall-clock time of the frames in play (loads and the loading screen left out): the
    // longest and the 99.9th percentile, in milliseconds.
    int framesTimed = 0;
    double frameMaxMs = 0;
    double frameP999Ms = 0;
};

class Autoplay final : public WorldSystem {
public:
    // Runs before the UI reads the frame's touches.
    static constexpr int kOrder = 150;

    // `seconds`: how long to play, in frame time (pauses and the cut-scene count).
    Autoplay(World& world, double seconds);

    // Moments of the run a watcher may want to see (a screenshot of each, for instance).
    enum class Moment { LaserOnVillager, PickUpDialog, Case, Chainsaw, GameOver, Shot, Blast };
    [[nodiscard]] static const char* MomentName(Moment m);
    // Called once the first time each moment is on screen.
    std::function<void(Moment)> onMoment;
    // Watch each lob until it goes off (a person's habit, kept for pictures of the blast: the
    // play's timing then differs from the plain run's, which does not wait).
    bool watchGrenades = false;

    void InputStep() override;
    void OnSceneLoaded() override;

    [[nodiscard]] bool finished() const { return finished_; }
    [[nodiscard]] const AutoplayStats& stats() const { return stats_; }
    // The one closing line: "autoplay: scene=... kills=... ... seconds=...".
    [[nodiscard]] std::string Summary() const;

private:
    struct Task {
        std::string name;
        float timeout;              // seconds of frame time before it counts as failed
        bool required;              // a failure is an error (else a warning and on)
        std::function<bool()> run;  // true when done
        bool ownFight = false;      // fights by itself: no break for a villager close by
        // Already done as the task comes up (a continued game, a retry from a checkpoint): passed.
        std::function<bool()> done = nullptr;
    };

    // ---- the script
    void BuildVillageScript(bool afterRestart);
    void RunScript();
    void Finish(const std::string& why);
    void Info(const std::string& what);

    // ---- reading the screen
    void CountStats();
    [[nodiscard]] SceneObject* Shown(const std::string& path) const;  // active in the hierarchy, else null
    [[nodiscard]] Button* ShownButton(const std::string& path) const;
    [[nodiscard]] SceneObject* player() const;
    [[nodiscard]] SceneObject* LaserShown() const;
    [[nodiscard]] bool LaserDotShown() const;
    [[nodiscard]] bool aiming() const;
    [[nodiscard]] float sensitivity() const;

    // ---- moves (each returns true when it has reached what it wants)
    bool TapButton(const std::string& path);
    bool WalkTo(Vector3 target, float radius);
    bool WalkPath(const std::vector<Vector3>& points, size_t& next, float radius);
    // Walks along the navigation mesh's path to `target` (round houses and fences).
    bool WalkAround(Vector3 target, float radius);
    static void WidenCorners(std::vector<Vector3>& corners);
    // Turns the aim so the laser points at `point`; true when within `tolerance` degrees.
    bool AimAt(Vector3 point, float tolerance);
    void Hold() { fingers_.ReleaseAll(); }
    // Takes the item whose dialog the interact button opens: interact, then yes.
    bool TakeItem(const std::string& label);
    bool BreakCrate(const std::string& name, const std::vector<Vector3>& approach);
    // `around`: the first point is reached along the navigation mesh's path.
    bool KickDoor(const std::vector<Vector3>& approach, bool around = false);
    bool PauseAndResume();
    // Walks into the window's zone facing out and jumps; done once beyond `outsideZ`.
    bool JumpOutOfWindow(const std::vector<Vector3>& approach, float outsideZ);
    bool UseCase();
    bool StartAiming();
    bool StopAiming();

    // The fight: nearest villager, aim, fire; the shotgun once held; a grenade at a group.
    bool Fight();
    // An explosive grenade thrown toward `at`, `lob` degrees up: the grenade in hand, the aim,
    // the press.
    void ThrowGrenadeAt(Vector3 at, float lob);
    // The first life ends here: walk up to the chainsaw enemy and let him come.
    bool MeetTheChainsaw();
    // Marks a moment the first time it happens.
    void Reached(Moment m);
    // Marks the moments seen only in the picture: a shot's flash with the blood where it lands,
    // and a grenade's fireball, each once it is well inside the main camera's view.
    void WatchEffects();
    // A living villager within kThreatDistance of the player, with no screen over the HUD.
    [[nodiscard]] bool UnderThreat() const;
    static constexpr float kThreatDistance = 6.0f;
    // Taps a weapon button (leaving the aim first); the caller watches the switcher's state.
    bool SelectWeapon(const std::string& button);
    [[nodiscard]] bool Alive(SceneObject& villager) const;
    // The nearest living village enemy (the chainsaw enemy is no target: too much for the guns).
    [[nodiscard]] SceneObject* NearestVillager(Vector3 from, int* groupSize) const;
    [[nodiscard]] SceneObject* Chainsaw() const;
    [[nodiscard]] int GrenadesLeft() const;  // explosive grenades carried
    // With `gun` empty (or `low`, for a box within kRestockReach): walks to the nearest
    // ammunition box for it along the navigation mesh and takes it; true while at it.
    bool Restock(SistemaMunicao* gun, bool low);
    static constexpr float kRestockReach = 20.0f;
    // Nobody this close: time to fetch ammunition.
    static constexpr float kQuietDistance = 12.0f;
    // Closer than this he steps back before he aims.
    static constexpr float kBackOffDistance = 2.2f;
    [[nodiscard]] float PathLength(Vector3 from, Vector3 to) const;
    // What the world shows is done, for a game picked up from a save.
    [[nodiscard]] bool ItemLiesNear(Vector3 at, float radius) const;
    [[nodiscard]] bool DoorOpenNear(Vector3 at) const;
    [[nodiscard]] bool InsideHouseA() const;
    [[nodiscard]] int GameKills() const;  // the village's own count (a continued game's too)
    // Past the first life's meeting, the chainsaw enemy (come already, in a game picked up
    // after his arrival) is kept away from: a run along the paths when he is closer than this.
    bool KeepClearOfChainsaw(float clear);
    static constexpr float kChainsawClear = 7.0f;
    // After the restart, explosive grenades for him while they last (run from when near),
    // else the run from him only; true while it holds the errand up.
    bool DealWithChainsaw();
    // The throw's angle for him `distance` away (negative: no throw from there), and whether
    // nothing solid stands between the hand and him.
    static float LobTiming(float distance);
    [[nodiscard]] bool ClearLineTo(SceneObject& who) const;
    static constexpr float kChainsawSpeed = 1.6f;  // his walk, m/s, as measured in the village
    static constexpr float kLobFrom = 12.0f;       // nearer, he is run from before the throw
    bool chainsawGrenade_ = false;
    double lobSince_ = 0;
    double lobAgainAt_ = -10;
    double runTapAt_ = -10;
    double clearUntil_ = -10;
    Vector3 clearTo_;
    bool taskChecked_ = false;

    World& world_;
    ScriptedFingers fingers_;
    double budget_;
    double started_ = -1;
    bool finished_ = false;
    AutoplayStats stats_;

    std::vector<Task> tasks_;
    size_t task_ = 0;
    double taskStart_ = 0;
    int sub_ = 0;  // the current task's own step
    double subStart_ = 0;
    size_t path_ = 0;
    int tries_ = 0;
    std::string sceneName_;
    bool villageScripted_ = false;
    bool newGameTapped_ = false;
    bool restartPending_ = false;
    bool awaitingReload_ = false;
    bool fighting_ = false;
    bool playerDead_ = false;
    double weaponTapAt_ = -10;
    Ref<SceneObject> target_;
    double lastInReach_ = 0;
    double quietSince_ = 0;    // aiming at the target with no shot since
    double closingUntil_ = 0;  // walking closer to him until
    bool closeSide_ = false;   // which side of him to round to next
    const void* restockFrom_ = nullptr;
    double restockSince_ = 0;
    int restockHad_ = 0;
    std::map<const void*, double> unreachable_;  // boxes walked to for too long, and when
    double nearBoxSince_ = -1;
    double stepOutUntil_ = -10;
    double backOffUntil_ = -10;
    bool mayBackOff_ = false;
    double backOffEnd_ = -10;
    Vector3 backOffFrom_;
    bool grenadeMode_ = false;
    bool grenadeThrown_ = false;
    // With watchGrenades, after the lob: until when, and where, unless someone comes close.
    double watchUntil_ = 0;
    Vector3 watchAt_{};
    int doorsAtStart_ = 0;
    double pausedAt_ = 0;
    double grenadeSince_ = 0;
    int grenadesBefore_ = 0;
    Vector3 dragStart_;
    int settle_ = 0;
    std::vector<Vector3> navCorners_;
    size_t navNext_ = 0;
    double navAt_ = -10;
    Vector3 navTarget_;
    Vector3 stuckFrom_;
    double stuckSince_ = 0;
    double walkedAt_ = -10;  // the last frame that walked along a path
    Vector3 detourTo_;       // a step aside from a corner that holds the player
    double detourUntil_ = -10;
    bool detourSide_ = false;
    bool chainsawBefore_ = false;  // the chainsaw had already cut before this scene
    unsigned moments_ = 0;
    int blastFrames_ = 0;  // frames a fireball has been in view
    // Frame times: from one InputStep to the next is one whole frame of the world.
    std::vector<float> frameMs_;
    std::chrono::steady_clock::time_point lastFrameAt_{};
    bool timing_ = false;
    int loadFramesLeft_ = 0;  // frames still counted as the scene load (the load, every Start)
    void TimeFrame();
    int caseFrames_ = 0;
    double gameOverAt_ = -1;

    // What was seen last frame, to count changes.
    std::map<const void*, int> magazines_;
    std::map<const void*, int> grenadeCounts_;
    std::map<const void*, bool> broken_;
    std::map<const void*, bool> opened_;
    std::map<const void*, bool> dead_;
    std::map<const void*, int> health_;
    float playerHealth_ = 1e9f;
};
