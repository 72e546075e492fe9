/*
 * Checks the ammunition stores: filling on the first frame, reloading, firing, collecting, and
 * carrying counts from scene to scene. Most tests build a store with NovaLoja, call one operation
 * and compare both counts. The last fixture covers a store marked with `ativado`, which takes its
 * counts from the TempDataManager holder when it starts and copies them back as frames run. That
 * holder is reached through a static pointer, so it is cleared around each of those tests.
 */
#include <gtest/gtest.h>

#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "menus/TempDataManager.h"
#include "support/TestWorld.h"

namespace {

// Magazine capacity, rounds loaded and rounds in reserve: {10, 3, 50} is a magazine of ten holding
// three, with fifty spare.
struct Contagem {
    int porPente, noPente, reserva;
};

// The counts must be set after the step, or the first frame would overwrite them. They are written
// directly, so a case may start from values such as -1.
SistemaMunicao& NovaLoja(TestWorld& w, Contagem c) {
    auto& s = w.Add<SistemaMunicao>(w.Create("Loja"));
    w.Step();  // first frame: full magazine and the starting reserve
    s.balasPorPente = c.porPente;
    s.balasNoPente = c.noPente;
    s.balasReserva = c.reserva;
    return s;
}

TEST(SistemaMunicao, FirstFrameFillsTheMagazineAndGivesTheStartingReserve) {
    TestWorld w;
    auto& s = w.Add<SistemaMunicao>(w.Create("Loja"));
    EXPECT_EQ(s.balasNoPente, 0);
    w.Step();
    EXPECT_EQ(s.balasNoPente, 10);
    EXPECT_EQ(s.balasReserva, 50);
}

// A reload moves the smaller of the free room and the reserve. From 3 of 10 with 50 spare it moves
// 7 and leaves 43; with 4 spare it moves 4, giving 7 and 0.
TEST(SistemaMunicao, ReloadArithmetic) {
    struct Caso {
        Contagem antes;
        int noPente, reserva;
        bool podeDisparar, podeRecarregar;
    };
    const Caso casos[] = {
        {{10, 3, 50}, 10, 43, true, true},    // enough in reserve: full magazine
        {{10, 3, 4}, 7, 0, true, true},       // short reserve: all of it goes in
        {{10, 10, 50}, 10, 50, true, false},  // already full
        {{10, 0, 0}, 0, 0, false, false},     // nothing anywhere
        {{10, 0, 25}, 10, 15, true, true},
        {{10, -1, 50}, 10, 39, false, true},  // negative magazine set from outside: need 11
        {{10, 5, 0}, 5, 0, true, false},      // empty reserve leaves both as they are
    };
    TestWorld w;
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.antes.noPente << "/" << c.antes.reserva);
        auto& s = NovaLoja(w, c.antes);
        // Both answers are read before the reload, which changes them. Firing needs a magazine
        // above zero; reloading needs free room and a reserve above zero.
        EXPECT_EQ(s.PodeDisparar(), c.podeDisparar);
        EXPECT_EQ(s.PodeRecarregar(), c.podeRecarregar);
        s.Recarregar();
        EXPECT_EQ(s.balasNoPente, c.noPente);
        EXPECT_EQ(s.balasReserva, c.reserva);
    }
}

TEST(SistemaMunicao, DispararSpendsOneOrRefillsAnEmptyMagazine) {
    TestWorld w;
    auto& cheio = NovaLoja(w, {10, 3, 50});
    cheio.Disparar();
    EXPECT_EQ(cheio.balasNoPente, 2);
    EXPECT_EQ(cheio.balasReserva, 50);

    auto& vazio = NovaLoja(w, {10, 0, 25});
    // The call that refills does not also fire, so the magazine ends at 10 rather than 9.
    vazio.Disparar();  // spends nothing, only refills
    EXPECT_EQ(vazio.balasNoPente, 10);
    EXPECT_EQ(vazio.balasReserva, 15);

    auto& negativo = NovaLoja(w, {10, -1, 50});
    negativo.Disparar();
    EXPECT_EQ(negativo.balasNoPente, 10);
    EXPECT_EQ(negativo.balasReserva, 39);

    auto& nada = NovaLoja(w, {10, 0, 0});
    nada.Disparar();
    EXPECT_EQ(nada.balasNoPente, 0);
    EXPECT_EQ(nada.balasReserva, 0);
}

TEST(SistemaMunicao, CollectingHasNoUpperBound) {
    TestWorld w;
    auto& s = NovaLoja(w, {10, 10, 995});
    s.ColetarBalas(10);
    EXPECT_EQ(s.balasReserva, 1005);
}

