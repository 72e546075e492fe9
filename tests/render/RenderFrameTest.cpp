/*
 * Draws small scenes through the GL fixture and checks the pixels read back, along with the
 * renderer's own counters. A test typically adds objects as scene JSON, steps the world, then
 * calls Frame(), which steps once more before capturing, so a setting changed between two frames
 * shows in the second. World points become pixels either through ScreenX, which assumes an
 * unturned camera at the origin, or through the camera's own WorldToScreenPoint. Rows count from
 * the bottom, so a larger y is higher on the screen.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "GLFixture.h"
#include "engine/video/VideoSystem.h"
#include "platform/Camera.h"
#include "platform/Rendering.h"
#include "platform/UI.h"
#include "platform/Video.h"

namespace {
// Compares red, green and blue separately and ignores alpha. The default tolerance is about 15
// steps of a 0 to 255 channel.
bool Near(Color a, Color b, float tol = 0.06f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

// A camera at the origin looking along +z and two unlit cubes, so colours come out as given.
const char* kTwoCubes = R"({"objects": [
  {"name": "Cam", "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
  {"name": "Left", "position": [-2, 0, 6], "components": [{"type": "MeshRenderer", "mesh": "Cube", "unlit": true, "color": [1, 0, 0, 1]}]},
  {"name": "Right", "position": [2, 0, 6], "components": [{"type": "MeshRenderer", "mesh": "Cube", "unlit": true, "color": [0, 0, 1, 1]}]}
]})";

// Screen x of a world point seen from the test camera (60 degrees, 16:9).
int ScreenX(float x, float z, int width) {
    // Half the view's width at distance 1, about 1.026. For x = -2 at z = 5.5 the half width is
    // 5.65, so the point lies at -0.354 of it and lands in column 206 of 640.
    float t = std::tan(30.0f * Mathf::Deg2Rad) * (16.0f / 9.0f);
    return static_cast<int>((x / (z * t) + 1) * 0.5f * static_cast<float>(width));
}
}  // namespace

class RenderFrameTest : public GLFixture {};

TEST_F(RenderFrameTest, DemoSceneDrawsTheWorldAndTheHealthBarInItsColour) {
    world_->LoadScene("content/scenes/RenderTest.scene.json");
    world_->Step();
    TexturePixels px = Frame();
    ASSERT_EQ(px.width, kW);

    // Not blank: colour changes all over the frame.
    int changes = 0;
    // No real colour is negative, so the first sample always counts as a change.
    Color last{-1, -1, -1, 1};
    for (int y = 0; y < kH; y += 9)
        for (int x = 0; x < kW; x += 13) {
            Color c = At(px, x, y);
            if (!Near(c, last, 0.02f)) ++changes;
            last = c;
        }
    // The grid has 40 rows of 50 samples, so over a tenth of the 2000 must differ from the sample
    // before.
    EXPECT_GT(changes, 200);

    // The health bar's filled part is its image colour; past the fill the dark background shows.
    auto* bar = world_->Find("HUD/Barra Vida")->GetComponent<Image>();
    ASSERT_NE(bar, nullptr);
    Rect r = bar->screenRect();
    int y = static_cast<int>(r.y + r.height * 0.5f);
    // These two points only work while the scene's fill lies between 0.2 and 0.9 of the bar's
    // width.
    EXPECT_TRUE(Near(At(px, static_cast<int>(r.x + r.width * 0.2f), y), bar->color));
    EXPECT_FALSE(Near(At(px, static_cast<int>(r.x + r.width * 0.9f), y), bar->color));

    // With a tenth filled, the point at 0.2 falls outside the fill and the one at 0.05 stays
    // inside. The rectangle read earlier is reused, since it spans the whole bar and not just the
    // filled part.
    bar->fillAmount = 0.1f;
    px = Frame();
    EXPECT_FALSE(Near(At(px, static_cast<int>(r.x + r.width * 0.2f), y), bar->color));
    EXPECT_TRUE(Near(At(px, static_cast<int>(r.x + r.width * 0.05f), y), bar->color));
}

TEST_F(RenderFrameTest, WorldRightIsScreenRightAndEachRendererHasItsOwnColour) {
    world_->AddObjects(kTwoCubes);
    world_->Step();
    TexturePixels px = Frame();
    const int yMid = kH / 2;
    // The cubes are one unit deep and centred at z = 6, so the faces the camera sees are at 5.5.
    EXPECT_TRUE(Near(At(px, ScreenX(-2, 5.5f, kW), yMid), Color::red()));
    EXPECT_TRUE(Near(At(px, ScreenX(2, 5.5f, kW), yMid), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(At(px, kW / 2, yMid), Color::black()));

    // Both cubes use the same mesh and differ only in colour; changing one material must leave the
    // other cube blue.
    world_->Find("Left")->GetComponent<MeshRenderer>()->material().color = Color::green();
    px = Frame();
    EXPECT_TRUE(Near(At(px, ScreenX(-2, 5.5f, kW), yMid), Color::green()));
    EXPECT_TRUE(Near(At(px, ScreenX(2, 5.5f, kW), yMid), {0, 0, 1, 1}));
}

TEST_F(RenderFrameTest, SameLookBatchesIntoOneDrawAndWhatIsOffScreenIsCulled) {
    world_->AddObjects(R"({"objects": [{"name": "Cam", "components": [{"type": "Camera"}]}]})");
    world_->Step();
    for (int i = 0; i < 60; ++i) {
        // Ten columns by six rows, x from -5 to 4 and y from -3 to 2, which at distance 12 all fit
        // in the view.
        SceneObject& o = world_->Create("Box", {static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 3, 12});
        auto& r = world_->Add<MeshRenderer>(o);
        r.material().texture = i % 2 ? "planks" : "stone";
        r.material().color = {0.1f * static_cast<float>(i % 7), 0.5f, 0.5f, 1};  // colour never splits a batch
    }
    for (int i = 0; i < 40; ++i)
        world_->Add<MeshRenderer>(world_->Create("Behind", {0, 0, -5.0f - static_cast<float>(i)}));
    world_->Add<MeshRenderer>(world_->Create("Beyond the fog", {0, 0, 150}));
    Frame();
    const RenderStats& s = render_->scene()->stats();
    EXPECT_EQ(s.visibleRenderers, 60);
    // The 40 boxes behind the camera plus the one beyond the fog.
    EXPECT_EQ(s.culledRenderers, 41);
    EXPECT_EQ(s.drawCalls, 2);  // one per texture
    // A cube has two triangles on each of its six sides, so 60 cubes make 720.
    EXPECT_EQ(s.triangles, 60 * 12);
}

TEST_F(RenderFrameTest, PointLightsLightWhatIsInTheirReachWhetherPerPixelOrPerVertex) {
    // Six cubes in one batch; five have a torch in front (more than the pixel slots hold), the
    // last has none. No ambient light, no moon, no fog.
    std::string json = R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
      {"name": "Look", "components": [{"type": "RenderSettings", "fog": false, "ambientLight": [0, 0, 0, 1]}]})";
    // The array of objects is still open here; each piece starts with a comma, and the closing
    // brackets are added when the string is handed over.
    for (int i = 0; i < 6; ++i) {
        float x = -10.0f + 4.0f * static_cast<float>(i);
        json += R"(, {"name": "Cube)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) +
                R"(, 0, 16], "scale": [2, 2, 2], "components": [{"type": "MeshRenderer"}]})";
        if (i < 5)
            json += R"(, {"name": "Torch)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) +
                    R"(, 0, 13], "components": [{"type": "Light", "lightType": 1, "range": 4, "intensity": 2}]})";
    }
    world_->AddObjects(json + "]}");
    world_->Step();
    TexturePixels px = Frame();
    EXPECT_EQ(render_->scene()->lightsInUse(), 5);
    for (int i = 0; i < 6; ++i) {
        float x = -10.0f + 4.0f * static_cast<float>(i);
        // A cube of scale 2 at z = 16 has its front at 15, two units from its own torch. The last
        // cube's sample point is 4 across and 2 deep from the nearest torch, about 4.47 away and
        // so beyond the range of 4.
        float r = At(px, ScreenX(x, 15, kW), kH / 2).r;
        if (i < 5)
            EXPECT_GT(r, 0.3f) << "cube " << i;
        else
            EXPECT_LT(r, 0.02f) << "cube " << i;
    }
}

TEST_F(RenderFrameTest, TextureOffsetSlidesTheTextureAcrossTheSurface) {
    world_->AddObjects(R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera"}]},
      {"name": "Water", "position": [0, 0, 3], "scale": [4, 4, 1], "components": [
        {"type": "MeshRenderer", "mesh": "Quad", "texture": "planks", "unlit": true}]}]})");
    world_->Step();
    // Takes the red bytes of the middle column, rows 90 to 269. The quad is 4 units high where the
    // view is only about 3.5, so the whole strip lies on it.
    auto column = [](const TexturePixels& px) {
        std::vector<uint8_t> c;
        for (int y = kH / 4; y < kH * 3 / 4; ++y) c.push_back(px.rgba[(static_cast<size_t>(y) * kW + kW / 2) * 4]);
        return c;
    };
    auto& mat = world_->Find("Water")->GetComponent<MeshRenderer>()->material();
    const auto before = column(Frame());
    mat.SetTextureOffset("_MainTex", {0, 0.125f});  // half a plank: the boards' gaps move
    // Takes the largest single difference rather than a sum, so one displaced gap is enough to
    // show. Both columns have the same length because the row range is fixed.
    auto differ = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
        return worst;
    };
    EXPECT_GT(differ(before, column(Frame())), 40);
    // Sampling wraps around, so an offset of 1 lands on the same texels; the margin of 3 allows
    // for rounding.
    mat.SetTextureOffset("_MainTex", {0, 1.0f});  // a whole repeat: the same picture again
    EXPECT_LE(differ(before, column(Frame())), 3);
}

TEST_F(RenderFrameTest, TheMoonCastsShadowsWhenItsLightAsks) {
    world_->AddObjects(R"({"objects": [
      {"name": "Cam", "position": [0, 7, -5], "rotation": [50, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Look", "components": [{"type": "RenderSettings", "fog": false, "ambientLight": [0.1, 0.1, 0.1, 1]}]},
      {"name": "Moon", "rotation": [60, 90, 0], "components": [{"type": "Light", "lightType": 0, "intensity": 1}]},
      {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "Plane"}]},
      {"name": "Box", "position": [0, 1.5, 0], "components": [{"type": "MeshRenderer"}]}]})");
    world_->Step();
    TexturePixels off = Frame();
    EXPECT_FALSE(render_->scene()->shadowsDrawn());
    auto* moon = world_->Find("Moon")->GetComponent<Light>();
    // Nothing else changes between the two frames, so what differs between them comes from the
    // shadows.
    moon->shadows = true;
    TexturePixels on = Frame();
    EXPECT_TRUE(render_->scene()->shadowsDrawn());
    int darker = 0, lighter = 0;
    for (size_t i = 0; i < on.rgba.size(); i += 4) {
        // Positive where the shadowed frame is darker. The limit of -3 ignores rounding, while 40
        // leaves out faint differences.
        int d = static_cast<int>(off.rgba[i]) - static_cast<int>(on.rgba[i]);
        darker += d > 40;
        lighter += d < -3;
    }
    EXPECT_GT(darker, 1000);  // the box's shadow on the ground
    EXPECT_EQ(lighter, 0);
    // Lit faces do not shadow themselves: the box's top and the open ground keep their light.
    Camera* cam = world_->Find("Cam")->GetComponent<Camera>();
    for (Vector3 p : {Vector3{0, 2.0f, 0}, Vector3{-3, 0, -1}, Vector3{3, 0, 3}}) {
        Vector3 sp = cam->WorldToScreenPoint(p);
        int x = static_cast<int>(sp.x), y = static_cast<int>(sp.y);
        EXPECT_NEAR(At(on, x, y).r, At(off, x, y).r, 0.03f) << p.ToString();
    }
    // In the shadow, beside the box away from the moon.
    Vector3 sp = cam->WorldToScreenPoint({1.0f, 0, 0});
    // The moon shines down towards +x, moving a shadow about 0.58 sideways per unit of height. The
    // box spans heights 1 to 2, so its shadow runs from about x = 0.08 to 1.65 and covers this
    // point.
    EXPECT_LT(At(on, static_cast<int>(sp.x), static_cast<int>(sp.y)).r,
              At(off, static_cast<int>(sp.x), static_cast<int>(sp.y)).r - 0.2f);
}

TEST_F(RenderFrameTest, FogTurnsFarThingsToTheFogColour) {
    world_->AddObjects(R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
      {"name": "Look", "components": [{"type": "RenderSettings", "fogColor": [0.2, 0.6, 0.3, 1], "fogStart": 5, "fogEnd": 30,
        "ambientLight": [1, 1, 1, 1]}]},
      {"name": "Near", "position": [-1, 0, 3], "components": [{"type": "MeshRenderer", "color": [1, 1, 1, 1]}]},
      {"name": "Far", "position": [6, 0, 29], "scale": [4, 4, 1], "components": [{"type": "MeshRenderer", "color": [1, 1, 1, 1]}]}
    ]})");
    world_->Step();
    TexturePixels px = Frame();
    // The near cube's face is at 2.5, before the fog starts, and the full ambient light leaves its
    // white unchanged.
    EXPECT_TRUE(Near(At(px, ScreenX(-1, 2.5f, kW), kH / 2), Color::white()));
    // At 28.5 the box is 23.5 of the 25 units into the fog. A linear ramp leaves 6% of its white,
    // about 0.05 on red, hence the wider tolerance.
    EXPECT_TRUE(Near(At(px, ScreenX(6, 28.5f, kW), kH / 2), {0.2f, 0.6f, 0.3f, 1}, 0.1f));
}

TEST_F(RenderFrameTest, LaserLineAndFireShowAndAPausedFireHoldsStill) {
    world_->AddObjects(R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
      {"name": "Laser", "components": [{"type": "LineRenderer", "startWidth": 0.1, "endWidth": 0.1,
        "startColor": [0, 1, 0, 1], "endColor": [0, 1, 0, 1], "positions": [[-3, -0.5, 6], [3, -0.5, 6]]}]},
      {"name": "Fire", "position": [0, 0.5, 6], "components": [{"type": "ParticleEffect", "kind": 0, "loop": true}]}
    ]})");
    // Gives the fire time to build up its particles before the picture is taken.
    world_->StepFrames(30);
    TexturePixels px = Frame();
    // The line crosses the lower half of the screen in its colour.
    int lineY = static_cast<int>((1 - 0.5f / (6 * std::tan(30.0f * Mathf::Deg2Rad))) * 0.5f * kH);
    bool green = false;
    // Looks at seven rows around the computed one, because the line is only about five pixels
    // thick and its edge may fall on either side.
    for (int dy = -3; dy <= 3; ++dy) green = green || Near(At(px, kW / 3, lineY + dy), Color::green(), 0.15f);
    EXPECT_TRUE(green);
    // The fire glows above its base.
    int bright = 0;
    // The upper half leaves out the laser, which crosses near row 154, well below the middle at
    // 180.
    for (int y = kH / 2; y < kH; ++y)
        for (int x = kW / 2 - 40; x < kW / 2 + 40; ++x) bright += At(px, x, y).r > 0.5f;
    EXPECT_GT(bright, 100);

    world_->world().time().timeScale = 0;
    TexturePixels a = Frame();
    TexturePixels b = Frame();
    // Compares whole frames byte for byte, so with time stopped no particle may move or be drawn
    // differently.
    EXPECT_EQ(a.rgba, b.rgba);
    world_->world().time().timeScale = 1;
    TexturePixels c = Frame();
    // Shows that the fire was only held and goes on once time runs again.
    EXPECT_NE(b.rgba, c.rgba);
}

TEST_F(RenderFrameTest, QualitySettingsChangeTexturesAnisotropyAndMultisampling) {
    world_->AddObjects(kTwoCubes);
    world_->Step();
    Frame();
    SceneRenderer& s = *render_->scene();
    // These starting values are the baseline: full-size textures and no multisampling before the
    // settings change.
    EXPECT_EQ(s.textures().currentSize(), 256);
    EXPECT_EQ(s.samplesInUse(), 0);
    QualitySettings::SetMasterTextureLimit(2);
    QualitySettings::SetAnisotropicFiltering(AnisotropicFiltering::ForceEnable);
    QualitySettings::SetAntiAliasing(4);
    TexturePixels px = Frame();
    // Each step of the limit halves the size: 256 to 128 to 64.
    EXPECT_EQ(s.textures().currentSize(), 64);
    EXPECT_GT(s.textures().currentAnisotropy(), 1.0f);
    EXPECT_EQ(s.samplesInUse(), 4);
    // The multisampled frame reaches the window's framebuffer.
    EXPECT_TRUE(Near(At(px, ScreenX(-2, 5.5f, kW), kH / 2), Color::red()));
}

TEST_F(RenderFrameTest, MultisamplingSmoothsASlantedEdge) {
    world_->AddObjects(R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
      {"name": "Tilted", "position": [0, 0, 4], "rotation": [0, 0, 30], "components": [
        {"type": "MeshRenderer", "unlit": true, "color": [1, 0, 0, 1]}]}]})");
    world_->Step();
    // Counts pixels whose red is neither background nor full cube colour. Unlit red on black gives
    // only the two extremes unless an edge is blended.
    auto partial = [](const TexturePixels& px) {
        int n = 0;
        for (size_t i = 0; i < px.rgba.size(); i += 4) n += px.rgba[i] > 20 && px.rgba[i] < 235;
        return n;
    };
    EXPECT_EQ(partial(Frame()), 0);
    QualitySettings::SetAntiAliasing(4);
    // With four samples an edge pixel can be a quarter, half or three quarters covered, roughly
    // 64, 128 or 191 in red, all inside the counted range.
    EXPECT_GT(partial(Frame()), 100);
}

TEST_F(RenderFrameTest, PressedAndNonInteractableButtonsLookDarker) {
    world_->AddObjects(R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas"}], "children": [
      {"name": "A", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 200],
        "sizeDelta": [200, 200]}, {"type": "Button"}]},
      {"name": "B", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [600, 200],
        "sizeDelta": [200, 200]}, {"type": "Button", "interactable": false}]}]}]})");
    world_->Step();
    // Asks the laid-out button for its centre, so the test does not depend on how the canvas
    // scales to the screen.
    auto centre = [&](const char* name) { return world_->Find(name)->GetComponent<Button>()->screenRect().center(); };
    const Vector2 a = centre("HUD/A"), b = centre("HUD/B");
    TexturePixels px = Frame();
    const float idle = At(px, static_cast<int>(a.x), static_cast<int>(a.y)).r;
    EXPECT_GT(idle, 0.95f);
    EXPECT_LT(At(px, static_cast<int>(b.x), static_cast<int>(b.y)).r, idle - 0.1f);
    // No end of the touch is sent, so the button is still held when the frame is drawn.
    world_->Touch(0, TouchPhase::Began, a);
    px = Frame();
    EXPECT_LT(At(px, static_cast<int>(a.x), static_cast<int>(a.y)).r, idle - 0.1f);
}

TEST_F(RenderFrameTest, PlayingVideoCoversTheScreen) {
    world_->AddObjects(kTwoCubes);
    VideoClipData clip;
    clip.length = 3;
    VideoSlide slide;
    slide.duration = 3;
    slide.title = "Aldeia";
    slide.background = {0.5f, 0.1f, 0.1f, 1};
    // Without a fade the background has its full colour from the start, so the sampled colour does
    // not depend on the moment.
    slide.fade = 0;
    clip.slides.push_back(slide);
    world_->world().GetSystem<VideoSystem>()->DefineClip("teste", clip);
    SceneObject& o = world_->Create("Player");
    auto& player = world_->Add<VideoPlayer>(o);
    player.clip = "teste";
    world_->Step();
    player.Play();
    world_->Step(0.5f);
    TexturePixels px = Frame();
    // Neither point lies on a cube: the cubes cover only about rows 152 to 208. Without the video
    // both would show the camera's black.
    EXPECT_TRUE(Near(At(px, ScreenX(-2, 5.5f, kW), kH / 4), {0.5f, 0.1f, 0.1f, 1}));
    EXPECT_TRUE(Near(At(px, 5, 5), {0.5f, 0.1f, 0.1f, 1}));
}

TEST_F(RenderFrameTest, CameraMatricesPutPointsWhereScreenPointMathDoes) {
    SceneObject& o = world_->Create("Cam", {1, 2, -3});
    o.transform().SetEulerAngles({15, 30, 0});
    auto& cam = world_->Add<Camera>(o);
    // The view matrix stands on the right, so it applies first: world to camera, then camera to
    // clip space.
    const Matrix4 vp = cam.projectionMatrix() * cam.viewMatrix();
    for (Vector3 p : {Vector3{2, 2, 3}, Vector3{-1, 0.5f, 4}, Vector3{4, 3, 2}}) {
        Vector3 expect = cam.WorldToScreenPoint(p);
        // Only points in front of the camera can be compared; behind it w is negative and the
        // division would mirror them.
        ASSERT_GT(expect.z, 0);
        // The matrix is stored column by column, so a row's entries are four apart and the last
        // one, m[12] here, is the translation.
        float x = vp.m[0] * p.x + vp.m[4] * p.y + vp.m[8] * p.z + vp.m[12];
        float y = vp.m[1] * p.x + vp.m[5] * p.y + vp.m[9] * p.z + vp.m[13];
        float w = vp.m[3] * p.x + vp.m[7] * p.y + vp.m[11] * p.z + vp.m[15];
        // Dividing by w gives -1 to 1 across the view, which is mapped to 0 to 640; a point in the
        // middle comes out at 320.
        EXPECT_NEAR((x / w + 1) * 0.5f * kW, expect.x, 0.05f);
        EXPECT_NEAR((y / w + 1) * 0.5f * kH, expect.y, 0.05f);
        EXPECT_NEAR(w, expect.z, 1e-4f);  // clip w is the distance along the view
    }
}
