/*
 * Covers a scripted press from text to effect. ParsePress turns text such as "Canvas/Pausa@120" or
 * "key:P@60" into a ScriptedPress with a frame and either a button path or a key. ApplyPresses
 * then gets the whole list with a frame number and acts on the entries for that frame, returning
 * false when a button can't be found.
 */
#include <gtest/gtest.h>

#include "engine/sdl/SdlHost.h"
#include "platform/UI.h"
#include "support/TestWorld.h"

TEST(ScriptedPress, ParsesButtonsAndKeysAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        int frame;
        const char* button;
        Key key;
    } cases[] = {
        {"Canvas/Pausa@120", true, 120, "Canvas/Pausa", Key::None},
        {"HUD/Botao @ 2@7", true, 7, "HUD/Botao @ 2", Key::None},
        {"key:P@60", true, 60, "", Key::P},
        {"key:Escape@0", true, 0, "", Key::Escape},
        {"key:Space@3", true, 3, "", Key::Space},
        {"Canvas/Pausa", false, 0, "", Key::None},
        {"@5", false, 0, "", Key::None},
        {"Canvas@", false, 0, "", Key::None},
        {"Canvas@-1", false, 0, "", Key::None},
        {"Canvas@12x", false, 0, "", Key::None},
        {"key:NoSuchKey@1", false, 0, "", Key::None},
    };
    // The frame is what follows the last @: "HUD/Botao @ 2@7" gives the button "HUD/Botao @ 2" and
    // frame 7. Frame 0 is valid.
    for (const Case& c : cases) {
        ScriptedPress p;
        ASSERT_EQ(SdlHost::ParsePress(c.text, p), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(p.frame, c.frame) << c.text;
        EXPECT_EQ(p.button, c.button) << c.text;
        EXPECT_EQ(p.key, c.key) << c.text;
    }
}

TEST(ScriptedPress, ClicksTheButtonAndHoldsAKeyForOneFrame) {
    TestWorld w;
    w.AddObjects(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Pausa", "components": [{"type": "Button"}]}]}]})");
    w.Step();
    int clicks = 0;
    w.Find("Canvas/Pausa")->GetComponent<Button>()->onClick.AddListener(nullptr, [&] { ++clicks; });
    std::vector<ScriptedPress> presses(2);
    ASSERT_TRUE(SdlHost::ParsePress("Canvas/Pausa@2", presses[0]));
    ASSERT_TRUE(SdlHost::ParsePress("key:P@1", presses[1]));
    InputState& in = w.world().input();
    // Frame 1 matches only the key entry, although the click stands first in the list.
    EXPECT_TRUE(SdlHost::ApplyPresses(w.world(), presses, 1));
    EXPECT_TRUE(in.GetKeyDown(Key::P));
    EXPECT_EQ(clicks, 0);
    w.Step();
    EXPECT_TRUE(SdlHost::ApplyPresses(w.world(), presses, 2));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(in.GetKeyUp(Key::P));

    // The path parses well; the absent object shows up when the press is applied.
    std::vector<ScriptedPress> missing(1);
    ASSERT_TRUE(SdlHost::ParsePress("Canvas/Nada@0", missing[0]));
    EXPECT_FALSE(SdlHost::ApplyPresses(w.world(), missing, 0));
}
