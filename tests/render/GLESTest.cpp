// The phone's API: every shader compiles under OpenGL ES 3.0 and a frame comes out.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/sdl/SdlWindow.h"
#include "support/TestWorld.h"

TEST(GLES, TheDemoSceneRendersOnAnEs3Context) {
    // The last argument of zero keeps a driver already named in the environment. This comes before
    // the window so that the choice is in place when it opens.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.hidden = true;
    o.es = true;
    o.width = 320;
    o.height = 180;
    SdlWindow window(o);
    ASSERT_TRUE(window.es());
    ASSERT_NE(window.glVersion().find("OpenGL ES"), std::string::npos) << window.glVersion();
    {
        // The world and its renderer end with this block, while the window and its context,
        // declared outside, still exist.
        TestWorld w;
        w.world().input().SetScreenSize(320, 180);
        auto& render = static_cast<RenderSystem&>(w.world().AddSystem(std::make_unique<RenderSystem>(w.world()), 900));
        w.LoadScene("content/scenes/RenderTest.scene.json");
        w.StepFrames(3);
        EXPECT_GT(render.stats().drawCalls, 3);
        TexturePixels px = Screenshot::Capture(320, 180);
        int bright = 0;
        // A pixel counts when its three channels sum to over 200 of 765; 2000 such pixels are
        // about 3.5% of the 57,600.
        for (size_t i = 0; i < px.rgba.size(); i += 4) bright += px.rgba[i] + px.rgba[i + 1] + px.rgba[i + 2] > 200;
        EXPECT_GT(bright, 2000);
    }
}
