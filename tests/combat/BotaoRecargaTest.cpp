/*
 * Tests the reload button of the HUD against a small scene built from JSON. A click is expected to
 * refill the selected store at once, play its sound, set the animator trigger and lock four
 * buttons, while the unlocking comes later as the test steps the world. SetUp builds the scene and
 * runs one frame, then the tests write the weapon flags and counts directly and call Click
 * themselves. Class-wide values are reset on both sides of a test because they outlive its world.
 */
#include <gtest/gtest.h>

#include "CombatTestSupport.h"
#include "combat/BotaoRecarga.h"
#include "combat/SistemaMunicao.h"
#include "combat/TrocaArmas.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/UI.h"

namespace {

class BotaoRecargaTest : public ::testing::Test {
protected:
    // TrocaArmas is disabled so that the weapon flags stay as the tests write them. The shotgun
    // store holds 6 per magazine and the handgun keeps its default of 10, so the counts after a
    // reload tell which store was used.
    void SetUp() override {
        ResetClassWide();
        DefineClip(w, "recarga1", 2.0f);  // longer than the lock: the end of the lock cuts it
        DefineClip(w, "recarga2", 2.0f);
        w.AddObjects(R"({"objects": [
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Recarga", "components": [{"type": "Button"}]},
            {"name": "Fire", "components": [{"type": "Button"}]},
            {"name": "Mira", "components": [{"type": "Button"}]},
            {"name": "Interagir", "components": [{"type": "Button"}]}]},
          {"name": "Pistola", "components": [{"type": "SistemaMunicao"}]},
          {"name": "Doze", "components": [{"type": "SistemaMunicao", "balasPorPente": 6}]},
          {"name": "Armas", "components": [{"type": "TrocaArmas", "enabled": false}]},
          {"name": "Player", "components": [{"type": "Animator"}, {"type": "AudioSource", "playOnAwake": false}]},
          {"name": "HUD", "components": [{"type": "BotaoRecarga",
            "recargaButton": {"ref": "Canvas/Recarga"}, "fireButton": {"ref": "Canvas/Fire"},
            "miraButton": {"ref": "Canvas/Mira"}, "interagirButton": {"ref": "Canvas/Interagir"},
            "sistemaMunicao": {"ref": "Pistola"}, "sistemaMunicao2": {"ref": "Doze"},
            "trocaArmas": {"ref": "Armas"}, "animator": {"ref": "Player"},
            "somRecargaHandgun": "recarga1", "somRecargaShotgun": "recarga2",
            "audioSource": {"ref": "Player"}}]}]})");
        botao = w.Find("HUD")->GetComponent<BotaoRecarga>();
        recarga = w.Find("Canvas/Recarga")->GetComponent<Button>();
        armas = w.Find("Armas")->GetComponent<TrocaArmas>();
        pistola = w.Find("Pistola")->GetComponent<SistemaMunicao>();
        doze = w.Find("Doze")->GetComponent<SistemaMunicao>();
        anim = w.Find("Player")->GetComponent<Animator>();
        som = w.Find("Player")->GetComponent<AudioSource>();
        // The stores fill on their first frame. Without this step the counts a test writes would
        // be overwritten by the starting ones.
        w.Step();
    }
    void TearDown() override { ResetClassWide(); }

    // Adds one for each of the four buttons that cannot be clicked, so 4 means the whole group is
    // locked and 0 means it is free again.
    [[nodiscard]] int Travados() {
        int n = 0;
        for (const char* b : {"Canvas/Recarga", "Canvas/Fire", "Canvas/Mira", "Canvas/Interagir"})
            n += !w.Find(b)->GetComponent<Button>()->interactable;
        return n;
    }

    TestWorld w{CombatContent()};
    // Borrowed from the world above, which owns the objects; SetUp looks them up anew for each
    // test.
    BotaoRecarga* botao = nullptr;
    Button* recarga = nullptr;
    TrocaArmas* armas = nullptr;
    SistemaMunicao* pistola = nullptr;
    SistemaMunicao* doze = nullptr;
    Animator* anim = nullptr;
    AudioSource* som = nullptr;
};

// The shotgun needs 6 - 1 = 5 shells, so its reserve goes from 50 to 45. These checks come before
// a frame is stepped, which shows that the reload does not wait for the lock to end.
TEST_F(BotaoRecargaTest, ClickReloadsAtOnceAndLocksFourButtonsForTheRestOfTheFramePlus07) {
    armas->arma2 = true;
    doze->balasNoPente = 1;
    recarga->Click();
    EXPECT_EQ(doze->balasNoPente, 6);
    EXPECT_EQ(doze->balasReserva, 45);
    EXPECT_EQ(Travados(), 4);
    EXPECT_TRUE(botao->emRecarga());
    EXPECT_TRUE(anim->GetBool("Recarga"));  // the trigger reads true while set
    ASSERT_EQ(som->voices().size(), 1u);
    EXPECT_EQ(som->voices()[0].clip.name(), "recarga2");

    // Two shells make a second reload visible: if the click below were accepted, the count would
    // jump to 6.
    doze->balasNoPente = 2;
    botao->TocarSomRecarga();  // a second sound, cut with the first when the lock ends
    // Unlocking the button by hand lets the click reach the handler, so it is the reloading state
    // that refuses it and not the button. It is locked again afterwards so that the count of four
    // holds.
    recarga->interactable = true;
    recarga->Click();  // still reloading: nothing, even with the button clickable
    EXPECT_EQ(doze->balasNoPente, 2);
    recarga->interactable = false;

    w.Step();  // the rest of this frame...
    // 0.65 s is still inside the 0.7 s lock, and the further 0.1 s takes the total to 0.75 s, past
    // its end. Both clips last 2 s, so silence at that point means they were cut, not that they
    // ran out.
    w.StepFor(0.65f);
    EXPECT_EQ(Travados(), 4);
    w.StepFor(0.1f);  // ...plus 0.7 s
    EXPECT_EQ(Travados(), 0);
    EXPECT_FALSE(botao->emRecarga());
    EXPECT_FALSE(som->isPlaying());
}

TEST_F(BotaoRecargaTest, NothingHappensWithAFullMagazineNoReserveOrAGrenade) {
    struct Caso {
        bool arma1, granada;
        int noPente, reserva;
    };
    // In order: a full handgun, a handgun with 3 rounds but no reserve, and a grenade in hand
    // while the handgun could take rounds. The cases share one world without stepping it, so each
    // row writes the four fields it depends on.
    for (Caso c : {Caso{true, false, 10, 50}, Caso{true, false, 3, 0}, Caso{false, true, 3, 50}}) {
        armas->arma1 = c.arma1;
        armas->granada = c.granada;
        pistola->balasNoPente = c.noPente;
        pistola->balasReserva = c.reserva;
        recarga->Click();
        EXPECT_EQ(pistola->balasNoPente, c.noPente);
        EXPECT_EQ(Travados(), 0);
        EXPECT_FALSE(som->isPlaying());
        EXPECT_FALSE(anim->GetBool("Recarga"));
    }
}

}  // namespace
