// The village's night as drawn: the final pass holds a paused frame still, the sky and the moon
// fill what the scene leaves, torches flicker by the game's clock, and shadows have soft edges.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "GLFixture.h"
#include "platform/Camera.h"
#include "platform/Rendering.h"
#include "support/ClassWide.h"

namespace {

float Luma(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class AtmosphereFrameTest : public GLFixture {
protected:
    void TearDown() override {
        GLFixture::TearDown();
        ClassWide::Neutral();
    }
    // The shipped village with its enemies away and time stopped, seen through a camera of our
    // own drawn over the game's (the HUD is hidden so the whole frame is the scene).
    void LoadVillage() {
        ClassWide::Neutral();
        TestWorld& w = *world_;
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        if (SceneObject* o = w.Find("Aldroks/Grupo")) o->SetActive(false);
        if (SceneObject* o = w.Find("HUD")) o->SetActive(false);
        w->AddObjectsFromText(R"({"objects": [{"name": "Olho", "components": [
            {"type": "Camera", "depth": 50, "farClipPlane": 120}]}]})",
                              "<test camera>");
        w.Step();
        eye_ = w.Find("Olho");
        ASSERT_NE(eye_, nullptr);
        w->time().timeScale = 0;
    }
    void Look(Vector3 from, Vector3 at) {
        eye_->transform().SetPosition(from);
        eye_->transform().SetRotation(Quaternion::LookRotation((at - from).normalized(), Vector3::up()));
    }
    // Screen position of a world point in our camera (origin bottom left, as the pixels are).
    Vector3 OnScreen(Vector3 p) { return eye_->GetComponent<Camera>()->WorldToScreenPoint(p); }
    float MeanLuma(const TexturePixels& px, int cx, int cy, int r) {
        float sum = 0;
        int n = 0;
        for (int y = std::max(0, cy - r); y < std::min(kH, cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(kW, cx + r); ++x, ++n) sum += Luma(At(px, x, y));
        return n ? sum / static_cast<float>(n) : 0.0f;
    }
    SceneObject* eye_ = nullptr;
};

TEST_F(AtmosphereFrameTest, APausedFrameStaysByteForByteTheSameAndGrainMovesWithGameTime) {
    LoadVillage();
    Look({0, 3, -12}, {0, 1.5f, 0});
    world_->world().time().time = 42.0;
    const TexturePixels a = Frame();
    ASSERT_TRUE(render_->scene()->finalPassDrawn());
    // Wall time goes on between the two frames; the game's does not.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const TexturePixels b = Frame();
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) differing += a.rgba[i] != b.rgba[i];
    EXPECT_EQ(differing, 0u) << "bytes changed between two frames of a paused game";

    // A moment later in game time the grain is another pattern, all over the frame.
    world_->world().time().time = 42.5;
    const TexturePixels c = Frame();
    size_t moved = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) moved += a.rgba[i] != c.rgba[i];
    EXPECT_GT(moved, a.rgba.size() / 4 / 3);
}

TEST_F(AtmosphereFrameTest, TheSkyFillsAboveTheHorizonWithTheMoonWhereItsLightComesFrom) {
    LoadVillage();
    const Light* moon = world_->Find("Lua")->GetComponent<Light>();
    ASSERT_NE(moon, nullptr);
    const Vector3 toMoon = -moon->transform().forward().normalized();
    ASSERT_GT(toMoon.y, 0.2f);
    // From high over the square, looking a little to the side of the moon so it sits off centre.
    const Vector3 from{0, 30, 0};
    const Vector3 flat = Vector3{toMoon.x, 0, toMoon.z}.normalized();
    Look(from, from + flat * 10 + Vector3{0, 10 * toMoon.y / std::hypot(toMoon.x, toMoon.z) * 0.6f, 0});
    const TexturePixels px = Frame();

    // The frame's brightest pixels are the moon's disc, round where its light comes from.
    const Vector3 m = OnScreen(from + toMoon * 100);
    ASSERT_GT(m.z, 0);
    ASSERT_TRUE(m.x > 20 && m.x < kW - 20 && m.y > 20 && m.y < kH - 20) << m.ToString();
    float sx = 0, sy = 0;
    int bright = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (Luma(At(px, x, y)) > 0.6f) sx += static_cast<float>(x), sy += static_cast<float>(y), ++bright;
    ASSERT_GT(bright, 100) << "no moon in the sky";
    EXPECT_LT(std::hypot(sx / static_cast<float>(bright) - m.x, sy / static_cast<float>(bright) - m.y), 3.0f)
        << "moon drawn round " << sx / static_cast<float>(bright) << "," << sy / static_cast<float>(bright)
        << ", its light comes from " << m.x << "," << m.y;

    // Far from the moon, at the frame's left edge, the sky is no flat clear colour: it changes
    // from the horizon's haze upward (gradient, clouds), and no pixel of it is the camera's
    // background.
    const Color clear = eye_->GetComponent<Camera>()->backgroundColor;
    const int x = 4;
    // The camera is not rolled: the horizon is one row across the frame.
    const int horizon = static_cast<int>(OnScreen(from + flat * 1000).y);
    ASSERT_TRUE(horizon > 0 && horizon < kH / 2) << horizon;
    float lo = 1, hi = 0;
    int asClear = 0;
    for (int y = horizon + 4; y < kH; ++y) {
        const Color c = At(px, x, y);
        lo = std::min(lo, Luma(c)), hi = std::max(hi, Luma(c));
        asClear +=
            std::fabs(c.r - clear.r) < 0.004f && std::fabs(c.g - clear.g) < 0.004f && std::fabs(c.b - clear.b) < 0.004f;
    }
    EXPECT_GT(hi - lo, 0.04f) << lo << " to " << hi;
    EXPECT_EQ(asClear, 0);
}

