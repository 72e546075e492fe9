/*
 * Checks how the controller answers trigger volumes and hub presses: window and ledge jumps, the
 * kick, pick-up previews and the weapon part of the HUD. Trigger enters and exits are called on
 * the controller directly and presses go through the hub, so a check placed before the next step
 * sees what the call itself did. The jump tests hang on the interagir flag: a press flips it, and
 * a jump starts on the press that raises it. The HUD tests write the ammunition stores and the
 * weapon selection, step one frame, then read the result.
 */
#include <gtest/gtest.h>

#include "PlayerRig.h"

namespace {

class InteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first frame subscribes the controller to the hub, so it has to pass before a test
        // presses anything.
        w.Step();
        // Two buttons make up the whole managed list here, so Locked and Unlocked can judge it
        // completely, and the interact button stays out of it.
        rig.pc->buttonsToManage = {Ref<Button>(*rig.pc->runButton), Ref<Button>(*rig.pc->quickTurnButton)};
    }

    // A trigger volume of this tag, as the engine hands it to the controller.
    Collider& Volume(const char* tag) {
        // Sits 20 units ahead of the body at the origin, so the volume takes part through the
        // direct enter and exit calls and not by contact.
        SceneObject& o = w.Create(std::string("Volume ") + tag, {0, 0, 20}, tag);
        auto& box = w.Add<BoxCollider>(o);
        box.isTrigger = true;
        return box;
    }

    [[nodiscard]] bool Locked() const {
        // Not the opposite of Unlocked: with one button locked and the other free both return
        // false, so a half-done lock fails either check.
        return !rig.pc->runButton->interactable && !rig.pc->quickTurnButton->interactable;
    }
    [[nodiscard]] bool Unlocked() const {
        return rig.pc->runButton->interactable && rig.pc->quickTurnButton->interactable;
    }

    TestWorld w;
    PlayerRig rig{w};
};

// The flag goes true, false, true over the three presses. The first raises it with nothing in
// reach, so no jump starts and the buttons stay free; the second has a window in reach but lowers
// it; the third raises it again and jumps.
TEST_F(InteractionTest, PressOutsideAnyTriggerOnlyArmsTheNextPressToClear) {
    rig.hub->M_Interagir();
    EXPECT_TRUE(PlayerController::interagir);
    EXPECT_FALSE(rig.anim->GetBool("Pular"));
    EXPECT_TRUE(Unlocked());

    // Now inside a window: this press only clears.
    rig.pc->OnTriggerEnter(Volume("Janelas e Cercas"));
    rig.hub->M_Interagir();
    EXPECT_FALSE(PlayerController::interagir);
    EXPECT_FALSE(rig.anim->GetBool("Pular"));
    EXPECT_TRUE(Unlocked());

    // The press after that jumps.
    rig.hub->M_Interagir();
    EXPECT_TRUE(rig.anim->GetBool("Pular"));
    EXPECT_TRUE(Locked());
}

// Each tag drives a flag of its own: window colidindo, ledge colidindo2, iron door portaFerro. The
// three volumes overlap here to show that entering or leaving one does not touch the flags of the
// others.
TEST_F(InteractionTest, WindowAndLedgeTriggersShowTheInteractButton) {
    Collider& janela = Volume("Janelas e Cercas");
    Collider& beirada = Volume("Jumping Down");
    Collider& porta = Volume("PortaFerro");
    PlayerController& pc = *rig.pc;
    // Hidden first, so that finding it shown proves the ledge trigger brought it up.
    pc.interagirButton->gameObject().SetActive(false);
    pc.OnTriggerEnter(beirada);
    EXPECT_TRUE(pc.colidindo2);
    EXPECT_TRUE(rig.Shown(pc.interagirButton));
    pc.OnTriggerEnter(janela);
    pc.OnTriggerEnter(porta);
    EXPECT_TRUE(pc.colidindo);
    EXPECT_TRUE(pc.portaFerro);

    // In both a window and a ledge the window jump wins.
    rig.hub->M_Interagir();
    EXPECT_TRUE(rig.anim->GetBool("Pular"));
    EXPECT_FALSE(rig.anim->GetBool("PularB"));

    pc.OnTriggerExit(janela);
    EXPECT_FALSE(pc.colidindo);
    // The button does not count triggers: leaving the window hides it although the ledge is still
    // in reach, as colidindo2 below confirms.
    EXPECT_FALSE(rig.Shown(pc.interagirButton));
    pc.OnTriggerExit(porta);
    EXPECT_FALSE(pc.portaFerro);
    EXPECT_TRUE(pc.colidindo2);
}

