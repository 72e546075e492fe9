/*
 * Checks the ammunition labels of the HUD: first the number formatter on its own, then the
 * component in a world built from JSON. The fixture links one GerenciadorUI to two firearm stores,
 * three grenade stores, the weapon selection and four Text labels. Tests write counts and
 * selection flags straight into those components, step one frame, and read the label text back.
 * TrocaArmas is created disabled and serves here as a holder of flags.
 */
#include <gtest/gtest.h>

#include "combat/GerenciadorUI.h"
#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "combat/TrocaArmas.h"
#include "support/TestWorld.h"

namespace {

// The sign does not count towards the two digits: -1 becomes "-01", not "-1". Longer numbers are
// not cut, so 123 keeps its three digits.
TEST(GerenciadorUI, MagazineFormatKeepsTwoDigitsAndTheSign) {
    const std::pair<int, const char*> casos[] = {{0, "00"},   {7, "07"},    {10, "10"},    {123, "123"},
                                                 {-1, "-01"}, {-12, "-12"}, {-123, "-123"}};
    for (auto [n, texto] : casos) EXPECT_EQ(GerenciadorUI::DoisDigitos(n), texto) << n;
}

class HudTest : public ::testing::Test {
protected:
    // The grenade counts 5, 12 and 0 differ so that a label fed from the wrong store shows up. The
    // shotgun's reserve is set after the step, because the store's first frame would overwrite it
    // with 50.
    void SetUp() override {
        w.AddObjects(R"({"objects": [
          {"name": "Pistola", "components": [{"type": "SistemaMunicao"}]},
          {"name": "Doze", "components": [{"type": "SistemaMunicao", "balasPorPente": 6}]},
          {"name": "GN1", "components": [{"type": "MunicaoGN", "granadas": 5}]},
          {"name": "GN2", "components": [{"type": "MunicaoGN", "granadas": 12}]},
          {"name": "GN3", "components": [{"type": "MunicaoGN", "granadas": 0}]},
          {"name": "Armas", "components": [{"type": "TrocaArmas", "enabled": false}]},
          {"name": "Pente", "components": [{"type": "Text", "text": "--"}]},
          {"name": "Reserva", "components": [{"type": "Text"}]},
          {"name": "Reserva2", "components": [{"type": "Text"}]},
          {"name": "Reserva3", "components": [{"type": "Text"}]},
          {"name": "HUD", "components": [{"type": "GerenciadorUI",
            "balasNoPenteText": {"ref": "Pente"}, "balasReservaText": {"ref": "Reserva"},
            "balasReservaText2": {"ref": "Reserva2"}, "balasReservaText3": {"ref": "Reserva3"},
            "sistemaMunicao": {"ref": "Pistola"}, "sistemaMunicao2": {"ref": "Doze"},
            "municaoGN1": {"ref": "GN1"}, "municaoGN2": {"ref": "GN2"}, "municaoGN3": {"ref": "GN3"},
            "trocaarmas": {"ref": "Armas"}}]}]})");
        armas = w.Find("Armas")->GetComponent<TrocaArmas>();
        pistola = w.Find("Pistola")->GetComponent<SistemaMunicao>();
        doze = w.Find("Doze")->GetComponent<SistemaMunicao>();
        w.Step();  // stores fill: handgun 10/50, shotgun 6/50
        doze->balasReserva = 8;
    }
    [[nodiscard]] std::string Texto(const char* nome) { return w.Find(nome)->GetComponent<Text>()->text; }

    TestWorld w;
    TrocaArmas* armas = nullptr;
    SistemaMunicao* pistola = nullptr;
    SistemaMunicao* doze = nullptr;
};

TEST_F(HudTest, MagazineLabelFollowsTheSelectionAndReservesAlwaysShowTheFirearms) {
    // Nothing selected: the magazine label keeps its text; the reserves are written anyway.
    w.Step();
    // The "--" from the JSON shows that the label was not written at all, which an empty or zero
    // text could not prove.
    EXPECT_EQ(Texto("Pente"), "--");
    EXPECT_EQ(Texto("Reserva"), "50");
    EXPECT_EQ(Texto("Reserva2"), "8");
    // The third reserve label repeats the shotgun's 8; no grenade count reaches it.
    EXPECT_EQ(Texto("Reserva3"), "8");

    struct Caso {
        bool arma1, arma2, granada, g1, g2, g3;
        const char* pente;
    };
    pistola->balasNoPente = 7;
    const Caso casos[] = {
        {true, false, false, false, false, false, "07"}, {false, true, false, false, false, false, "06"},
        {true, true, false, false, false, false, "07"},  // the handgun is tested first
        {false, false, true, true, false, false, "05"},  {false, false, true, false, true, false, "12"},
        {false, false, true, false, false, false, "12"},  // no kind: the label keeps its text
        {false, false, false, true, false, false, "12"},  // a kind without `granada` counts for nothing
        {false, false, true, false, false, true, "00"},
    };
    // The cases share one world and their order matters. The two rows that keep the text expect
    // the "12" left by the row before them, so moving them changes the right answer.
    for (const Caso& c : casos) {
        // All six flags are assigned in each round, so no selection leaks in from the previous
        // case.
        armas->arma1 = c.arma1, armas->arma2 = c.arma2, armas->granada = c.granada;
        armas->granada1 = c.g1, armas->granada2 = c.g2, armas->granada3 = c.g3;
        w.Step();
        EXPECT_EQ(Texto("Pente"), c.pente) << c.arma1 << c.arma2 << c.granada << c.g1 << c.g2 << c.g3;
        EXPECT_EQ(Texto("Reserva"), "50");
        EXPECT_EQ(Texto("Reserva2"), "8");
    }
}

TEST_F(HudTest, NegativeMagazineShowsItsSign) {
    armas->arma1 = true;
    pistola->balasNoPente = -1;
    // Four digits show that the reserve label is not cut either.
    pistola->balasReserva = 1234;
    w.Step();
    EXPECT_EQ(Texto("Pente"), "-01");
    EXPECT_EQ(Texto("Reserva"), "1234");
}

}  // namespace
