// Skinned figures as the renderer draws them: each region in its colour, where the joints put it.
#include <cmath>

#include "GLFixture.h"
#include "engine/render/FigureMesh.h"
#include "platform/Camera.h"
#include "platform/Rig.h"

namespace {

class FigureFrameTest : public GLFixture {
protected:
    // Plain white light everywhere, no fog: a pixel shows its surface's own colour.
    void SetUpStage() {
        world_->AddObjects(R"({"objects": [
            {"name": "Look", "components": [{"type": "RenderSettings", "fog": false, "ambientLight": [1, 1, 1, 1]}]},
            {"name": "Cam", "position": [0, 1.2, 2.6], "rotation": [0, 180, 0],
             "components": [{"type": "Camera", "fieldOfView": 50, "backgroundColor": [0, 0, 0, 1]}]}]})");
    }
    Color Seen(const TexturePixels& px, Vector3 world) {
        const Vector3 s = world_->Find("Cam")->GetComponent<Camera>()->WorldToScreenPoint(world);
        return At(px, static_cast<int>(s.x), static_cast<int>(s.y));
    }
    // Which of the colours `c` is nearest, by shade (brightness divided out) and brightness.
    static int Nearest(Color c, const std::vector<Color>& of) {
        auto key = [](Color x) {
            const float sum = x.r + x.g + x.b + 1e-3f;
            return std::array<float, 4>{x.r / sum, x.g / sum, x.b / sum, sum / 6.0f};
        };
        int best = -1;
        float bestD = 1e9f;
        for (size_t i = 0; i < of.size(); ++i) {
            const auto a = key(c), b = key(of[i]);
            float d = 0;
            for (int k = 0; k < 4; ++k)
                d += (a[static_cast<size_t>(k)] - b[static_cast<size_t>(k)]) *
                     (a[static_cast<size_t>(k)] - b[static_cast<size_t>(k)]);
            if (d < bestD) bestD = d, best = static_cast<int>(i);
        }
        return best;
    }
};

TEST_F(FigureFrameTest, AVillagerShowsSkinShirtAndTrousersWhereItsJointsStand) {
    SetUpStage();
    // A villager of the straw-hatted, rolled-sleeves kind whose clothes differ from its skin.
    uint32_t seed = 1;
    auto apart = [](Color a, Color b) {
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.25f;
    };
    for (;; ++seed) {
        const FigureLook l = FigureMeshes::Villager(seed);
        if (FigureMeshes::VillagerKind(seed) == 0 && apart(l.skin, l.shirt) && apart(l.shirt, l.pants) &&
            apart(l.skin, l.pants))
            break;
        ASSERT_LT(seed, 5000u);
    }
    world_->AddObjects(R"({"objects": [{"name": "Aldeao", "position": [0.5, 0, 0], "rotation": [0, 20, 0],
        "components": [{"type": "Rig", "look": "villager", "seed": )" +
                       std::to_string(seed) + "}]}]}");
    SceneObject* v = world_->Find("Aldeao");
    ASSERT_NE(v, nullptr);
    // The villager stands turned and to the right, and raises its right arm: drawn on the GPU,
    // the body must follow its joints there.
    Transform* armR = v->transform().Find("Hips/Spine/Chest/ArmR");
    ASSERT_NE(armR, nullptr);
    armR->SetLocalRotation(Quaternion::Euler(0, 0, 90));  // straight out to its side
    const TexturePixels px = Frame();
    if (const char* dump = std::getenv("FIGURE_FRAME_PNG")) Screenshot::WritePng(dump, px);
    const FigureLook look = FigureMeshes::Villager(seed);
    const std::vector<Color> regions{look.skin, look.shirt, look.pants, {0, 0, 0, 1}};
    auto at = [&](const char* joint, Vector3 offset) {
        Transform* t = v->transform().Find(joint);
        EXPECT_NE(t, nullptr) << joint;
        return t ? t->TransformPoint(offset) : Vector3{};
    };
    struct Probe {
        const char* what;
        Vector3 where;
        int expect;
    };
    const Probe probes[] = {
        {"face", at("Hips/Spine/Chest/Neck/Head", {0.0f, 0.10f, 0.12f}), 0},
        {"chest", at("Hips/Spine/Chest", {0.0f, 0.02f, 0.14f}), 1},
        {"upper arm held out", at("Hips/Spine/Chest/ArmR", {0, -0.12f, 0.0f}), 1},
        {"hand held out", at("Hips/Spine/Chest/ArmR/ForearmR/HandR", {0, -0.05f, 0.0f}), 0},
        {"thigh", at("Hips/LegL", {0.0f, -0.2f, 0.10f}), 2},
        {"where the arm hung", at("Hips/Spine/Chest/ArmR", {}) + Vector3{0, -0.45f, 0}, 3},
    };
    // Nothing joins the hand held out to the thigh it hung beside.
    const Vector3 hand = at("Hips/Spine/Chest/ArmR/ForearmR/HandR", {}), thigh = at("Hips/LegR", {0.09f, -0.05f, 0});
    for (float t : {0.25f, 0.4f, 0.55f, 0.7f})
        EXPECT_EQ(Nearest(Seen(px, Vector3::Lerp(hand, thigh, t)), regions), 3)
            << "skin stretched from the hand, " << t;
    // A part shows its colour at its place, give or take two pixels (a hand is a few wide).
    for (const Probe& p : probes) {
        const Vector3 sp = world_->Find("Cam")->GetComponent<Camera>()->WorldToScreenPoint(p.where);
        bool found = false;
        for (int dy = -2; dy <= 2 && !found; ++dy)
            for (int dx = -2; dx <= 2 && !found; ++dx)
                found = Nearest(At(px, static_cast<int>(sp.x) + dx, static_cast<int>(sp.y) + dy), regions) == p.expect;
        EXPECT_TRUE(found) << p.what << " at " << sp.x << "," << sp.y;
    }
}

}  // namespace
