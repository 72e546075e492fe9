#pragma once
// Our generator of character bodies: one smooth, closed surface per figure, drawn from a
// blend of rounded solids (torso, limbs, head with nose and ears, hair, hat or hood, beard,
// apron) and meshed on a grid, plus the small parts of the face (eyes, brows, mouth). Every
// vertex is bound to at most four joints of RigBuilder's humanoid skeleton, weights summing to
// one, and names its region (skin, shirt, trousers, boots, hair, hat, apron, ...): the colours
// come with each figure, so people of one build share a mesh and are drawn together. Meshes
// are made at the height of 1.8; the bind poses scale them to the figure's height.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Rendering.h"

enum class FigureHat { None = 0, Cap, StrawHat, Beret, SackHood };

// How a figure looks. Looks of one shape (all but height and colours) share a mesh.
struct FigureLook {
    float height = 1.8f;  // soles to crown: the rig's height (its joints stand where it puts them)
    float bulk = 1.0f;    // widens body and limbs: the rig's bulk
    float belly = 0.0f;   // 0 .. 1: a heavier middle
    Color skin{0.80f, 0.62f, 0.50f, 1};
    Color shirt{0.35f, 0.30f, 0.24f, 1};
    Color pants{0.22f, 0.22f, 0.26f, 1};
    Color boots{0.16f, 0.11f, 0.07f, 1};
    Color hair{0.12f, 0.09f, 0.06f, 1};  // alpha 0: bald
    Color hatColor{0.45f, 0.38f, 0.22f, 1};
    Color apronColor{0.55f, 0.50f, 0.42f, 1};
    FigureHat hat = FigureHat::None;
    bool beard = false;
    bool apron = false;
    bool shortSleeves = false;
    bool vest = false;  // a darker vest over the shirt (the hat's colour)

    // What makes the mesh (not the height or colours).
    [[nodiscard]] std::string ShapeKey() const;
};

// The regions a vertex can be coloured as (what the tests and looks speak of).
enum class FigureRegion : uint8_t { Skin = 0, Shirt, Pants, Boots, Hair, Hat, Apron, Eye, Dark, Lips, Vest, Count };

struct FigureMesh {
    std::shared_ptr<const MeshData> mesh;  // positions in the rig root's space at rest, height 1.8
    // The same surface cut at the neck: what the head joint holds, and the rest.
    std::shared_ptr<const MeshData> head, body;
    // A coarser mesh of the whole figure, for far away and for shadows (Get makes it).
    std::shared_ptr<const MeshData> far;
};

class FigureMeshes final {
public:
    // The mesh of a look, made once and shared (thread-safe).
    [[nodiscard]] static std::shared_ptr<const FigureMesh> Get(const FigureLook& look);
    // Makes a mesh without the cache (tests), on a grid of `cell` metres.
    static constexpr float kNearCell = 0.029f, kFarCell = 0.045f;
    [[nodiscard]] static FigureMesh Make(const FigureLook& look, float cell = kNearCell);
    // Per joint of RigBuilder::Joints("humanoid"): the mesh's space to the joint's at rest, for
    // a figure of this height and bulk.
    [[nodiscard]] static std::vector<Matrix4> BindPoses(float height, float bulk);
    // Each region's colour for a look (alpha: how much of the cloth texture shows), by region.
    [[nodiscard]] static std::vector<Color> RegionColors(const FigureLook& look);
    // The rest position of each humanoid joint in the rig root's space for a height and bulk,
    // the same places RigBuilder puts them.
    [[nodiscard]] static std::vector<Vector3> RestJoints(float height, float bulk);

    // Looks: the village's people (seven kinds, clothes, skin, hair; a pure function of the
    // seed), the chainsaw brute, and the player's five outfits (0..4; others give outfit 0).
    // Height and bulk stay the rig's.
    static constexpr int kVillagerKinds = 7;
    [[nodiscard]] static FigureLook Villager(uint32_t seed);
    [[nodiscard]] static int VillagerKind(uint32_t seed);
    [[nodiscard]] static FigureLook Brute();
    [[nodiscard]] static FigureLook Outfit(int outfit);
};
