#pragma once
// The village played by a fixed script in scaled time: walking, running, the handgun, the three
// grenades, the knife, kicks, quick turns, herbs, pick-ups confirmed in the dialog, and the restart
// after a game over; villagers ("aldrok", every tenth a chainsaw enemy "aldrok_motoserra") kept at a
// head count once their templates exist. The same script at any frame rate presses the same
// buttons at the same game times.
#include <cstdint>
#include <string>
#include <vector>

#include "support/TestWorld.h"

struct VillageTally {
    int kills = 0;     // villagers removed while the scene ran
    int pickUps = 0;   // dialogs confirmed with yes
    int grenades = 0;  // grenade throws asked for with a grenade in store
    int restarts = 0;  // restarts from the game-over screen
    bool operator==(const VillageTally&) const = default;
};

class VillagePlay final {
public:
    // `villagers`: how many to keep alive (0 for none); `seed`: the world's random source.
    explicit VillagePlay(int villagers, std::string prefsPath = {}, uint64_t seed = 0);

    // Frames of `dt` until `seconds` more of scaled time have passed.
    void Play(double seconds, float dt);

    [[nodiscard]] const VillageTally& tally() const { return tally_; }
    [[nodiscard]] double playTime() const { return t_; }
    // Game time of each kill, in order.
    [[nodiscard]] const std::vector<double>& killTimes() const { return killTimes_; }
    [[nodiscard]] bool haveVillagerTemplates() const { return !villagerTemplates_.empty(); }
    // Live subscribers of the input hub's nine notifications.
    [[nodiscard]] static size_t Subscribers();

    // Health put back each frame: the villagers' blows draw random damage, and how many draws a
    // run makes depends on its frame count, so deaths would differ between frame rates.
    bool keepPlayerAlive = false;

    TestWorld w;

private:
    void Frame(float dt);
    void Act(int cycle, int action);
    SceneObject* Find(const std::string& path);
    void Click(const std::string& path);
    void KeepVillagers();
    void FaceNearest();
    void Refill();

    int villagers_;
    double t_ = 0;
    std::vector<std::string> villagerTemplates_;
    std::vector<Ref<SceneObject>> live_;
    Ref<SceneObject> laid_;    // the last pick-up the script laid
    Ref<SceneObject> target_;  // the villager the script aims at
    int spawned_ = 0;
    VillageTally tally_;
    std::vector<double> killTimes_;
};