TEST_F(InteractionTest, LedgeJumpRaisesPularB) {
    rig.pc->OnTriggerEnter(Volume("Jumping Down"));
    rig.hub->M_Interagir();
    EXPECT_TRUE(rig.anim->GetBool("PularB"));
    EXPECT_FALSE(rig.anim->GetBool("Pular"));
}

// Follows one window jump through its two clocks: the shrink and the movement last 0.5 s, the
// button lock and the Pular flag 0.7 s. The steps add up to 0.45, 0.55 and 0.75 s, one check
// before, between and after the two ends.
TEST_F(InteractionTest, WindowJumpShrinksMovesAndRestores) {
    rig.pc->OnTriggerEnter(Volume("Janelas e Cercas"));
    rig.body->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
    // The pivot turns with the body because the character's facing follows the pivot's yaw; a
    // pivot left at 0 could pull it off +x.
    rig.pivot->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    w.Step();
    const Vector3 start = rig.body->transform().position();
    ASSERT_FLOAT_EQ(rig.mover->height, 2.0f);

    rig.hub->M_Interagir();
    // Shrunk at once, its bottom where the full capsule's was.
    EXPECT_FLOAT_EQ(rig.mover->height, 0.2f);
    // The full capsule spans 0 to 2 around a centre of 1. A height of 0.2 with its bottom still at
    // 0 needs a centre of 0.1, which is 1 less half of the lost 1.8.
    EXPECT_FLOAT_EQ(rig.mover->center.y, 1.0f - 0.9f);
    EXPECT_NEAR(rig.body->transform().position().x - start.x, 2.5f / 60.0f, 1e-4f) << "the first move comes at once";

    // speed 5: 2.5 / 5 = 0.5 s at 2.5 units per second.
    w.StepFor(0.45f);
    EXPECT_FLOAT_EQ(rig.mover->height, 0.2f);
    w.StepFor(0.1f);
    EXPECT_FLOAT_EQ(rig.mover->height, 2.0f);
    EXPECT_FLOAT_EQ(rig.mover->center.y, 1.0f);
    const Vector3 d = rig.body->transform().position() - start;
    // 0.5 s at 2.5 units per second gives 1.25. The tolerance is a little over one frame's move of
    // 0.042, so an end one frame early or late still passes.
    EXPECT_NEAR(d.x, 1.25f, 0.05f);
    EXPECT_NEAR(d.z, 0.0f, 1e-3f);

    // Buttons stay locked until 0.7 s after the end of the press frame.
    EXPECT_TRUE(Locked());
    EXPECT_TRUE(rig.anim->GetBool("Pular"));
    w.StepFor(0.2f);
    EXPECT_FALSE(rig.anim->GetBool("Pular"));
    EXPECT_TRUE(Unlocked());
    EXPECT_FALSE(PlayerController::interagir);
}

// With the managed list empty nothing blocks the interact button, so the flag can be cleared and
// raised again while the first jump runs. If the third press took the current 0.2 for the full
// height, the capsule would stay small afterwards, so the final height and centre are what matter.
TEST_F(InteractionTest, PressesDuringAJumpNeverShrinkTwice) {
    rig.pc->OnTriggerEnter(Volume("Janelas e Cercas"));
    rig.pc->buttonsToManage.clear();  // the interact button stays usable mid-jump
    rig.hub->M_Interagir();
    w.Step();
    rig.hub->M_Interagir();  // clears
    w.Step();
    rig.hub->M_Interagir();  // would start a second shrink
    EXPECT_TRUE(rig.anim->GetBool("Pular"));
    EXPECT_FLOAT_EQ(rig.mover->height, 0.2f);
    // Well past both the 0.5 s shrink and the 0.7 s lock, whichever press they are counted from.
    w.StepFor(2.0f);
    EXPECT_FLOAT_EQ(rig.mover->height, 2.0f);
    EXPECT_FLOAT_EQ(rig.mover->center.y, 1.0f);

    // Once it is over, the next jump works as the first did.
    ASSERT_FALSE(PlayerController::interagir);
    // This press jumps because the flag is down; from a raised flag it would merely clear it.
    rig.hub->M_Interagir();
    ASSERT_TRUE(rig.anim->GetBool("Pular"));
    EXPECT_FLOAT_EQ(rig.mover->height, 0.2f);
    w.StepFor(1.0f);
    EXPECT_FLOAT_EQ(rig.mover->height, 2.0f);
}

