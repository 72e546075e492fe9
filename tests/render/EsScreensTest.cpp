// The phone's GL: the game's screens drawn on an OpenGL ES 3.0 context look as on the desktop,
// and the driver reports no error on either (a debug context with KHR_debug output).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/sdl/SdlWindow.h"
#include "platform/UI.h"
#include "player/VidaJogador.h"
#include "support/TestWorld.h"

namespace {

// Mesa gives the newest ES it has (3.2) when 3.0 is asked for; pinned at 3.0, what ES 3.1 and
// 3.2 added is refused there as on a phone that has only 3.0. Read once per process by Mesa,
// so set before any context is made.
const bool kEs30 = setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0) == 0;

constexpr int kW = 640, kH = 360;

struct Screen {
    std::string name;
    TexturePixels pixels;
};

struct ScreenRun {
    std::vector<Screen> screens;
    std::string version;
    bool debugOutput = false;
    int glErrors = 0;
    std::vector<std::string> messages;
};

class Player {
public:
    explicit Player(TestWorld& w) : w_(w) {}
    SceneObject& Hud(const std::string& path) {
        Transform* t = w_.Find("HUD")->transform().Find(path);
        if (!t) throw std::runtime_error("no HUD object " + path);
        return t->gameObject();
    }
    void Tap(const std::string& hudPath) { Tap(Hud(hudPath)); }
    void Tap(SceneObject& o) {
        const Vector2 at = ScreenRectOf(o).center();
        w_.Touch(7, TouchPhase::Began, at);
        w_.Step();
        w_.Touch(7, TouchPhase::Ended, at);
        w_.Step();
    }

private:
    TestWorld& w_;
};

// The same frames, stepped the same way, on one kind of context: the menu, the village with its
// HUD, the case open, and the game-over screen.
ScreenRun Play(bool es) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.hidden = true;
    o.es = es;
    o.debug = true;
    o.width = kW;
    o.height = kH;
    SdlWindow window(o);
    ScreenRun run;
    run.version = window.glVersion();
    run.debugOutput = window.debugOutput();
    if (window.es() != es) return run;
    {
        TestWorld w;
        w->input().SetScreenSize(kW, kH);
        w->AddSystem(std::make_unique<RenderSystem>(w.world()), 900);
        auto shot = [&](const char* name) { run.screens.push_back({name, Screenshot::Capture(kW, kH)}); };

        w->LoadScene(w->BuildIndexOf("Menu"));
        Player p(w);
        SceneObject* toque = nullptr;
        for (int i = 0; i < 900 && !(toque = w.Find("Canvas/Toque")); ++i) w.Step();
        if (!toque) throw std::runtime_error("no title screen to tap");
        p.Tap(*toque);
        w.StepFrames(60);
        shot("menu");

        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(60);
        shot("village");

        p.Tap("Todas/BotaoMaleta");
        w.StepFrames(20);
        if (!p.Hud("TelaMaleta").activeInHierarchy()) throw std::runtime_error("the case did not open");
        shot("case");
        p.Tap("TelaMaleta/Fechar");
        w.StepFrames(10);

        // A villager's blows, all at once; the restart button shows some 14 s later.
        w.Find("Tolvo")->GetComponent<VidaJogador>()->DiminuirVida(1000.0f);
        for (int i = 0; i < 1200 && !p.Hud("GameOver/Reiniciar").activeInHierarchy(); ++i) w.Step();
        if (!p.Hud("GameOver/Reiniciar").activeInHierarchy()) throw std::runtime_error("no game-over screen");
        w.StepFrames(60);
        shot("gameover");
    }
    run.glErrors = window.glErrors();
    run.messages = window.glErrorMessages();
    return run;
}

struct Difference {
    double mean = 0;      // mean absolute difference of a channel, 0-255
    double farShare = 0;  // share of pixels with a channel more than 24 apart
};

Difference Compare(const TexturePixels& a, const TexturePixels& b) {
    Difference d;
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return {255, 1};
    uint64_t sum = 0, far = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int diff = std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
            sum += static_cast<uint64_t>(diff);
            worst = std::max(worst, diff);
        }
        far += worst > 24;
    }
    const double pixels = static_cast<double>(a.rgba.size() / 4);
    d.mean = static_cast<double>(sum) / (pixels * 3);
    d.farShare = static_cast<double>(far) / pixels;
    return d;
}

// The share of pixels that are not the darkest colour: a black or empty frame is no match.
double Drawn(const TexturePixels& px) {
    size_t lit = 0;
    for (size_t i = 0; i < px.rgba.size(); i += 4) lit += px.rgba[i] + px.rgba[i + 1] + px.rgba[i + 2] > 60;
    return px.rgba.empty() ? 0 : static_cast<double>(lit) / static_cast<double>(px.rgba.size() / 4);
}

TEST(EsScreens, EveryScreenOnEs3MatchesTheDesktopWithNoGlError) {
    ASSERT_TRUE(kEs30);
    const ScreenRun desktop = Play(false);
    const ScreenRun es = Play(true);
    ASSERT_NE(es.version.find("OpenGL ES 3.0"), std::string::npos) << es.version;
    ASSERT_EQ(es.screens.size(), 4u);
    ASSERT_EQ(desktop.screens.size(), 4u);
    EXPECT_TRUE(desktop.debugOutput && es.debugOutput) << "the driver gives no KHR_debug output";
    EXPECT_EQ(desktop.glErrors, 0) << (desktop.messages.empty() ? "" : desktop.messages.front());
    EXPECT_EQ(es.glErrors, 0) << (es.messages.empty() ? "" : es.messages.front());

    const char* dir = std::getenv("ALDEIA_SHOT_DIR");  // keeps the pairs, to look at
    for (size_t i = 0; i < es.screens.size(); ++i) {
        const std::string& name = es.screens[i].name;
        const Difference d = Compare(desktop.screens[i].pixels, es.screens[i].pixels);
        // A blank frame lights nothing; the dimmest screen (game over: a dark plate, words) ~2%.
        EXPECT_GT(Drawn(es.screens[i].pixels), 0.01) << name << ": next to nothing drawn";
        EXPECT_LT(d.mean, 1.0) << name;
        EXPECT_LT(d.farShare, 0.002) << name;
        std::printf("%s: mean difference %.4f, pixels far apart %.4f%%\n", name.c_str(), d.mean, d.farShare * 100);
        if (dir) {
            Screenshot::WritePng(std::string(dir) + "/gles-" + name + "-desktop.png", desktop.screens[i].pixels);
            Screenshot::WritePng(std::string(dir) + "/gles-" + name + "-es.png", es.screens[i].pixels);
        }
    }
}

}  // namespace
