// The village's pick-up dialog as a player's thumbs meet it: the stick let go when it opens, the
// previews of what was taken gone from the next dialog, the sounds of taking, and the world back
// on its feet after a yes.
#include <gtest/gtest.h>

#include <string>

#include "combat/SistemaMunicao.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/UI.h"
#include "player/Cam.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"
#include "support/VillageTest.h"

namespace {

class DialogPlayTest : public VillageTest {
protected:
    void StandAt(const char* item) {
        const Vector3 at = w.Find(item)->transform().position();
        player->transform().SetPosition({at.x, 0.05f, at.z});
        w.StepFor(0.3f);
    }
    // The item previews the dialog shows (over its backdrop).
    std::string Previews() {
        std::string out;
        for (Transform* t : Hud("TelaPickUp/Previas").transform().children())
            if (t->gameObject().activeInHierarchy() && t->gameObject().name() != "Fundo")
                out += t->gameObject().name() + " ";
        return out;
    }
    // Whether `clip` sounds on the items' source over the next `frames`.
    bool Sounds(const char* clip, int frames = 10) {
        auto& som = *w.Find("Sistemas/SomItens")->GetComponent<AudioSource>();
        for (int f = 0; f < frames; ++f) {
            for (const auto& v : som.voices())
                if (v.clip.name() == clip) return true;
            w.Step();
        }
        return false;
    }
};

// The left thumb holds the stick over to turn the view; the right opens the dialog. The stick lets
// go of the thumb, so once the dialog is declined the view stands still although the thumb never
// left the stick, until it presses the stick anew.
TEST_F(DialogPlayTest, OpeningTheDialogLetsGoOfTheStick) {
    StandAt("Erva1");
    SceneObject& stick = Hud("Todas/Joystick");
    const Rect r = ScreenRectOf(stick);
    const Vector2 centre = r.center(), over = centre + Vector2{r.width * 0.45f, 0};
    w.Touch(0, TouchPhase::Began, centre);
    w.Step();
    w.Touch(0, TouchPhase::Moved, over, over - centre);
    w.StepFrames(10);
    ASSERT_GT(PlayerController::horizontalMove, 0.8f);
    const float turning = Cam::_xInput;
    w.StepFrames(10);
    ASSERT_NE(Cam::_xInput, turning) << "the held stick does not turn the view";

    Tap("Todas/BotaoInteragir");
    ASSERT_TRUE(Hud("TelaPickUp").activeInHierarchy());
    EXPECT_EQ(stick.GetComponent<VirtualJoystick>()->Direction(), Vector2(0, 0));
    Tap("TelaPickUp/Nao");
    // The thumb still there and wiggling a little.
    for (int f = 0; f < 10; ++f) {
        w.Touch(0, TouchPhase::Moved, over + Vector2{0, f % 2 ? 2.0f : -2.0f}, Vector2{0, f % 2 ? 4.0f : -4.0f});
        w.Step();
    }
    const float still = Cam::_xInput;
    w.StepFrames(20);
    EXPECT_EQ(PlayerController::horizontalMove, 0.0f);
    EXPECT_FLOAT_EQ(Cam::_xInput, still) << "the view turns on from a stick the dialog let go";
    // Lifted and pressed again, the stick answers.
    w.Touch(0, TouchPhase::Ended, over);
    w.Step();
    w.Touch(1, TouchPhase::Began, centre);
    w.Step();
    w.Touch(1, TouchPhase::Moved, over, over - centre);
    w.StepFrames(5);
    EXPECT_GT(PlayerController::horizontalMove, 0.8f);
}

// A herb taken sounds, goes, and is counted; its preview is not in the dialog of the box taken
// next, which sounds its own sound and fills the handgun's reserve; and after each yes the
// player's figure is back and he is free to move.
TEST_F(DialogPlayTest, TakingClearsThePreviewsAndSoundsAndTheWorldGoesOn) {
    auto& vida = *player->GetComponent<VidaJogador>();
    auto& pistola = *w.Find("Sistemas/MunicaoPistola")->GetComponent<SistemaMunicao>();
    auto figureShown = [&] {
        for (Renderer* r : player->GetComponentsInChildren<Renderer>())
            if (r->enabled() && r->gameObject().activeInHierarchy()) return true;
        return false;
    };
    const int herbs = vida.ervaVerde;

    StandAt("Erva1");
    Tap("Todas/BotaoInteragir");
    EXPECT_EQ(Previews(), "itenErva2 ");
    Tap("TelaPickUp/Sim");
    EXPECT_TRUE(Sounds("menu_clique")) << "the herb was taken in silence";
    EXPECT_EQ(w.Find("Erva1"), nullptr);
    EXPECT_EQ(vida.ervaVerde, herbs + 1);
    EXPECT_FALSE(Hud("TelaPickUp").activeInHierarchy());
    EXPECT_TRUE(Hud("Todas").activeInHierarchy());
    EXPECT_TRUE(figureShown()) << "the player's figure stays hidden after a yes";
    EXPECT_FALSE(PlayerController::paraMovimento) << "the player stays frozen after a yes";

    const int reserve = pistola.balasReserva;
    StandAt("CaixaPistola1");
    Tap("Todas/BotaoInteragir");
    EXPECT_EQ(Previews(), "itenBalaPistola2 ") << "the taken herb still shows in the next dialog";
    Tap("TelaPickUp/Sim");
    EXPECT_TRUE(Sounds("recarga_pistola")) << "the box was taken in silence";
    EXPECT_EQ(pistola.balasReserva, reserve + 10);
    EXPECT_EQ(w.Find("CaixaPistola1"), nullptr);
    EXPECT_FALSE(PlayerController::paraMovimento);
}

// A crate in the street struck with the knife from the HUD: it breaks on the first blow with the
// sound of breaking wood, its broken model in place of the whole one, and nothing reaches it later.
TEST_F(DialogPlayTest, StruckCrateBreaksWithItsSound) {
    SceneObject& crate = *w.Find("Caixote2");
    auto& som = *crate.GetComponent<AudioSource>();
    const Vector3 at = crate.transform().position();
    player->transform().SetPosition({at.x, 0.05f, at.z - 0.45f - 0.35f - 0.3f});
    player->transform().SetRotation(Quaternion::Euler(0, 0, 0));
    Cam::_xInput = 0.0f;  // the camera looks the same way, as a drag would turn it
    w.StepFor(0.3f);
    Tap("Todas/BotaoFaca");
    w.StepFor(0.3f);
    Tap("Todas/BotaoFacaAtaque");
    bool sounded = false;
    for (int f = 0; f < 60 && !sounded; ++f) {
        for (const auto& v : som.voices()) sounded = sounded || v.clip.name() == "madeira_quebra";
        w.Step();
    }
    EXPECT_TRUE(sounded) << "the crate broke in silence, or not at all";
    EXPECT_EQ(crate.transform().Find("Inteiro"), nullptr);
    EXPECT_TRUE(crate.transform().Find("Quebrado")->gameObject().activeSelf());
    EXPECT_FALSE(crate.GetComponent<Collider>()->enabled());
}

}  // namespace