TEST_F(AtmosphereFrameTest, TorchLightOnTheGroundFlickersWithGameTimeAndRepeatsForTheSameTime) {
    LoadVillage();
    const Transform* flame = world_->Find("Tocha1")->transform().Find("flame");
    ASSERT_NE(flame, nullptr);
    const Light* light = flame->gameObject().GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    ASSERT_GT(light->flicker, 0);
    // The ground a metre and a half from the post, the flame itself out of view.
    const Vector3 base = flame->position() - Vector3{0, flame->position().y, 0};
    const Vector3 spot = base + Vector3{1.5f, 0, 0};
    Look(spot + Vector3{0, 3.0f, -0.6f}, spot);
    const Vector3 s = OnScreen(spot);
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);

    auto at = [&](double t) {
        world_->world().time().time = t;
        const TexturePixels px = Frame();
        return std::make_pair(MeanLuma(px, x, y, 25), px.rgba);
    };
    // Two moments of strong and weak flame (any two times differ; these differ clearly).
    const double t1 = 10.0;
    double t2 = t1;
    float gap = 0;
    for (double t = 10.05; t < 12.0; t += 0.05) {
        const float g = std::fabs(SceneRenderer::FlameFlicker(t, light->flicker, flame->position()) -
                                  SceneRenderer::FlameFlicker(t1, light->flicker, flame->position()));
        if (g > gap) gap = g, t2 = t;
    }
    const auto [l1, px1] = at(t1);
    const auto [l2, px2] = at(t2);
    const auto [l1again, px1again] = at(t1);
    EXPECT_GT(std::fabs(l1 - l2), 0.01f) << "the lit ground looked the same at " << t1 << " s and " << t2 << " s";
    EXPECT_TRUE(px1 == px1again) << "the same game time drew another frame";
}

TEST_F(AtmosphereFrameTest, AHousesRoomGetsLessOfTheNightsAmbientThanItsOutsideWall) {
    LoadVillage();
    RenderSettings* look = world_->world().FindObjectOfType<RenderSettings>();
    ASSERT_NE(look, nullptr);
    // The iron-door house: its north wall from inside, its south wall from the street.
    auto wallLuma = [&](Vector3 from, Vector3 at, float ambientScale) {
        look->interiorAmbient = ambientScale;
        Look(from, at);
        return MeanLuma(Frame(), kW / 2, kH / 2, 20);
    };
    const float shipped = look->interiorAmbient;
    ASSERT_LT(shipped, 0.9f);
    const Vector3 inFrom{14, 1.7f, 4}, inAt{14, 1.5f, 10}, outFrom{14, 1.7f, -6}, outAt{14, 1.5f, 2};
    const float inside = wallLuma(inFrom, inAt, shipped), insideFull = wallLuma(inFrom, inAt, 1.0f);
    const float outside = wallLuma(outFrom, outAt, shipped), outsideFull = wallLuma(outFrom, outAt, 1.0f);
    EXPECT_GT(insideFull, inside + 0.015f) << "the room's wall is not darkened";
    EXPECT_NEAR(outside, outsideFull, 0.002f) << "the room's darkness leaks onto the street side";
}

TEST_F(AtmosphereFrameTest, AShadowEdgeFadesOverSeveralPixels) {
    // Top-down on a wide ground: the map spreads over it, a texel is several pixels, and a hard
    // compare would step from lit to shadow between two neighbouring pixels.
    world_->AddObjects(R"({"objects": [
      {"name": "Cam", "position": [1.0, 5, 0.5], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Look", "components": [{"type": "RenderSettings", "fog": false, "ambientLight": [0.1, 0.1, 0.1, 1]}]},
      {"name": "Moon", "rotation": [60, 90, 0], "components": [{"type": "Light", "lightType": 0, "intensity": 1, "shadows": true}]},
      {"name": "Ground", "scale": [4, 1, 4], "components": [{"type": "MeshRenderer", "mesh": "Plane"}]},
      {"name": "Box", "position": [0, 0.5, 0], "components": [{"type": "MeshRenderer"}]}]})");
    world_->Step();
    const TexturePixels px = Frame();
    ASSERT_TRUE(render_->scene()->shadowsDrawn());
    // Up the screen is +z: the column through the shadow's middle crosses its side edge at z 0.5.
    Camera* cam = world_->Find("Cam")->GetComponent<Camera>();
    const Vector3 in = cam->WorldToScreenPoint({1.0f, 0, 0.1f}), out = cam->WorldToScreenPoint({1.0f, 0, 0.95f});
    const int x = static_cast<int>(in.x);
    const float dark = At(px, x, static_cast<int>(in.y)).r, lit = At(px, x, static_cast<int>(out.y)).r;
    ASSERT_GT(lit - dark, 0.3f) << "no shadow edge between " << in.ToString() << " and " << out.ToString();
    int between = 0;
    for (int y = static_cast<int>(in.y); y <= static_cast<int>(out.y); ++y) {
        const float v = At(px, x, y).r;
        between += v > dark + (lit - dark) * 0.15f && v < lit - (lit - dark) * 0.15f;
    }
    EXPECT_GE(between, 4) << "the edge steps from shadow to light";
}

}  // namespace
