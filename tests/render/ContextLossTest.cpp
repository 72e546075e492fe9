// A GL context lost mid-scene, as a phone loses it in the background, is replaced and the
// renderer draws the same frame in the new one: shaders, meshes, textures, the font atlas and
// the framebuffers are made again, and no name of the dead context is used (a debug context
// reports no error).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GpuResources.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/sdl/SdlWindow.h"
#include "support/TestWorld.h"

namespace {

// Pinned at ES 3.0 as on a phone (Mesa reads it once per process, before any context).
const bool kEs30 = setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0) == 0;

constexpr int kW = 640, kH = 360;

// How the context goes away.
enum class Loss {
    Dropped,        // we destroy it and make a new one (the desktop's --drop-context-at)
    ReplacedBySdl,  // SDL made a new one on return and the old is gone (Android)
};

struct DropRun {
    bool kindHeld = false;  // the context was of the kind asked for
    bool debugOutput = false;
    TexturePixels before, after;
    int errors = 0;
    std::vector<std::string> messages;
};

DropRun DropMidScene(bool es, Loss loss) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.hidden = true;
    o.es = es;
    o.debug = true;
    o.width = kW;
    o.height = kH;
    SdlWindow window(o);
    DropRun run;
    run.kindHeld = window.es() == es;
    run.debugOutput = window.debugOutput();
    if (!run.kindHeld) return run;
    {
        TestWorld w;
        w->input().SetScreenSize(kW, kH);
        auto* render = static_cast<RenderSystem*>(&w->AddSystem(std::make_unique<RenderSystem>(w.world()), 900));
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(30);
        render->DrawFrame();
        run.before = Screenshot::Capture(kW, kH);

        if (loss == Loss::Dropped) {
            GpuContext::Lost();
            window.RecreateContext();
        } else {
            SDL_GLContext old = SDL_GL_GetCurrentContext();
            SDL_GLContext fresh = SDL_GL_CreateContext(window.handle());  // current from now on
            SDL_GL_DeleteContext(old);
            if (fresh && window.RestoreContext()) GpuContext::Lost();
        }
        // The same game state, drawn again.
        render->DrawFrame();
        run.after = Screenshot::Capture(kW, kH);
        w.StepFrames(5);  // and the game goes on drawing
    }
    run.errors = window.glErrors();
    run.messages = window.glErrorMessages();
    return run;
}

// Mean absolute difference of a channel (0-255), and whether the frame shows anything.
double MeanDifference(const TexturePixels& a, const TexturePixels& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 255;
    uint64_t sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) sum += static_cast<uint64_t>(std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return static_cast<double>(sum) / static_cast<double>(a.rgba.size() / 4 * 3);
}
double Drawn(const TexturePixels& px) {
    size_t lit = 0;
    for (size_t i = 0; i < px.rgba.size(); i += 4) lit += px.rgba[i] + px.rgba[i + 1] + px.rgba[i + 2] > 60;
    return px.rgba.empty() ? 0 : static_cast<double>(lit) / static_cast<double>(px.rgba.size() / 4);
}

TEST(ContextLoss, TheVillageLooksTheSameInANewContextWithNoGlError) {
    ASSERT_TRUE(kEs30);
    struct Case {
        const char* name;
        bool es;
        Loss loss;
    };
    for (const Case& c :
         {Case{"desktop, dropped", false, Loss::Dropped}, Case{"desktop, replaced by SDL", false, Loss::ReplacedBySdl},
          Case{"ES 3.0, dropped", true, Loss::Dropped}}) {
        SCOPED_TRACE(c.name);
        const DropRun r = DropMidScene(c.es, c.loss);
        if (!r.kindHeld) {
            ADD_FAILURE() << "no such context here";
            continue;
        }
        EXPECT_TRUE(r.debugOutput) << "the driver gives no KHR_debug output";
        EXPECT_EQ(r.errors, 0) << (r.messages.empty() ? "" : r.messages.front());
        EXPECT_GT(Drawn(r.before), 0.05) << "the village drew next to nothing";
        EXPECT_LT(MeanDifference(r.before, r.after), 0.05);
        if (const char* dir = std::getenv("ALDEIA_SHOT_DIR")) {
            Screenshot::WritePng(std::string(dir) + "/context-" + c.name + "-before.png", r.before);
            Screenshot::WritePng(std::string(dir) + "/context-" + c.name + "-after.png", r.after);
        }
    }
}

// Back from the background with the context still good: nothing is remade.
TEST(ContextLoss, AContextThatSurvivedTheBackgroundIsKept) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.hidden = true;
    SdlWindow window(o);
    TestWorld w;
    w->input().SetScreenSize(kW, kH);
    auto* render = static_cast<RenderSystem*>(&w->AddSystem(std::make_unique<RenderSystem>(w.world()), 900));
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    const SceneRenderer* first = render->scene();
    EXPECT_FALSE(window.RestoreContext());
    w.StepFrames(2);
    EXPECT_EQ(render->scene(), first);
}

}  // namespace
