// What the effects put on screen in the village as drawn: a shot's flash at the muzzle, the red
// edges of a badly hurt player.
#include <algorithm>
#include <cmath>
#include <string>

#include "GLFixture.h"
#include "combat/TiroSystem.h"
#include "platform/Camera.h"
#include "platform/UI.h"
#include "player/VidaJogador.h"
#include "support/ClassWide.h"

namespace {

// Draws the village scene and judges two effects by counting or averaging pixels of the captured
// frame. Setup loads the scene and turns off one group of objects if it is there; class-wide state
// is put to neutral before the load and again after the fixture is torn down. Both tests take a
// baseline from the same scene first, then cause the effect and ask for a clear rise over that
// baseline, so colours the village already shows do not pass for the effect.
class EffectsFrameTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        ClassWide::Neutral();
        TestWorld& w = *world_;
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        if (SceneObject* o = w.Find("Aldroks/Grupo")) o->SetActive(false);
    }
    void TearDown() override {
        GLFixture::TearDown();
        ClassWide::Neutral();
    }
    Vector2 CentreOf(const std::string& path) {
        Transform* t = world_->Find("HUD")->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        // The failed expectation does not stop the test, so a missing object yields the zero point
        // instead of a null dereference.
        return t ? ScreenRectOf(t->gameObject()).center() : Vector2{};
    }
    // Pixels of a flash's hot yellow-white within `r` of (x, y).
    static int HotNear(const TexturePixels& px, int x, int y, int r) {
        int n = 0;
        for (int j = std::max(0, y - r); j < std::min(kH, y + r); ++j)
            for (int i = std::max(0, x - r); i < std::min(kW, x + r); ++i) {
                const Color c = At(px, i, j);
                // Blue below green keeps out pure white and bluish highlights: (1, 1, 1) is not
                // counted, (1, 0.8, 0.4) is.
                if (c.r > 0.85f && c.g > 0.6f && c.b < c.g) ++n;
            }
        return n;
    }
    // How much redder than grey the screen's left and right edges are, on average.
    static float EdgeRed(const TexturePixels& px) {
        float sum = 0;
        int n = 0;
        for (int y = kH / 4; y < kH * 3 / 4; y += 4)
            for (int x : {2, kW - 3}) {
                const Color c = At(px, x, y);
                // Any grey gives 0 whatever its brightness; (0.5, 0.2, 0.2) gives 0.3.
                sum += c.r - (c.g + c.b) * 0.5f;
                ++n;
            }
        return sum / static_cast<float>(n);
    }
};

TEST_F(EffectsFrameTest, TheFrameAfterAShotShowsTheFlashAtTheMuzzle) {
    TestWorld& w = *world_;
    const Vector2 mira = CentreOf("Todas/BotaoMira");
    w.Touch(9, TouchPhase::Began, mira);
    w.Step();
    w.Touch(9, TouchPhase::Ended, mira);
    w.StepFor(0.8f);
    const Transform& muzzle = *w->FindObjectOfType<TiroSystem>()->pontoTiroAR;
    const Vector3 s = Camera::main()->WorldToScreenPoint(muzzle.position() + muzzle.forward() * 0.2f);
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    // A point behind the camera has no meaningful pixel position to search around.
    ASSERT_GT(s.z, 0);
    const int before = HotNear(Frame(), x, y, 40);

    const Vector2 fogo = CentreOf("Todas/BotaoFogo");
    w.Touch(9, TouchPhase::Began, fogo);
    int after = 0;
    // Looks at up to four frames, keeps the highest count and stops once it passes the threshold;
    // the finger lifts before the second.
    for (int frame = 0; frame < 4 && after <= before + 100; ++frame) {
        if (frame == 1) w.Touch(9, TouchPhase::Ended, fogo);
        after = std::max(after, HotNear(Frame(), x, y, 40));
    }
    EXPECT_GT(after, before + 100) << "after " << after << " before " << before << " hot pixels near the muzzle";
}

TEST_F(EffectsFrameTest, ABadlyHurtPlayerSeesRedAtTheScreensEdges) {
    TestWorld& w = *world_;
    w.StepFor(1.0f);
    const float healthy = EdgeRed(Frame());
    w.Find("Tolvo")->GetComponent<VidaJogador>()->DiminuirVida(62);  // 38 left: the red band
    w.StepFor(1.5f);
    const float hurt = EdgeRed(Frame());
    EXPECT_GT(hurt, healthy + 0.05f) << healthy << " " << hurt;
}

}  // namespace
