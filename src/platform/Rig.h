#pragma once
// A procedural figure made of primitives: on creation it builds (or completes) the jointed
// parts below its object so the object's Animator can pose them with the clip libraries
// "humanoid" and "quadruped" (engine/animation/RigClips.h names their clips).
//
// Scene data:
//   {"type": "Rig", "kind": "humanoid", "height": 1.8, "bulk": 1.1,
//    "skin": [0.8,0.6,0.5,1], "shirt": [0.3,0.25,0.2,1], "pants": [0.2,0.2,0.25,1],
//    "shoes": [0.15,0.1,0.05,1], "hair": [0.1,0.08,0.05,1], "weapon": "axe", "leftHand": false,
//    "look": "villager", "seed": 0, "outfit": 0, "separateHead": false}
//
// Humanoid joints: Hips > Spine > Chest > Neck > Head; Chest > ArmL > ForearmL > HandL > GripL
// (and R); Hips > LegL > ShinL > FootL (and R). The figure stands on its object's origin and
// faces +z. "kind": "cow" builds Body > Neck > Head, Body > LegFL, LegFR, LegBL, LegBR, Tail
// (shirt is the hide, hair the patches, skin the muzzle). A joint the scene data already
// declares anywhere below the object (say "Head" with a hit-zone collider) is used: moved
// into its place in the skeleton and placed like a built one. The humanoid's body is one
// skinned mesh on a child "Figura" (made when missing); the cow's parts are primitives, each a
// child "<joint>Mesh" made only when missing, so clones are not built twice. "weapon" ("", "pistol",
// "shotgun", "knife", "axe", "sickle", "trident", "chainsaw") puts that model in the grip of
// the right hand (the left with "leftHand"); GripL and GripR are where held weapons go.
#include <string>

#include "platform/SceneObject.h"

class Rig final : public Component {
public:
    std::string kind = "humanoid";  // "humanoid" or "cow"
    float height = 1.8f;            // metres from the soles to the top of the head (cow: at the back)
    float bulk = 1.0f;              // widens the body and limbs
    Color skin{0.80f, 0.62f, 0.50f, 1};
    Color shirt{0.35f, 0.30f, 0.24f, 1};
    Color pants{0.22f, 0.22f, 0.26f, 1};
    Color shoes{0.16f, 0.11f, 0.07f, 1};
    Color hair{0.12f, 0.09f, 0.06f, 1};  // alpha 0: no hair
    std::string weapon;
    bool leftHand = false;
    // The humanoid's look: "" (the colours above), "villager" (one of the village's people,
    // chosen by `seed`, or by the object's path when it is 0), "brute", or "outfit" (the
    // player's outfit number `outfit`, 0..4). `separateHead` puts the head in its own renderer
    // ("HeadMesh" on the Head joint), which can be hidden alone.
    std::string look;
    int seed = 0;
    int outfit = 0;
    bool separateHead = false;

    // Dresses the humanoid in another outfit (look "outfit"), rebuilding its body.
    void SetOutfit(int number);

    void Reflect(Reflector& r) override;
    // Builds the figure; an unknown kind or weapon is a scene-data fault (SceneDataError).
    void Awake() override;
};
