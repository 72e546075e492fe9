// The UI painter's own shapes as they land on the screen: round and rounded plates, a rounded
// bar part-filled, icons on buttons. Each stays inside its box, has a soft (not stepped) edge,
// and is solid where it should be.
#include <string>

#include "GLFixture.h"
#include "platform/UI.h"

namespace {

class UiShapesTest : public GLFixture {
protected:
    // One widget alone on a canvas of the screen's own pixels; returns its box on the screen.
    Rect Show(const std::string& widget, Vector2 size) {
        world_->AddObjects(
            R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [640, 360]}],
          "children": [{"name": "W", "components": [{"type": "UIRect", "anchoredPosition": [0, 0], "sizeDelta": [)" +
            std::to_string(size.x) + "," + std::to_string(size.y) + "]}, " + widget + "]}]}]}");
        world_->Step();
        return ScreenRectOf(*world_->Find("HUD/W"));
    }
    static float Lum(const TexturePixels& px, int x, int y) {
        const Color c = At(px, x, y);
        return (c.r + c.g + c.b) / 3;
    }
    struct Census {
        int outside = 0;  // lit pixels more than `spill` px out of the box
        int soft = 0;     // pixels between the background and the full colour
        int solid = 0;
    };
    static Census Count(const TexturePixels& px, Rect box, float background, float spill) {
        Census c;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float l = Lum(px, x, y) - background;
                const float fx = static_cast<float>(x), fy = static_cast<float>(y);
                const bool out = fx < box.x - spill || fx > box.x + box.width + spill || fy < box.y - spill ||
                                 fy > box.y + box.height + spill;
                if (out && l > 0.02f) ++c.outside;
                if (l > 0.08f && l < 0.85f) ++c.soft;
                if (l >= 0.85f) ++c.solid;
            }
        return c;
    }
};

TEST_F(UiShapesTest, PlatesStayInTheirBoxWithSoftEdges) {
    struct Case {
        const char* what;
        const char* widget;
        Vector2 size;
        float spill = 2;  // how far past its box it may light
    } cases[] = {
        // A rounded square whose corners meet: no straight side is left to its outline.
        {"rounded square", R"({"type": "Image", "sprite": "rounded"})", {120, 120}},
        {"rounded bar", R"({"type": "Image", "sprite": "rounded"})", {300, 30}},
        // A glow fades out over a third of its side, half of that past its box.
        {"glow", R"({"type": "Image", "sprite": "glow"})", {150, 150}, 150 * 0.35f / 2 + 2},
        {"round button", R"({"type": "Button", "sprite": "disc", "color": [1, 1, 1, 1]})", {140, 140}},
        {"rounded button", R"({"type": "Button", "sprite": "rounded", "color": [1, 1, 1, 1]})", {200, 110}},
    };
    const float background = Lum(Frame(), 2, 2);
    for (const Case& c : cases) {
        world_ = std::make_unique<TestWorld>();
        world_->world().input().SetScreenSize(kW, kH);
        render_ = static_cast<RenderSystem*>(
            &world_->world().AddSystem(std::make_unique<RenderSystem>(world_->world()), 900));
        const Rect box = Show(c.widget, c.size);
        const TexturePixels px = Frame();
        const Census n = Count(px, box, background, c.spill);
        EXPECT_EQ(n.outside, 0) << c.what;
        EXPECT_GT(n.soft, 0) << c.what;
        EXPECT_GT(Lum(px, static_cast<int>(box.center().x), static_cast<int>(box.center().y)) - background, 0.2f)
            << c.what;
        // Round ends: the box's corner pixel stays dark.
        EXPECT_LT(Lum(px, static_cast<int>(box.x + 1), static_cast<int>(box.y + 1)) - background, 0.1f) << c.what;
    }
}

TEST_F(UiShapesTest, ABarFilledHalfwayIsLitOnItsLeftHalfOnly) {
    const Rect box = Show(
        R"({"type": "Image", "sprite": "rounded", "imageType": 1, "fillMethod": 0, "fillAmount": 0.5})", {300, 30});
    const TexturePixels px = Frame();
    const int y = static_cast<int>(box.center().y);
    EXPECT_GT(Lum(px, static_cast<int>(box.x + box.width * 0.25f), y), 0.85f);
    EXPECT_LT(Lum(px, static_cast<int>(box.x + box.width * 0.75f), y), 0.1f);
    EXPECT_LT(Lum(px, static_cast<int>(box.x + box.width * 0.5f + 3), y), 0.1f);
}

// An icon is drawn light on a dark plate: the crosshair's centre dot and its right arm are lit,
// the gap between dot and ring is not; the same button with no icon is dark all through.
TEST_F(UiShapesTest, TheAimButtonShowsItsCrosshair) {
    const Rect box =
        Show(R"({"type": "Button", "sprite": "disc", "icon": "mira", "color": [0.1, 0.1, 0.1, 0.6]})", {200, 200});
    const TexturePixels px = Frame();
    const Vector2 c = box.center();
    const float half = 200 * 0.6f * 0.5f;  // an unlabelled icon takes 0.6 of the button
    EXPECT_GT(Lum(px, static_cast<int>(c.x), static_cast<int>(c.y)), 0.7f);
    EXPECT_GT(Lum(px, static_cast<int>(c.x + half * 0.8f), static_cast<int>(c.y)), 0.7f);
    EXPECT_LT(Lum(px, static_cast<int>(c.x + half * 0.2f), static_cast<int>(c.y + half * 0.2f)), 0.3f);

    world_->Find("HUD/W")->GetComponent<Button>()->icon.clear();
    const TexturePixels plain = Frame();
    EXPECT_LT(Lum(plain, static_cast<int>(c.x), static_cast<int>(c.y)), 0.3f);
}

}  // namespace