// Brackets the end of the kick: one frame plus 0.08 s, about 0.097 s, still has it raised, and
// 0.05 s more, about 0.147 s, does not.
TEST_F(InteractionTest, KickRaisesChuteForAMoment) {
    rig.hub->M_Mira();  // kicks work in every state
    // The kick lives in the animator alone: the class-wide flag keeps whatever it holds.
    for (bool flag : {false, true}) {
        PlayerController::chute = flag;
        rig.hub->M_Chute();
        EXPECT_TRUE(rig.anim->GetBool("Chute"));
        w.Step();
        EXPECT_EQ(PlayerController::chute, flag);
        w.StepFor(0.08f);
        EXPECT_TRUE(rig.anim->GetBool("Chute"));
        w.StepFor(0.05f);
        EXPECT_FALSE(rig.anim->GetBool("Chute"));
        EXPECT_EQ(PlayerController::chute, flag);
    }
    // The last pass left this static true, and it outlives the world.
    PlayerController::chute = false;
}

TEST_F(InteractionTest, PickUpPreviewsShowWhatIsInReach) {
    PlayerController& pc = *rig.pc;
    // DesativaItens works on this list, so the seven previews go in before the call. Starting
    // hidden, a preview found shown must come from its trigger.
    pc.objectsToManage = {pc.itenBalaPistola2, pc.itenBalaDoze2, pc.itenDoze2,   pc.itenErva2,
                          pc.ItenGranada1,     pc.ItenGranada2,  pc.ItenGranada3};
    pc.DesativaItens();
    struct Case {
        const char* tag;
        Ref<SceneObject> preview;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"BalaPistola", pc.itenBalaPistola2, "Pegar munição de Pistola?"},
        {"BalaDoze", pc.itenBalaDoze2, "Pegar munição de Espingarda?"},
        {"ItenDoze", pc.itenDoze2, "Pegar Espingarda?"},
        {"ItenErva", pc.itenErva2, "Pegar Erva Verde?"},
        {"ItenGranada1", pc.ItenGranada1, "Pegar Granada Explosiva?"},
        {"ItenGranada2", pc.ItenGranada2, "Pegar Granada Incendiaria?"},
        {"ItenGranada3", pc.ItenGranada3, "Pegar Granada Flash?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Collider& v = Volume(c.tag);
        pc.OnTriggerEnter(v);
        EXPECT_EQ(pc.descicaoIten->text, c.text);
        EXPECT_TRUE(rig.Shown(c.preview));
        pc.OnTriggerExit(v);
        EXPECT_FALSE(rig.Shown(c.preview));
        EXPECT_EQ(pc.descicaoIten->text, c.text) << "leaving keeps the text";
    }

    // Two pick-ups in reach: both previews, the last one's description; leaving one hides only it.
    Collider& municao = Volume("BalaPistola");
    Collider& erva = Volume("ItenErva");
    pc.OnTriggerEnter(municao);
    pc.OnTriggerEnter(erva);
    EXPECT_TRUE(rig.Shown(pc.itenBalaPistola2));
    EXPECT_TRUE(rig.Shown(pc.itenErva2));
    EXPECT_EQ(pc.descicaoIten->text, "Pegar Erva Verde?");
    pc.OnTriggerExit(municao);
    EXPECT_FALSE(rig.Shown(pc.itenBalaPistola2));
    EXPECT_TRUE(rig.Shown(pc.itenErva2));
    // The text belongs to the last enter, so leaving the ammunition does not change it.
    EXPECT_EQ(pc.descicaoIten->text, "Pegar Erva Verde?");

    // A confirmed pick-up hides every preview at once.
    pc.DesativaItens();
    // The herb's volume has not been left, so the hiding comes from the call and not from an exit.
    EXPECT_FALSE(rig.Shown(pc.itenErva2));

    // Other tags change nothing.
    pc.OnTriggerEnter(Volume("Quebraveis"));
    EXPECT_EQ(pc.descicaoIten->text, "Pegar Erva Verde?");
}

// ------------------------------------------------------------------ weapon HUD

