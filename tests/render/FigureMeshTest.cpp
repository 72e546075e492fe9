/*
 * Builds a mesh for each distinct figure look and checks that its skinning data is usable.
 * EveryLook gathers the looks, telling villagers apart by ShapeKey. The test then walks each mesh:
 * joint indices must exist in the humanoid rig, weights must sum to one, and triangle indices must
 * stay in range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/animation/RigBuilder.h"
#include "engine/render/FigureMesh.h"

namespace {

// Every look the game dresses people in.
std::vector<FigureLook> EveryLook() {
    std::vector<FigureLook> looks;
    // The seed cap ends the search when some kind never turns up; the list is then short and the
    // size check in the test reports it.
    for (uint32_t seed = 1; looks.size() < FigureMeshes::kVillagerKinds && seed < 2000; ++seed) {
        bool seen = false;
        for (const FigureLook& l : looks) seen |= l.ShapeKey() == FigureMeshes::Villager(seed).ShapeKey();
        if (!seen) looks.push_back(FigureMeshes::Villager(seed));
    }
    looks.push_back(FigureMeshes::Brute());
    for (int k = 0; k < 5; ++k) looks.push_back(FigureMeshes::Outfit(k));
    return looks;
}

TEST(FigureMeshTest, EveryVertexIsBoundToJointsWhoseWeightsSumToOne) {
    const size_t joints = RigBuilder::Joints("humanoid").size();
    const auto looks = EveryLook();
    EXPECT_EQ(looks.size(), FigureMeshes::kVillagerKinds + 6u) << "some kind of villager never comes up";
    for (const FigureLook& look : looks) {
        const FigureMesh fm = FigureMeshes::Make(look);
        const MeshData& m = *fm.mesh;
        SCOPED_TRACE(look.ShapeKey());
        ASSERT_GT(m.positions.size(), 500u);
        ASSERT_EQ(m.boneWeights.size(), m.positions.size());
        ASSERT_EQ(m.boneIndices.size(), m.positions.size());
        ASSERT_EQ(m.regions.size(), m.positions.size());
        for (size_t v = 0; v < m.positions.size(); ++v) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                ASSERT_LT(m.boneIndices[v][static_cast<size_t>(k)], joints);
                ASSERT_GE(m.boneWeights[v][static_cast<size_t>(k)], 0.0f);
                sum += m.boneWeights[v][static_cast<size_t>(k)];
            }
            ASSERT_NEAR(sum, 1.0f, 1e-4f) << "vertex " << v;
            // Four weights summing to one have a largest of at least 0.25, so 0.2 passes when slot
            // 0 holds the strongest joint.
            ASSERT_GT(m.boneWeights[v][0], 0.2f) << "vertex " << v << " follows no joint much";
        }
        for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
        // The head and the rest are the same surface cut in two.
        EXPECT_EQ(fm.head->indices.size() + fm.body->indices.size(), m.indices.size());
        EXPECT_GT(fm.head->indices.size(), 300u);
    }
}
}  // namespace
