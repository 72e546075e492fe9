// A game controller playing the shipped village: its events go through the SDL translation into
// the engine's input state, and the pad behaviour presses the HUD as a thumb would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "combat/TrocaArmas.h"
#include "engine/sdl/SdlInput.h"
#include "menus/MenuButton.h"
#include "platform/UI.h"
#include "player/Cam.h"
#include "player/Escada.h"
#include "player/GlobalPlayerInput.h"
#include "player/PlayerController.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"
#include "world/PickUp.h"

namespace {

constexpr int kPad = 3;  // the controller's instance id

SDL_Event PadButtonEvent(SDL_GameControllerButton b, bool down, int pad = kPad) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

SDL_Event PadAxisEvent(SDL_GameControllerAxis a, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = kPad;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = static_cast<Sint16>(value);
    return e;
}

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassWide::Neutral();
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        if (SceneObject* o = w.Find("Aldroks/Grupo")) o->SetActive(false);
        // Every notification of the hub, counted by name.
        SceneObject& ear = w.Create("Ouvinte");
        auto count = [&](Notification<bool>& n, const char* name) {
            n.Add(ear, [this, name](bool) { ++heard[name]; });
        };
        using G = GlobalPlayerInput;
        count(G::OnMiraChanged, "Mira");
        count(G::OnMiraFChanged, "MiraF");
        count(G::OnAtaqueChanged, "Ataque");
        count(G::OnAtaqueFChanged, "AtaqueF");
        count(G::OnRecargaChanged, "Recarga");
        count(G::OnCorrerChanged, "Correr");
        count(G::OnInteragirChanged, "Interagir");
        count(G::OnChuteChanged, "Chute");
        count(G::OnRotacionaChanged, "Rotaciona");
    }
    void TearDown() override { ClassWide::Neutral(); }

    // One host frame: the events into the input state, then the world's frame.
    template <class... E>
    void Frame(E... events) {
        input.BeginFrame(w->input());
        (input.Handle(events, w->input()), ...);
        w.Step();
    }
    // A press in one frame, its release in the next; what the hub heard meanwhile.
    std::map<std::string, int> Press(SDL_GameControllerButton b) {
        heard.clear();
        Frame(PadButtonEvent(b, true));
        Frame(PadButtonEvent(b, false));
        return heard;
    }
    SceneObject& Hud(const std::string& path) { return w.Find("HUD")->transform().Find(path)->gameObject(); }

    TestWorld w;
    SdlInput input;
    std::map<std::string, int> heard;
};

using Heard = std::map<std::string, int>;

TEST_F(GamepadTest, EachPadButtonIsOnePressOfItsHudButton) {
    // Idle: run and knife are on screen; interact, kick and quick turn are not, so their pad
    // buttons press nothing.
    EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_A), Heard{});
    EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_LEFTSTICK), Heard{});
    EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_B), (Heard{{"Correr", 1}}));
    EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_B), (Heard{{"Correr", 1}}));
    ASSERT_FALSE(PlayerController::correr);

    // Shown, it is pressed once.
    Hud("Todas/BotaoInteragir").SetActive(true);
    EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_A), (Heard{{"Interagir", 1}}));
    Hud("Todas/BotaoInteragir").SetActive(false);
    // Walking back (the left stick pulled) shows the quick turn; the stick's click turns.
    Frame(PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTY, 32767));
    w.StepFor(0.2f);
    ASSERT_TRUE(Hud("Todas/BotaoQuickTurn").activeSelf());
    EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_LEFTSTICK), (Heard{{"Rotaciona", 1}}));
    Frame(PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTY, 0));
    w.StepFor(0.8f);

    // A button locked (as during a jump or the pick-up dialog) is not pressed by the pad either.
    Hud("Todas/BotaoCorrer").GetComponent<Button>()->interactable = false;
    EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_B), Heard{});
    Hud("Todas/BotaoCorrer").GetComponent<Button>()->interactable = true;

    // The left trigger aims while held: one aim press going in, one run press coming out;
    // meanwhile the right trigger fires (the aim button's second press) and X reloads.
    heard.clear();
    Frame(PadAxisEvent(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000));
    EXPECT_EQ(heard, (Heard{{"Mira", 1}}));
    EXPECT_TRUE(PlayerController::mira);
    w.StepFor(0.2f);
    heard.clear();
    Frame(PadAxisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    Frame(PadAxisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 12000));  // not yet let go: no new press
    Frame(PadAxisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0));
    EXPECT_EQ(heard, (Heard{{"Mira", 1}}));
    w.StepFor(0.7f);
    EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_X), (Heard{{"Recarga", 1}}));
    w.StepFor(2.0f);
    heard.clear();
    Frame(PadAxisEvent(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0));
    EXPECT_EQ(heard, (Heard{{"Correr", 1}}));
    EXPECT_FALSE(PlayerController::mira);

    // Y is the knife.
    EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_Y), (Heard{{"MiraF", 1}}));
    EXPECT_TRUE(PlayerController::miraF);
}