TEST_F(InteractionTest, EmptyGrenadeKindDropsTheAimEveryFrame) {
    PlayerController& pc = *rig.pc;
    rig.armas->arma1 = false;
    // The general grenade flag and the flag of one kind are both needed to select that kind. Kind
    // 1 keeps three in stock, to show that another kind's supply does not save the aim.
    rig.armas->granada = rig.armas->granada2 = true;
    rig.gn1->granadas = 3;
    rig.gn2->granadas = 0;
    rig.hub->M_Mira();
    ASSERT_TRUE(PlayerController::mira);
    w.Step();
    EXPECT_FALSE(PlayerController::mira);
    EXPECT_FALSE(pc.ativaMirando);
    EXPECT_FALSE(rig.anim->GetBool("Mira"));
    EXPECT_TRUE(rig.Shown(pc.joystickUI));
    EXPECT_FALSE(rig.Shown(pc.fire2UI));
    EXPECT_FALSE(pc.miraButton->interactable);
    EXPECT_TRUE(rig.Shown(pc.backEmptyUI));
    EXPECT_FALSE(rig.Shown(pc.balasNoPenteUI));
    for (auto* o : {&pc.objGranada1, &pc.objGranada2, &pc.objGranada3, &pc.objHandGranada1, &pc.objHandGranada2,
                    &pc.objHandGranada3})
        EXPECT_FALSE(rig.Shown(*o));

    // Raised again from outside, it drops again on the next frame.
    PlayerController::mira = true;
    w.Step();
    EXPECT_FALSE(PlayerController::mira);

    // With one grenade: aimable, in the hand, none carried; with two, carried too.
    rig.gn2->granadas = 1;
    w.Step();
    EXPECT_TRUE(pc.miraButton->interactable);
    EXPECT_FALSE(rig.Shown(pc.backEmptyUI));
    EXPECT_TRUE(rig.Shown(pc.balasNoPenteUI));
    EXPECT_TRUE(rig.Shown(pc.objHandGranada2));
    // The count includes the one in the hand: 1 fills the hand alone, 2 shows a carried one as
    // well.
    EXPECT_FALSE(rig.Shown(pc.objGranada2));
    rig.gn2->granadas = 2;
    w.Step();
    EXPECT_TRUE(rig.Shown(pc.objGranada2));
    // Kind 1 still has three, yet its models stay away because kind 2 is selected.
    EXPECT_FALSE(rig.Shown(pc.objGranada1));
    EXPECT_FALSE(rig.Shown(pc.objHandGranada1));
}

TEST_F(InteractionTest, FirearmCounterAndMarkers) {
    PlayerController& pc = *rig.pc;
    struct Case {
        const char* what;
        bool shotgun;
        int pente, reserva;
        bool empty;
    };
    // The empty sign needs both counts at zero: 0 in the magazine with 20 in reserve still shows
    // the counter.
    for (const Case& c : {Case{"loaded", false, 5, 0, false}, Case{"empty magazine, reserve left", false, 0, 20, false},
                          Case{"nothing left", false, 0, 0, true}, Case{"shotgun empty", true, 0, 0, true},
                          Case{"shotgun loaded", true, 2, 0, false}}) {
        SCOPED_TRACE(c.what);
        rig.armas->arma1 = !c.shotgun;
        rig.armas->arma2 = c.shotgun;
        SistemaMunicao& s = c.shotgun ? *rig.shotgun : *rig.handgun;
        s.balasNoPente = c.pente;
        s.balasReserva = c.reserva;
        // Cleared in each pass so the step has to set it again. An empty firearm can still be
        // aimed, unlike an empty grenade kind.
        pc.miraButton->interactable = false;
        w.Step();
        EXPECT_EQ(rig.Shown(pc.backEmptyUI), c.empty);
        EXPECT_EQ(rig.Shown(pc.balasNoPenteUI), !c.empty);
        EXPECT_TRUE(pc.miraButton->interactable);
    }

    // Markers whatever is selected: a firearm with a reserve, a grenade kind with one left.
    rig.armas->arma1 = rig.armas->arma2 = false;
    rig.handgun->balasReserva = 1;
    // The last row left 2 in the shotgun's magazine, so its hidden marker shows that the reserve
    // alone decides.
    rig.shotgun->balasReserva = 0;
    rig.gn1->granadas = 0;
    rig.gn2->granadas = 1;
    rig.gn3->granadas = 4;
    w.Step();
    EXPECT_TRUE(rig.Shown(pc.uiMHandgun));
    EXPECT_FALSE(rig.Shown(pc.uiMshotgun));
    EXPECT_FALSE(rig.Shown(pc.uiMGranada1));
    EXPECT_FALSE(rig.Shown(pc.granada1Button));
    EXPECT_TRUE(rig.Shown(pc.uiMGranada2));
    EXPECT_TRUE(rig.Shown(pc.granada2Button));
    EXPECT_TRUE(rig.Shown(pc.uiMGranada3));
    EXPECT_TRUE(rig.Shown(pc.granada3Button));
}

TEST_F(InteractionTest, ReloadLocksTheManagedButtons) {
    rig.pc->InteractableButtonFalse();
    EXPECT_TRUE(Locked());
    rig.pc->InteractableButtonTrue();
    EXPECT_TRUE(Unlocked());
}

}  // namespace
