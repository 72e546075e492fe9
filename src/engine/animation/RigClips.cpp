/*
 * Builds two sets of keyframed animation clips in code and hands each out as JSON text. Humanoid
 * and Quadruped each fill one json object: for every clip a ClipWriter stores length and loop
 * flag, then chained Rot, Pos and Hold calls put key lists under the clip's parts. Small helpers
 * and lambdas write motions that several clips share, such as a gait or a fall. Writing a part's
 * channel twice in one clip keeps only the later keys, so helpers combined in a clip must touch
 * different tracks. Library picks the set by name, builds it on first request and keeps the text
 * from then on.
 */
#include "engine/animation/RigClips.h"

#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/Math.h"

using nlohmann::json;

namespace {

struct K {
    float f;  // fraction of the clip's length
    // Euler degrees when written through Rot, an offset when written through Pos; the key itself
    // does not record which.
    Vector3 v;
};

// One clip being written: keys go in at fractions of its length.
class ClipWriter {
public:
    // Indexing creates "clips" and the named entry when absent, which also turns a still null
    // `lib` into an object. Reusing a name writes into the same entry instead of adding a second
    // clip.
    ClipWriter(json& lib, const char* name, float length, bool loop, float rootSpeed = 0.0f)
        : clip_(lib["clips"][name]), length_(length) {
        clip_["length"] = length;
        clip_["loop"] = loop;
        // Left out when zero, so only clips given a speed (the two walks, the run and the cow's
        // walk) carry the key.
        if (rootSpeed != 0.0f) clip_["rootSpeed"] = rootSpeed;
        // Starts from an empty object, so "parts" exists even before a track is written and holds
        // nothing from an earlier use of the name.
        clip_["parts"] = json::object();
    }
    ClipWriter& Rot(const char* part, std::initializer_list<K> keys) { return Put(part, "rotation", keys); }
    ClipWriter& Pos(const char* part, std::initializer_list<K> keys) { return Put(part, "position", keys); }
    // A rotation held through the clip.
    ClipWriter& Hold(const char* part, Vector3 euler) { return Rot(part, {{0, euler}}); }

private:
    // Assigns the whole key list, replacing an earlier one for the same part and channel. Keys are
    // neither sorted nor range-checked: callers list them in ascending order with fractions from 0
    // to 1.
    ClipWriter& Put(const char* part, const char* channel, std::initializer_list<K> keys) {
        json list = json::array();
        // Each key becomes [time, [x, y, z]], with the fraction scaled to the clip's own length:
        // 0.25 in a clip of 0.7 is stored as about 0.175. Changing a length therefore stretches
        // the motion without touching its keys.
        for (const K& k : keys) list.push_back({k.f * length_, {k.v.x, k.v.y, k.v.z}});
        clip_["parts"][part][channel] = list;
        return *this;
    }
    // Points into the caller's library, which must outlive the writer. Adding other clips does not
    // move it, since the json library's default objects are node-based maps.
    json& clip_;
    float length_;
};

// Legs of a walk or run: swing `a` degrees, knee up to `knee`.
void Legs(ClipWriter& c, float a, float knee) {
    // The right leg runs the left leg's keys half a cycle later. A knee folds most while its leg
    // swings forward, at 0.75 for the left and 0.25 for the right; Walk's 45 is reached there,
    // against 5 to 15 at the other keys. First and last keys match so the loop closes without a
    // jump.
    c.Rot("LegL", {{0, {-a, 0, 0}}, {0.5f, {a, 0, 0}}, {1, {-a, 0, 0}}})
        .Rot("LegR", {{0, {a, 0, 0}}, {0.5f, {-a, 0, 0}}, {1, {a, 0, 0}}})
        .Rot("ShinL", {{0, {5, 0, 0}}, {0.25f, {10, 0, 0}}, {0.5f, {15, 0, 0}}, {0.75f, {knee, 0, 0}}, {1, {5, 0, 0}}})
        .Rot("ShinR",
             {{0, {15, 0, 0}}, {0.25f, {knee, 0, 0}}, {0.5f, {5, 0, 0}}, {0.75f, {10, 0, 0}}, {1, {15, 0, 0}}});
}

// Arms swinging against the legs.
void Arms(ClipWriter& c, float a, float elbow) {
    // ArmL starts at +a where LegL starts at -a, which gives the opposed swing. The 4 degrees
    // about z, mirrored by sign, hold the arms off the body. Elbows take a negative angle and
    // knees a positive one because they fold in opposite directions.
    c.Rot("ArmL", {{0, {a, 0, -4}}, {0.5f, {-a, 0, -4}}, {1, {a, 0, -4}}})
        .Rot("ArmR", {{0, {-a, 0, 4}}, {0.5f, {a, 0, 4}}, {1, {-a, 0, 4}}})
        .Hold("ForearmL", {-elbow, 0, 0})
        .Hold("ForearmR", {-elbow, 0, 0});
}

// Lifts the hips twice per cycle, once per step, and is lowest at 0 and 0.5 where the feet strike:
// Walk's 0.03 is reached at 0.25 and 0.75. The yaw runs once per cycle, with the chest turning
// against the hips by the same angle. It owns the Hips tracks and the Chest rotation, so a later
// Chest call in the same clip would wipe out the counter-turn.
void Bob(ClipWriter& c, float h, float sway) {
    c.Pos("Hips", {{0, {0, 0, 0}}, {0.25f, {0, h, 0}}, {0.5f, {0, 0, 0}}, {0.75f, {0, h, 0}}, {1, {0, 0, 0}}})
        .Rot("Hips", {{0, {0, sway, 0}}, {0.5f, {0, -sway, 0}}, {1, {0, sway, 0}}})
        .Rot("Chest", {{0, {0, -sway, 0}}, {0.5f, {0, sway, 0}}, {1, {0, -sway, 0}}});
}

// Two-handed grip shared by ChainsawHold and ChainsawWalk. ChainsawAttack starts and ends on these
// four values and ChainsawStart ends on the two upper-arm ones, so a change here has to be copied
// there to avoid a jump between clips.
void ChainsawArms(ClipWriter& c) {
    c.Hold("ArmR", {-50, -15, 0})
        .Hold("ForearmR", {-30, 0, 0})
        .Hold("ArmL", {-55, 30, 0})
        .Hold("ForearmL", {-35, 0, 0});
}

// Falling on the back over `f0..1`, ending flat.
void FallBack(ClipWriter& c) {
    // The knees buckle halfway and straighten again as the hips tip back to -88 degrees. GetUp
    // opens on the final hips, shin and arm values, so those must change together.
    c.Pos("Hips", {{0, {0, 0, 0}}, {0.6f, {0, -0.5f, -0.3f}}, {1, {0, -0.8f, -0.5f}}})
        .Rot("Hips", {{0, {0, 0, 0}}, {0.6f, {-40, 0, 0}}, {1, {-88, 0, 0}}})
        .Rot("ShinL", {{0, {0, 0, 0}}, {0.5f, {40, 0, 0}}, {1, {5, 0, 0}}})
        .Rot("ShinR", {{0, {0, 0, 0}}, {0.5f, {30, 0, 0}}, {1, {8, 0, 0}}})
        .Rot("ArmL", {{0, {0, 0, 0}}, {1, {-20, 0, -60}}})
        .Rot("ArmR", {{0, {0, 0, 0}}, {1, {-20, 0, 60}}})
        .Rot("Head", {{0, {0, 0, 0}}, {1, {-10, 20, 0}}});
}

// Each clip sits in its own block so that the writer's name can be reused. Clip and part names are
// plain strings that must agree with the list in RigClips.h; a misspelt one would simply create a
// new entry here.
json Humanoid() {
    json lib;
    {
        ClipWriter c(lib, "Idle", 2.4f, true);
        c.Rot("Chest", {{0, {0, 0, 0}}, {0.5f, {-2, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ArmL", {{0, {0, 0, -4}}, {0.5f, {0, 0, -6}}, {1, {0, 0, -4}}})
            .Rot("ArmR", {{0, {0, 0, 4}}, {0.5f, {0, 0, 6}}, {1, {0, 0, 4}}})
            .Rot("Head", {{0, {0, 0, 0}}, {0.5f, {2, 3, 0}}, {1, {0, 0, 0}}});
    }
    {
        // Standing at ease: the idle with soft elbows and wrists, a knee bent. The joints that
        // carry hit zones (hips, spine, chest, head, upper arms and legs) move as in Idle, so
        // where a shot lands stays the same.
        ClipWriter c(lib, "IdleAtEase", 2.4f, true);
        // These four tracks and the 2.4 length are copies of Idle's. Editing them in one clip
        // alone would break the match of the hit zones.
        c.Rot("Chest", {{0, {0, 0, 0}}, {0.5f, {-2, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ArmL", {{0, {0, 0, -4}}, {0.5f, {0, 0, -6}}, {1, {0, 0, -4}}})
            .Rot("ArmR", {{0, {0, 0, 4}}, {0.5f, {0, 0, 6}}, {1, {0, 0, 4}}})
            .Rot("Head", {{0, {0, 0, 0}}, {0.5f, {2, 3, 0}}, {1, {0, 0, 0}}})
            .Rot("ForearmL", {{0, {-16, 0, 0}}, {0.5f, {-20, 0, 0}}, {1, {-16, 0, 0}}})
            .Rot("ForearmR", {{0, {-18, 0, 0}}, {0.5f, {-22, 0, 0}}, {1, {-18, 0, 0}}})
            .Rot("HandL", {{0, {0, 0, 6}}, {0.5f, {0, 0, 8}}, {1, {0, 0, 6}}})
            .Rot("HandR", {{0, {0, 0, -6}}, {0.5f, {0, 0, -8}}, {1, {0, 0, -6}}})
            .Hold("ShinR", {7, 0, 0})
            .Hold("FootR", {-4, 0, 0});
    }
    {
        ClipWriter c(lib, "Walk", 1.0f, true, 1.4f);
        Legs(c, 25, 45);
        Arms(c, 20, 15);
        Bob(c, 0.03f, 5);
    }
    {
        ClipWriter c(lib, "Run", 0.7f, true, 3.6f);
        Legs(c, 45, 85);
        Arms(c, 45, 70);
        Bob(c, 0.06f, 8);
        // None of the three helpers keys Spine, so the forward lean joins the gait instead of
        // replacing one of its tracks.
        c.Hold("Spine", {12, 0, 0});
    }
    {
        ClipWriter c(lib, "Crouch", 1.0f, true);
        // Pitches down each leg cancel: -60 at the thigh, 95 at the knee and -35 at the ankle sum
        // to 0, which keeps the soles level. The head's -20 likewise takes back most of the
        // spine's 25. Change one angle and its partners need adjusting, along with the hip drop.
        c.Pos("Hips", {{0, {0, -0.3f, 0}}})
            .Hold("LegL", {-60, 0, 0})
            .Hold("LegR", {-60, 0, 0})
            .Hold("ShinL", {95, 0, 0})
            .Hold("ShinR", {95, 0, 0})
            .Hold("FootL", {-35, 0, 0})
            .Hold("FootR", {-35, 0, 0})
            .Hold("Spine", {25, 0, 0})
            .Hold("Head", {-20, 0, 0})
            .Hold("ArmL", {-30, 0, -5})
            .Hold("ArmR", {-30, 0, 5});
    }
    {
        ClipWriter c(lib, "Climb", 1.0f, true);
        // Arm and leg of the same side reach up together (ArmL at -160 with LegL at -50), then the
        // sides swap at 0.5. No root speed is given, so the clip carries no travel of its own.
        c.Rot("ArmL", {{0, {-160, 0, 0}}, {0.5f, {-120, 0, 0}}, {1, {-160, 0, 0}}})
            .Rot("ArmR", {{0, {-120, 0, 0}}, {0.5f, {-160, 0, 0}}, {1, {-120, 0, 0}}})
            .Hold("ForearmL", {-30, 0, 0})
            .Hold("ForearmR", {-30, 0, 0})
            .Rot("LegL", {{0, {-50, 0, 0}}, {0.5f, {-10, 0, 0}}, {1, {-50, 0, 0}}})
            .Rot("LegR", {{0, {-10, 0, 0}}, {0.5f, {-50, 0, 0}}, {1, {-10, 0, 0}}})
            .Rot("ShinL", {{0, {70, 0, 0}}, {0.5f, {20, 0, 0}}, {1, {70, 0, 0}}})
            .Rot("ShinR", {{0, {20, 0, 0}}, {0.5f, {70, 0, 0}}, {1, {20, 0, 0}}});
    }
    {
        ClipWriter c(lib, "AimPistol", 1.0f, true);
        // Shoot and Reload start and end on these arm angles; keep the three clips in step.
        c.Hold("ArmR", {-88, -8, 0}).Hold("ArmL", {-80, 28, 0}).Hold("ForearmL", {-15, 0, 0}).Hold("Head", {5, 0, 0});
    }
    {
        ClipWriter c(lib, "AimShotgun", 1.0f, true);
        // ShootShotgun starts and ends on all five of these rotations, so the shot leaves and
        // rejoins the aim without a jump.
        c.Hold("ArmR", {-75, -20, 0})
            .Hold("ForearmR", {-20, 0, 0})
            .Hold("ArmL", {-70, 35, 0})
            .Hold("ForearmL", {-30, 0, 0})
            .Hold("Chest", {0, 12, 0});
    }
    {
        ClipWriter c(lib, "Shoot", 0.25f, false);
        // The kick is quick and the recovery slow: the right arm rises 14 degrees by 0.075 and
        // takes the remaining 0.175 to settle.
        c.Rot("ArmR", {{0, {-88, -8, 0}}, {0.3f, {-102, -8, 0}}, {1, {-88, -8, 0}}})
            .Rot("ArmL", {{0, {-80, 28, 0}}, {0.3f, {-92, 28, 0}}, {1, {-80, 28, 0}}})
            .Hold("ForearmL", {-15, 0, 0});
    }
    {
        ClipWriter c(lib, "ShootShotgun", 0.5f, false);
        // A heavier recoil than Shoot's: 20 degrees on the right arm by 0.1, with the chest
        // rocking back 8 while it keeps its aiming yaw of 12.
        c.Rot("ArmR", {{0, {-75, -20, 0}}, {0.2f, {-95, -20, 0}}, {1, {-75, -20, 0}}})
            .Rot("ArmL", {{0, {-70, 35, 0}}, {0.2f, {-88, 35, 0}}, {1, {-70, 35, 0}}})
            .Hold("ForearmR", {-20, 0, 0})
            .Hold("ForearmL", {-30, 0, 0})
            .Rot("Chest", {{0, {0, 12, 0}}, {0.2f, {-8, 12, 0}}, {1, {0, 12, 0}}});
    }
    {
        ClipWriter c(lib, "Reload", 1.2f, false);
        // Equal keys at 0.3 and 0.7 hold the weapon lowered from 0.36 to 0.84; without the second,
        // the arm would start back at once. Only the left arm has a key in between, at 0.5, which
        // makes the hand's extra movement during the hold.
        c.Rot("ArmR", {{0, {-88, -8, 0}}, {0.3f, {-40, -25, 0}}, {0.7f, {-40, -25, 0}}, {1, {-88, -8, 0}}})
            .Rot("ForearmR", {{0, {0, 0, 0}}, {0.3f, {-50, 0, 0}}, {0.7f, {-50, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ArmL", {{0, {-80, 28, 0}},
                          {0.3f, {-20, 20, 0}},
                          {0.5f, {-45, 30, 0}},
                          {0.7f, {-20, 20, 0}},
                          {1, {-80, 28, 0}}})
            .Rot("ForearmL", {{0, {-15, 0, 0}}, {0.3f, {-60, 0, 0}}, {0.7f, {-60, 0, 0}}, {1, {-15, 0, 0}}})
            .Rot("Head", {{0, {0, 0, 0}}, {0.3f, {20, 0, 0}}, {0.7f, {20, 0, 0}}, {1, {0, 0, 0}}});
    }
    {
        ClipWriter c(lib, "KnifeAim", 1.0f, true);
        c.Hold("ArmR", {-50, -20, 0})
            .Hold("ForearmR", {-40, 0, 0})
            .Hold("Chest", {0, -15, 0})
            .Hold("ArmL", {-30, 0, -10})
            .Hold("ForearmL", {-60, 0, 0});
    }
    {
        ClipWriter c(lib, "KnifeAttack", 0.6f, false);
        // Starts and ends on KnifeAim's right arm and chest. The cut lies between 0.3 and 0.6,
        // where the arm's yaw sweeps from 30 to -50, 80 degrees in 0.18.
        c.Rot("ArmR", {{0, {-50, -20, 0}}, {0.3f, {-110, 30, 0}}, {0.6f, {-45, -50, 0}}, {1, {-50, -20, 0}}})
            .Rot("Chest", {{0, {0, -15, 0}}, {0.3f, {0, 10, 0}}, {0.6f, {0, -30, 0}}, {1, {0, -15, 0}}})
            .Hold("ForearmR", {-30, 0, 0});
    }
    {
        ClipWriter c(lib, "Throw", 0.9f, false);
        // The arm draws back to 40 and whips to -150 between 0.35 and 0.6, 190 degrees in 0.225.
        // The chest reaches its forward bend only at 0.7, following through after the arm.
        c.Rot("ArmR",
              {{0, {-20, 0, 0}}, {0.35f, {40, 0, 20}}, {0.6f, {-150, 0, 0}}, {0.8f, {-70, 0, 0}}, {1, {-20, 0, 0}}})
            .Rot("Chest", {{0, {0, 0, 0}}, {0.35f, {-10, 15, 0}}, {0.7f, {15, -10, 0}}, {1, {0, 0, 0}}})
            .Rot("LegL", {{0, {0, 0, 0}}, {0.6f, {-20, 0, 0}}, {1, {0, 0, 0}}});
    }
    {
        ClipWriter c(lib, "Kick", 0.8f, false);
        // The knee folds to 60 as the leg draws back, then is straight again at 0.5, exactly when
        // the thigh reaches -85. The lean of the spine and the spread arms act as counterweight.
        c.Rot("LegR", {{0, {0, 0, 0}}, {0.25f, {30, 0, 0}}, {0.5f, {-85, 0, 0}}, {0.8f, {-10, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ShinR", {{0, {0, 0, 0}}, {0.25f, {60, 0, 0}}, {0.5f, {0, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("Spine", {{0, {0, 0, 0}}, {0.5f, {-12, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ArmL", {{0, {0, 0, 0}}, {0.5f, {-30, 0, -25}}, {1, {0, 0, 0}}})
            .Rot("ArmR", {{0, {0, 0, 0}}, {0.5f, {20, 0, 25}}, {1, {0, 0, 0}}});
    }
    {
        ClipWriter c(lib, "Jump", 1.0f, false);
        // The dip at 0.2 comes before the rise to 0.35 at mid-clip, where the legs are tucked
        // most. The offset returns to 0, so the clip adds no lasting height.
        c.Pos("Hips", {{0, {0, 0, 0}}, {0.2f, {0, -0.12f, 0}}, {0.5f, {0, 0.35f, 0}}, {1, {0, 0, 0}}})
            .Rot("LegL", {{0, {0, 0, 0}}, {0.5f, {-70, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("LegR", {{0, {0, 0, 0}}, {0.5f, {-70, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ShinL", {{0, {0, 0, 0}}, {0.5f, {100, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ShinR", {{0, {0, 0, 0}}, {0.5f, {100, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ArmL", {{0, {0, 0, 0}}, {0.5f, {-120, 0, -20}}, {1, {0, 0, 0}}})
            .Rot("ArmR", {{0, {0, 0, 0}}, {0.5f, {-120, 0, 20}}, {1, {0, 0, 0}}});
    }
    {
        ClipWriter c(lib, "JumpDown", 0.8f, false);
        // Opens in the air, hips 0.2 up with arms out, rather than from the rest pose; it sinks to
        // -0.3 on landing and ends at rest.
        c.Pos("Hips", {{0, {0, 0.2f, 0}}, {0.5f, {0, -0.3f, 0}}, {1, {0, 0, 0}}})
            .Rot("LegL", {{0, {-30, 0, 0}}, {0.5f, {-60, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("LegR", {{0, {-30, 0, 0}}, {0.5f, {-60, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ShinL", {{0, {40, 0, 0}}, {0.5f, {95, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ShinR", {{0, {40, 0, 0}}, {0.5f, {95, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ArmL", {{0, {-90, 0, -40}}, {1, {0, 0, 0}}})
            .Rot("ArmR", {{0, {-90, 0, 40}}, {1, {0, 0, 0}}});
    }
    // Snaps two joints to their peaks at 0.15 and eases both back to zero by 0.5. The two parts
    // must differ, because a second Rot on the same part would replace the first.
    auto hurt = [&](const char* name, const char* part, Vector3 at, const char* part2, Vector3 at2) -> void {
        ClipWriter c(lib, name, 0.5f, false);
        c.Rot(part, {{0, {0, 0, 0}}, {0.3f, at}, {1, {0, 0, 0}}})
            .Rot(part2, {{0, {0, 0, 0}}, {0.3f, at2}, {1, {0, 0, 0}}});
    };
    hurt("Hurt", "Spine", {-15, 0, 0}, "Head", {-20, 0, 0});
    hurt("HurtHead", "Head", {-40, 10, 0}, "Spine", {-10, 0, 0});
    // Left and right versions are mirror images: x keeps its sign while y and z flip, here -40
    // against 40 on the arm and 20 against -20 on the chest.
    hurt("HurtArmL", "ArmL", {30, 0, -40}, "Chest", {0, 20, 0});
    hurt("HurtArmR", "ArmR", {30, 0, 40}, "Chest", {0, -20, 0});
    hurt("HurtLegL", "LegL", {20, 0, 0}, "ShinL", {40, 0, 0});
    hurt("HurtLegR", "LegR", {20, 0, 0}, "ShinR", {40, 0, 0});
    {
        ClipWriter c(lib, "Kicked", 1.0f, false);
        // The hips slide back 0.25 while the arms are flung forward and outward, all peaking at
        // 0.2 and returning to zero, so the figure ends where it stood.
        c.Rot("Spine", {{0, {0, 0, 0}}, {0.2f, {-25, 0, 0}}, {1, {0, 0, 0}}})
            .Pos("Hips", {{0, {0, 0, 0}}, {0.2f, {0, 0, -0.25f}}, {1, {0, 0, 0}}})
            .Rot("ArmL", {{0, {0, 0, 0}}, {0.2f, {-60, 0, -50}}, {1, {0, 0, 0}}})
            .Rot("ArmR", {{0, {0, 0, 0}}, {0.2f, {-60, 0, 50}}, {1, {0, 0, 0}}});
    }
    {
        ClipWriter c(lib, "Die", 1.4f, false);
        // Shares its keys with Fall; only the length differs. The key at 0.6 falls at 0.84 here
        // and at 0.54 in Fall.
        FallBack(c);
    }
    {
        ClipWriter c(lib, "Fall", 0.9f, false);
        FallBack(c);
    }
    {
        ClipWriter c(lib, "GetUp", 1.2f, false);
        // First keys repeat the end of FallBack, and the hips pass back through its middle pose
        // (-0.5, -0.3, -40 degrees). Altering one side alone makes the body jump as it starts to
        // rise.
        c.Pos("Hips", {{0, {0, -0.8f, -0.5f}}, {0.4f, {0, -0.5f, -0.3f}}, {1, {0, 0, 0}}})
            .Rot("Hips", {{0, {-88, 0, 0}}, {0.4f, {-40, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ShinL", {{0, {5, 0, 0}}, {0.5f, {60, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ShinR", {{0, {8, 0, 0}}, {0.5f, {60, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ArmL", {{0, {-20, 0, -60}}, {1, {0, 0, 0}}})
            .Rot("ArmR", {{0, {-20, 0, 60}}, {1, {0, 0, 0}}});
    }
    {
        ClipWriter c(lib, "DieForward", 1.6f, false);
        // Drops to the knees first: by 0.4 the shins are folded to 90 and the hips are 0.45 down
        // but tipped only 10 degrees. The rest pitches the body forward to 88, with z and pitch
        // opposite in sign to FallBack's.
        c.Pos("Hips", {{0, {0, 0, 0}}, {0.4f, {0, -0.45f, 0.1f}}, {1, {0, -0.8f, 0.5f}}})
            .Rot("Hips", {{0, {0, 0, 0}}, {0.4f, {10, 0, 0}}, {1, {88, 0, 0}}})
            .Rot("ShinL", {{0, {0, 0, 0}}, {0.4f, {90, 0, 0}}, {1, {10, 0, 0}}})
            .Rot("ShinR", {{0, {0, 0, 0}}, {0.4f, {90, 0, 0}}, {1, {10, 0, 0}}})
            .Rot("LegL", {{0, {0, 0, 0}}, {0.4f, {-10, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("ArmL", {{0, {0, 0, 0}}, {1, {-160, 0, -20}}})
            .Rot("ArmR", {{0, {0, 0, 0}}, {1, {-160, 0, 20}}});
    }
    {
        ClipWriter c(lib, "Blast", 1.2f, false);
        // Unlike FallBack, the hips first lift 0.2 off the ground, and they land 1.0 back instead
        // of 0.5, at the same final height of -0.8.
        c.Pos("Hips", {{0, {0, 0, 0}}, {0.2f, {0, 0.2f, -0.4f}}, {1, {0, -0.8f, -1.0f}}})
            .Rot("Hips", {{0, {0, 0, 0}}, {0.4f, {-60, 0, 0}}, {1, {-88, 0, 0}}})
            .Rot("ArmL", {{0, {0, 0, 0}}, {0.3f, {-150, 0, -40}}, {1, {-30, 0, -70}}})
            .Rot("ArmR", {{0, {0, 0, 0}}, {0.3f, {-150, 0, 40}}, {1, {-30, 0, 70}}})
            .Rot("LegL", {{0, {0, 0, 0}}, {0.3f, {-40, 0, 0}}, {1, {-5, 0, 0}}});
    }
    // `side` is 1 or -1 and flips the hip shift and the spine's roll together: for -1 the hips
    // move to x = -0.3 and the spine rolls +25. The legs spread the same way for both, so their
    // angles are not multiplied.
    auto dodge = [&](const char* name, float side) {
        ClipWriter c(lib, name, 0.6f, false);
        c.Pos("Hips", {{0, {0, 0, 0}}, {0.4f, {0.3f * side, -0.1f, 0}}, {1, {0, 0, 0}}})
            .Rot("Spine", {{0, {0, 0, 0}}, {0.4f, {0, 0, -25 * side}}, {1, {0, 0, 0}}})
            .Rot("LegL", {{0, {0, 0, 0}}, {0.4f, {0, 0, -15}}, {1, {0, 0, 0}}})
            .Rot("LegR", {{0, {0, 0, 0}}, {0.4f, {0, 0, 15}}, {1, {0, 0, 0}}});
    };
    dodge("DodgeRight", 1);
    dodge("DodgeLeft", -1);
    // The leading leg peaks at 0.25, before the hips at 0.5, so the foot goes out ahead of the
    // weight. `lead` has to be the leg on the side named by `side`; StepLeft passes -1 with LegL.
    auto step = [&](const char* name, float side, const char* lead) {
        ClipWriter c(lib, name, 0.5f, false);
        c.Pos("Hips", {{0, {0, 0, 0}}, {0.5f, {0.2f * side, 0.03f, 0}}, {1, {0, 0, 0}}})
            .Rot(lead, {{0, {0, 0, 0}}, {0.25f, {0, 0, 20 * side}}, {1, {0, 0, 0}}});
    };
    step("StepRight", 1, "LegR");
    step("StepLeft", -1, "LegL");
    // One overhead blow for either arm; `side` mirrors yaw and roll only, leaving the pitch alone.
    // The arm winds up to -175 by 0.35 and comes down to -60 by 0.55, 115 degrees in 0.22, while
    // the spine goes from -10 to 20 to put the body behind it.
    auto swing = [&](const char* name, const char* arm, const char* forearm, float side) {
        ClipWriter c(lib, name, 1.1f, false);
        c.Rot(arm, {{0, {-20, 0, 0}},
                    {0.35f, {-175, 0, 10 * side}},
                    {0.55f, {-60, 0, 0}},
                    {0.7f, {-30, 0, 0}},
                    {1, {-20, 0, 0}}})
            .Rot(forearm, {{0, {0, 0, 0}}, {0.35f, {-40, 0, 0}}, {0.55f, {0, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("Spine", {{0, {0, 0, 0}}, {0.35f, {-10, 0, 0}}, {0.55f, {20, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("Chest", {{0, {0, 0, 0}}, {0.35f, {0, 20 * side, 0}}, {0.55f, {0, -10 * side, 0}}, {1, {0, 0, 0}}});
    };
    swing("Attack", "ArmR", "ForearmR", 1);
    swing("AttackLeft", "ArmL", "ForearmL", -1);
    {
        ClipWriter c(lib, "Stab", 0.9f, false);
        // The thrust comes from the elbow: it folds to -90 at 0.3 and is straight at 0.5, just as
        // the arm, the chest's turn and the 0.15 lunge of the hips all peak.
        c.Rot("ArmR", {{0, {-30, 0, 0}}, {0.3f, {-60, 0, 0}}, {0.5f, {-95, -10, 0}}, {1, {-30, 0, 0}}})
            .Rot("ForearmR", {{0, {0, 0, 0}}, {0.3f, {-90, 0, 0}}, {0.5f, {0, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("Chest", {{0, {0, 0, 0}}, {0.5f, {0, -25, 0}}, {1, {0, 0, 0}}})
            .Pos("Hips", {{0, {0, 0, 0}}, {0.5f, {0, 0, 0.15f}}, {1, {0, 0, 0}}});
    }
    {
        ClipWriter c(lib, "Stun", 1.2f, true);
        // Only the head moves; the other joints hold a single key, and the head's matching end
        // keys close the loop.
        c.Hold("ArmL", {-140, 35, 0})
            .Hold("ArmR", {-140, -35, 0})
            .Hold("ForearmL", {-70, 0, 0})
            .Hold("ForearmR", {-70, 0, 0})
            .Hold("Spine", {15, 0, 0})
            .Rot("Head", {{0, {25, 0, 0}}, {0.5f, {25, 15, 0}}, {1, {25, 0, 0}}});
    }
    {
        ClipWriter c(lib, "Burn", 0.8f, true);
        // The arms flail half a cycle apart: ArmR opens on ArmL's middle pose with z mirrored, and
        // the other way round.
        c.Rot("ArmL", {{0, {-150, 0, -20}}, {0.5f, {-60, 0, -60}}, {1, {-150, 0, -20}}})
            .Rot("ArmR", {{0, {-60, 0, 60}}, {0.5f, {-150, 0, 20}}, {1, {-60, 0, 60}}})
            .Rot("Spine", {{0, {10, 0, 10}}, {0.5f, {10, 0, -10}}, {1, {10, 0, 10}}})
            .Rot("Head", {{0, {-15, 20, 0}}, {0.5f, {-15, -20, 0}}, {1, {-15, 20, 0}}});
    }
    {
        // On guard, waiting to come on: crouched a little, arms forward and bent, swaying.
        ClipWriter c(lib, "Taunt", 1.6f, true);
        // As in Crouch, each leg's pitches cancel to keep the soles level: -16 + 24 - 8 on the
        // left and -10 + 18 - 8 on the right. The uneven thighs set one foot ahead of the other.
        c.Rot("ArmL", {{0, {-40, 0, -16}}, {0.5f, {-50, 0, -20}}, {1, {-40, 0, -16}}})
            .Rot("ArmR", {{0, {-45, 0, 16}}, {0.5f, {-55, 0, 20}}, {1, {-45, 0, 16}}})
            .Hold("ForearmL", {-45, 0, 0})
            .Hold("ForearmR", {-50, 0, 0})
            .Rot("Spine", {{0, {14, 0, 0}}, {0.5f, {16, 0, 0}}, {1, {14, 0, 0}}})
            .Rot("Chest", {{0, {0, -6, 0}}, {0.5f, {0, 6, 0}}, {1, {0, -6, 0}}})
            .Rot("Head", {{0, {-14, 0, 0}}, {0.5f, {-10, 0, 0}}, {1, {-14, 0, 0}}})
            .Pos("Hips", {{0, {0, -0.05f, 0}}, {0.5f, {0, -0.07f, 0}}, {1, {0, -0.05f, 0}}})
            .Hold("LegL", {-16, 0, -5})
            .Hold("LegR", {-10, 0, 5})
            .Hold("ShinL", {24, 0, 0})
            .Hold("ShinR", {18, 0, 0})
            .Hold("FootL", {-8, 0, 0})
            .Hold("FootR", {-8, 0, 0});
    }
    {
        ClipWriter c(lib, "Turn", 0.5f, false);
        // The head reaches 40 degrees at 0.3 and the spine at 0.4, so the look leads the body.
        // Both return to zero: the clip leaves no lasting change of heading.
        c.Rot("Spine", {{0, {0, 0, 0}}, {0.4f, {0, 40, 0}}, {1, {0, 0, 0}}})
            .Rot("Head", {{0, {0, 0, 0}}, {0.3f, {0, 40, 0}}, {1, {0, 0, 0}}});
    }
    {
        ClipWriter c(lib, "ChainsawHold", 1.0f, true);
        ChainsawArms(c);
        // ChainsawArms leaves Chest alone, so this hold can stand beside it. ChainsawWalk has no
        // such hold because Bob keys the chest there.
        c.Hold("Chest", {0, -10, 0});
    }
    {
        ClipWriter c(lib, "ChainsawWalk", 1.1f, true, 1.6f);
        Legs(c, 22, 40);
        Bob(c, 0.04f, 3);
        // Stands in for Arms, which writes the same four tracks; with both called, only the later
        // one would show.
        ChainsawArms(c);
    }
    {
        ClipWriter c(lib, "ChainsawAttack", 1.2f, false);
        // Starts and ends on ChainsawHold's arms and chest, and sweeps both arms and the chest
        // from one side to the other between 0.4 and 0.7.
        c.Rot("ArmR", {{0, {-50, -15, 0}}, {0.4f, {-80, 40, 0}}, {0.7f, {-60, -50, 0}}, {1, {-50, -15, 0}}})
            .Rot("ArmL", {{0, {-55, 30, 0}}, {0.4f, {-85, 70, 0}}, {0.7f, {-60, -20, 0}}, {1, {-55, 30, 0}}})
            .Hold("ForearmR", {-30, 0, 0})
            .Hold("ForearmL", {-35, 0, 0})
            .Rot("Chest", {{0, {0, -10, 0}}, {0.4f, {0, 35, 0}}, {0.7f, {10, -30, 0}}, {1, {0, -10, 0}}});
    }
    {
        ClipWriter c(lib, "ChainsawStart", 1.5f, false);
        // The left arm waits until 0.3, jerks back to 20 at 0.5 and returns by 0.7, a single pull.
        // Both upper arms then finish on ChainsawArms' angles.
        c.Rot("ArmL", {{0, {-30, 0, -10}},
                       {0.3f, {-30, 0, -10}},
                       {0.5f, {20, 0, -30}},
                       {0.7f, {-30, 0, -10}},
                       {1, {-55, 30, 0}}})
            .Rot("ArmR", {{0, {-20, 0, 0}}, {1, {-50, -15, 0}}})
            .Rot("Spine", {{0, {20, 0, 0}}, {0.5f, {5, 0, 0}}, {1, {0, 0, 0}}});
    }
    {
        ClipWriter c(lib, "Cutting", 0.3f, true);
        // Swings of 3 or 4 degrees in a loop of only 0.3 read as vibration; a longer clip would
        // turn them into a slow sway.
        c.Rot("ArmR", {{0, {-60, 0, 0}}, {0.5f, {-64, 3, 0}}, {1, {-60, 0, 0}}})
            .Rot("ArmL", {{0, {-62, 25, 0}}, {0.5f, {-66, 28, 0}}, {1, {-62, 25, 0}}})
            .Hold("Spine", {15, 0, 0})
            .Hold("ForearmR", {-20, 0, 0})
            .Hold("ForearmL", {-25, 0, 0});
    }
    return lib;
}

// Uses the same clip names as the humanoid for Idle and Walk, without collision because it fills a
// separate library.
json Quadruped() {
    json lib;
    {
        ClipWriter c(lib, "Idle", 3.0f, true);
        c.Rot("Tail", {{0, {0, 0, 10}}, {0.5f, {0, 0, -10}}, {1, {0, 0, 10}}})
            .Rot("Head", {{0, {0, 0, 0}}, {0.5f, {5, 5, 0}}, {1, {0, 0, 0}}});
    }
    {
        ClipWriter c(lib, "Walk", 1.2f, true, 0.8f);
        // Diagonal legs move as pairs, front left with back right, and the other pair half a cycle
        // later. The head nods twice per cycle, once for each pair's step.
        c.Rot("LegFL", {{0, {-20, 0, 0}}, {0.5f, {20, 0, 0}}, {1, {-20, 0, 0}}})
            .Rot("LegBR", {{0, {-20, 0, 0}}, {0.5f, {20, 0, 0}}, {1, {-20, 0, 0}}})
            .Rot("LegFR", {{0, {20, 0, 0}}, {0.5f, {-20, 0, 0}}, {1, {20, 0, 0}}})
            .Rot("LegBL", {{0, {20, 0, 0}}, {0.5f, {-20, 0, 0}}, {1, {20, 0, 0}}})
            .Rot("Head", {{0, {0, 0, 0}}, {0.25f, {6, 0, 0}}, {0.5f, {0, 0, 0}}, {0.75f, {6, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("Tail", {{0, {0, 0, 6}}, {0.5f, {0, 0, -6}}, {1, {0, 0, 6}}});
    }
    {
        ClipWriter c(lib, "Moo", 1.5f, true);
        // Head and neck tip back together, 45 degrees in all, and hold from 0.3 to 0.8. Both start
        // and end at zero, so repeats join up.
        c.Rot("Head", {{0, {0, 0, 0}}, {0.3f, {-30, 0, 0}}, {0.8f, {-30, 0, 0}}, {1, {0, 0, 0}}})
            .Rot("Neck", {{0, {0, 0, 0}}, {0.3f, {-15, 0, 0}}, {0.8f, {-15, 0, 0}}, {1, {0, 0, 0}}});
    }
    {
        ClipWriter c(lib, "Graze", 4.0f, true);
        // The held 50 degrees of the neck add to the head's 20 to 25, so the muzzle stays low
        // while only the head and tail move.
        c.Hold("Neck", {50, 0, 0})
            .Rot("Head", {{0, {20, 0, 0}}, {0.5f, {25, 8, 0}}, {1, {20, 0, 0}}})
            .Rot("Tail", {{0, {0, 0, 12}}, {0.5f, {0, 0, -12}}, {1, {0, 0, 12}}});
    }
    return lib;
}

}  // namespace

// Matches the name exactly, case included, and returns a copy of the cached text.
std::string RigClips::Library(const std::string& name) {
    if (name == "humanoid") {
        // Built by the first call that asks for this set and reused afterwards; initialisation of
        // a local static is thread-safe in C++, so concurrent first calls build it once.
        static const std::string text = Humanoid().dump();
        return text;
    }
    if (name == "quadruped") {
        static const std::string text = Quadruped().dump();
        return text;
    }
    // An unknown name is reported by an empty string rather than an exception, so callers must
    // test for it before parsing.
    return {};
}