TEST_F(GamepadTest, SticksWalkAndLookAndAPadUnpluggedLetsGo) {
    SceneObject& player = *w.Find("Tolvo");
    auto& stick = *w.Find("HUD/Todas/Joystick")->GetComponent<VirtualJoystick>();
    const Vector3 start = player.transform().position();
    const float yaw = Cam::_xInput;

    Frame(PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTY, -32768), PadAxisEvent(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
    EXPECT_NEAR(stick.Vertical(), 1.0f, 1e-3);  // up on the pad is forward
    w.StepFor(0.5f);
    EXPECT_GT((player.transform().position() - start).magnitude(), 0.5f);
    EXPECT_GT(Cam::_xInput, yaw + 10.0f);

    // A stick resting a little off centre does not walk.
    Frame(PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTY, -3000), PadAxisEvent(SDL_CONTROLLER_AXIS_RIGHTX, 0));
    EXPECT_EQ(stick.Vertical(), 0.0f);

    // Pushed again, then pulled out mid-walk: the stick goes back to centre at once.
    Frame(PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTY, -32768));
    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    gone.cdevice.which = kPad;
    Frame(gone);
    EXPECT_EQ(w->input().pad().count(), 0);
    EXPECT_EQ(stick.Vertical(), 0.0f);
    const Vector3 stopped = player.transform().position();
    w.StepFor(0.3f);
    EXPECT_LT((player.transform().position() - stopped).magnitude(), 0.05f);

    // Another one plugged in (its first event) works straight away.
    EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_START), Heard{});
    EXPECT_TRUE(w.Find("HUD")->GetComponent<MenuButton>()->menuOpen());
    Press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(w.Find("HUD")->GetComponent<MenuButton>()->menuOpen());
}

TEST_F(GamepadTest, ShouldersStepThroughTheWeaponsOnScreen) {
    auto& armas = *w.Find("Tolvo")->GetComponent<TrocaArmas>();
    ASSERT_TRUE(armas.arma1);
    // The village starts with the handgun and explosive grenades: the shotgun and the other
    // kinds are hidden and skipped.
    ASSERT_FALSE(Hud("Todas/Armas/BotaoEscopeta").activeSelf());
    ASSERT_TRUE(Hud("Todas/Armas/BotaoGranada1").activeInHierarchy());
    Press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    EXPECT_TRUE(armas.granada && armas.granada1);
    EXPECT_FALSE(armas.arma1);
    Press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);  // round to the first
    EXPECT_TRUE(armas.arma1);
    EXPECT_FALSE(armas.granada);
    Press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);  // and back round to the last shown
    EXPECT_TRUE(armas.granada && armas.granada1);
}

TEST_F(GamepadTest, APressOpensThePickUpDialogAndTheNextOneConfirms) {
    std::vector<PickUp*> pickups = w->FindObjectsOfType<PickUp>();
    ASSERT_FALSE(pickups.empty());
    SceneObject& item = pickups.front()->gameObject();
    w.Find("Tolvo")->transform().SetPosition(item.transform().position());
    w.StepFor(0.2f);
    ASSERT_TRUE(Hud("Todas/BotaoInteragir").activeInHierarchy());

    // The same press does not also answer the dialog it opened.
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Hud("TelaPickUp").activeInHierarchy());
    EXPECT_TRUE(item.activeInHierarchy());
    Press(SDL_CONTROLLER_BUTTON_A);  // the focus is on "Sim", the first answer
    w.Step();
    EXPECT_FALSE(Hud("TelaPickUp").activeInHierarchy());
    EXPECT_TRUE(Hud("Todas").activeSelf());
    EXPECT_EQ(w->FindObjectsOfType<PickUp>().size(), pickups.size() - 1);
}

TEST_F(GamepadTest, AHeldAtTheLadderClimbsUntilReleased) {
    SceneObject& player = *w.Find("Tolvo");
    SceneObject& zone = *w.Find("CasaA/ZonaEscada");
    player.transform().SetPosition(zone.transform().position() - Vector3(0, 1.5f, 0));
    w.StepFor(0.3f);
    ASSERT_TRUE(Hud("Todas/BotaoEscada").activeInHierarchy());
    auto& escada = *player.GetComponent<Escada>();

    const float start = player.transform().position().y;
    Frame(PadButtonEvent(SDL_CONTROLLER_BUTTON_A, true));
    EXPECT_TRUE(escada.button);
    w.StepFor(0.3f);
    EXPECT_GT(player.transform().position().y, start + 0.1f);
    Frame(PadButtonEvent(SDL_CONTROLLER_BUTTON_A, false));
    EXPECT_FALSE(escada.button);
}

TEST(GamepadState, TwoPadsMergeAndTriggersNeedAClearPull) {
    GamepadState pad;
    pad.SetButton(1, PadButton::A, true);
    pad.SetButton(2, PadButton::A, true);  // held already: no second press
    EXPECT_TRUE(pad.GetDown(PadButton::A));
    pad.EndFrame();
    pad.SetButton(1, PadButton::A, false);
    EXPECT_TRUE(pad.Get(PadButton::A));
    EXPECT_FALSE(pad.GetUp(PadButton::A));
    pad.Disconnect(2);
    EXPECT_TRUE(pad.GetUp(PadButton::A));
    EXPECT_EQ(pad.count(), 1);

    pad.SetAxis(1, PadAxis::LeftX, -0.4f);
    pad.SetAxis(3, PadAxis::LeftX, 0.9f);
    EXPECT_FLOAT_EQ(pad.Axis(PadAxis::LeftX), 0.9f);  // the pad pushing furthest
    pad.SetAxis(1, PadAxis::LeftX, 7.0f);
    EXPECT_FLOAT_EQ(pad.Axis(PadAxis::LeftX), 1.0f);

    struct Step {
        float value;
        bool held;
    } pulls[] = {{0.45f, false}, {0.6f, true}, {0.35f, true}, {0.2f, false}, {0.5f, true}};
    for (const Step& s : pulls) {
        pad.SetAxis(1, PadAxis::RightTrigger, s.value);
        EXPECT_EQ(pad.Get(PadButton::RightTrigger), s.held) << s.value;
    }
}

}  // namespace