TEST(SistemaMunicao, ReloadKeyReloadsOnItsFrame) {
    TestWorld w;
    auto& s = NovaLoja(w, {10, 3, 4});
    w.Step();
    // An ordinary frame reloads nothing, so the change after the key press comes from the key.
    EXPECT_EQ(s.balasNoPente, 3);
    w.KeyPress(Key::R);
    EXPECT_EQ(s.balasNoPente, 7);
    EXPECT_EQ(s.balasReserva, 0);
}

// A new store starts at zero, and firing then leaves it at zero instead of going to -1.
TEST(MunicaoGN, SpendsOnlyWhatItHas) {
    TestWorld w;
    auto& g = w.Add<MunicaoGN>(w.Create("GN"));
    EXPECT_FALSE(g.PodeDispararGranada());
    g.DispararGranada();
    EXPECT_EQ(g.granadas, 0);
    g.ColetarGranada(5);
    EXPECT_TRUE(g.PodeDispararGranada());
    g.DispararGranada();
    EXPECT_EQ(g.granadas, 4);
}

class LojaCarregada : public ::testing::Test {
protected:
    void SetUp() override { TempDataManager::instance = nullptr; }
    // The test's own world is already destroyed here; clearing the pointer keeps a dead holder
    // from reaching the next test.
    void TearDown() override { TempDataManager::instance = nullptr; }
};

TEST_F(LojaCarregada, MarkedStoreCarriesItsCountsThroughSceneChangeAndRestart) {
    TestWorld w(TestWorld::SourceDir() / "tests/combat/fixtures/content");
    w->LoadScene(w->BuildIndexOf("Vila"));
    w.Step();  // the load takes effect
    w.Step();  // first frames of the stores
    auto* pistola = w.Find("Player/Handgun")->GetComponent<SistemaMunicao>();
    auto* doze = w.Find("Player/Shotgun")->GetComponent<SistemaMunicao>();
    // The marked store starts from the holder; the other one from its own fields.
    EXPECT_EQ(pistola->balasNoPente, 6);
    EXPECT_EQ(pistola->balasReserva, 12);
    EXPECT_EQ(doze->balasNoPente, 6);
    EXPECT_EQ(doze->balasReserva, 8);

    // The handgun goes from 6/12 to 5/42: one round fired, thirty collected. The shotgun also
    // fires, so its return to 6/8 in the next scene shows that an unmarked store carries nothing
    // over.
    pistola->Disparar();
    pistola->ColetarBalas(30);
    doze->Disparar();
    // Without this frame the holder would still have the old counts when the scene changes.
    w.Step();  // copied back to the holder on this frame

    w->LoadScene(w->BuildIndexOf("Casa"));
    w.StepFrames(3);
    // The stores belong to the scene, so both pointers are fetched again after the load.
    pistola = w.Find("Player/Handgun")->GetComponent<SistemaMunicao>();
    doze = w.Find("Player/Shotgun")->GetComponent<SistemaMunicao>();
    // The first holder lives on; the one placed in this scene gave way to it.
    EXPECT_EQ(TempDataManager::instance->_balasNoPente, 5);
    EXPECT_EQ(pistola->balasNoPente, 5);
    EXPECT_EQ(pistola->balasReserva, 42);
    EXPECT_EQ(doze->balasNoPente, 6);
    EXPECT_EQ(doze->balasReserva, 8);
    EXPECT_EQ(w->FindObjectsOfType<TempDataManager>().size(), 1u);

    // Five rounds move from the reserve, 5/42 to 10/37, and the restart must bring back these
    // counts rather than those the scene was entered with.
    pistola->Recarregar();
    w.Step();
    w->LoadScene(w->activeScene().buildIndex);  // restart
    w.StepFrames(3);
    pistola = w.Find("Player/Handgun")->GetComponent<SistemaMunicao>();
    EXPECT_EQ(pistola->balasNoPente, 10);
    EXPECT_EQ(pistola->balasReserva, 37);
}

TEST_F(LojaCarregada, WithoutAHolderTheMarkedStoreUsesItsOwnFields) {
    TestWorld w;
    auto& s = w.Add<SistemaMunicao>(w.Create("Loja"));
    // The fields are set before the first frame, which is when the store reads them. With no
    // holder the mark has no effect on the start: 8 loaded, 16 spare.
    s.ativado = true;
    s.balasPorPente = 8;
    s.balasReservaInicial = 16;
    w.StepFrames(2);
    EXPECT_EQ(s.balasNoPente, 8);
    EXPECT_EQ(s.balasReserva, 16);
}

}  // namespace
