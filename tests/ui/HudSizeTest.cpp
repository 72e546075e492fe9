// The shipped HUD measured on real screens: every control a finger's size in millimetres, every
// label big enough to read, and no two controls of one screen meeting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/UISystem.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "support/TestWorld.h"
#include "ui/HudControls.h"

namespace {

struct Device {
    const char* what;
    int w, h;
    float dpi;  // 0: not known (a desktop window)
};

// A 6-inch 20:9 phone (fitted to its height alone, its 100-pixel controls would be 8.7 mm) and a
// 10-inch 4:3 tablet.
const Device kPhone{"6-inch phone", 2400, 1080, 438.6f}, kTablet{"10-inch tablet", 2048, 1536, 256.0f};
// A 5-inch 20:9 phone, denser still: its controls cannot all be 9 mm and still fit; they must
// still not meet.
const Device kSmallPhone{"5-inch phone", 2400, 1080, 526.3f};

class HudSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
    }
    void On(const Device& d) {
        w->input().SetScreenSize(d.w, d.h);
        w->input().SetScreenDpi(d.dpi);
        w.Step();
    }
    std::vector<Graphic*> Controls() { return HudControls(w); }

    TestWorld w;
};

// With no margin and with a phone's margin kept clear of its cut-out.
TEST_F(HudSizeTest, EveryControlIsNineMillimetresAndEveryLabelReadable) {
    for (const auto& [d, marginMm] :
         {std::pair{kPhone, 0.0f}, std::pair{kTablet, 0.0f}, std::pair{kPhone, 4.0f}, std::pair{kTablet, 4.0f}}) {
        SCOPED_TRACE(std::to_string(marginMm) + " mm margin");
        w->prefs().SetFloat(UISystem::SafeMarginKey, marginMm);
        On(d);
        const float mmPerPx = 25.4f / d.dpi;
        std::string small;
        const std::vector<Graphic*> controls = Controls();
        ASSERT_GT(controls.size(), 20u);
        for (Graphic* g : controls) {
            const Rect r = g->screenRect();
            const float mm = std::min(r.width, r.height) * mmPerPx;
            if (mm < 9.0f) small += g->gameObject().path() + " " + std::to_string(mm) + " mm\n";
        }
        // Text whose letters' height is under 1.3 mm cannot be read at arm's length.
        for (Text* t : w->FindObjectsOfType<Text>(true)) {
            if (t->gameObject().path().rfind("HUD/", 0) != 0 || !t->canvas()) continue;
            const float em = static_cast<float>(t->fontSize) * t->canvas()->scaleFactor() * mmPerPx;
            if (em < 1.3f) small += t->gameObject().path() + " text " + std::to_string(em) + " mm\n";
        }
        EXPECT_TRUE(small.empty()) << d.what << ":\n" << small;
    }
}

// Within each screen of the HUD (the play screen, pause, case, pick-up dialog, game over), no two
// controls overlap and none leaves the screen. The fire and knife-strike buttons share one place:
// one shows with a firearm aimed, the other with the knife.
TEST_F(HudSizeTest, NoTwoControlsOfAScreenMeetAt16By9And20By9And4By3) {
    const Device screens[] = {{"16:9 desktop", 1280, 720, 0.0f}, kPhone, kTablet, kSmallPhone};
    const char* roots[] = {"HUD/Todas/", "HUD/TelaMenu/", "HUD/TelaMaleta/", "HUD/TelaPickUp/", "HUD/GameOver/"};
    auto alternatives = [](const std::string& a, const std::string& b) {
        auto is = [](const std::string& p, const char* name) { return p.ends_with(name); };
        return (is(a, "/BotaoFogo") && is(b, "/BotaoFacaAtaque")) || (is(b, "/BotaoFogo") && is(a, "/BotaoFacaAtaque"));
    };
    for (const Device& d : screens) {
        On(d);
        std::string met;
        const std::vector<Graphic*> controls = Controls();
        for (const char* root : roots) {
            std::vector<Graphic*> mine;
            for (Graphic* g : controls)
                if (g->gameObject().path().rfind(root, 0) == 0) mine.push_back(g);
            EXPECT_FALSE(mine.empty()) << root;
            for (size_t i = 0; i < mine.size(); ++i) {
                const Rect a = mine[i]->screenRect();
                const std::string pa = mine[i]->gameObject().path();
                if (a.x < -0.5f || a.y < -0.5f || a.x + a.width > static_cast<float>(d.w) + 0.5f ||
                    a.y + a.height > static_cast<float>(d.h) + 0.5f)
                    met += pa + " leaves the screen\n";
                for (size_t j = i + 1; j < mine.size(); ++j) {
                    const Rect b = mine[j]->screenRect();
                    const std::string pb = mine[j]->gameObject().path();
                    const bool overlap = a.x + 0.5f < b.x + b.width && b.x + 0.5f < a.x + a.width &&
                                         a.y + 0.5f < b.y + b.height && b.y + 0.5f < a.y + a.height;
                    if (overlap && !alternatives(pa, pb)) met += pa + " meets " + pb + "\n";
                }
            }
        }
        EXPECT_TRUE(met.empty()) << d.what << " " << d.w << "x" << d.h << ":\n" << met;
    }
}

}  // namespace
