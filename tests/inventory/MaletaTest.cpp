/*
 * Checks the case's search for a free place, mostly through what it logs. A test builds a small
 * scene with Cena from rows of '.' and '#' and one item template, releases Space to run a search,
 * then reads the log, the slot tags and the clone. The parameterised cases compare the entire info
 * log of one search in order, so a reworded message, an extra step or another scan order fails
 * them. The remaining tests cover the clone's parent, position and pose, a lack of room, repeated
 * searches, the Backspace count and faulty scene data.
 */
#include <gtest/gtest.h>

#include "CaseFixture.h"
#include "inventory/Item.h"
#include "inventory/Maleta.h"
#include "platform/Animator.h"
#include "support/TestWorld.h"

namespace {

using Linhas = std::vector<std::string>;

// A case scene with one item template of the given footprint.
struct Cena {
    TestWorld w;
    // Points at a component living in w, so it must not be used after this Cena is gone.
    Maleta* maleta = nullptr;

    // Builds the scene, runs one frame and drops whatever that logged, so Trace starts out empty.
    // With the default origem and giro the case parent sits unturned at the origin and local and
    // world positions coincide; a test that must tell them apart has to pass its own values.
    explicit Cena(Linhas linhas, int colunasItem, int linhasItem, Vector3 origem = {}, float giro = 0) {
        casefx::Layout l;
        l.linhas = std::move(linhas);
        l.origem = origem;
        l.giro = giro;
        // SceneJson points the manager's item_da_memoria at the first entry of moldes, so this
        // single template is the one that gets cloned.
        l.moldes = {{"item", colunasItem, linhasItem}};
        w.AddObjects(casefx::SceneJson(l));
        maleta = w.Find("Gerente")->GetComponent<Maleta>();
        w.Step();
        w.Log().Clear();
    }
    // Releases Space: one run of the search in the next frame.
    void Procurar() {
        w.KeyDown(Key::Space);
        // One frame passes with the key held, so the release falls in a frame of its own.
        w.Step();
        w.KeyUp(Key::Space);
        // Cleared after the held frame and just before the release is processed, so the log
        // afterwards belongs to this one search, even when a test calls Procurar repeatedly.
        w.Log().Clear();
        w.Step();
    }
    // The grid as tags: '#' for "slot_ocupado", '.' otherwise.
    Linhas Ocupacao() {
        Linhas out;
        Transform& g = w.Find("Maleta3D/Grade")->transform();
        for (int i = 0; i < g.childCount(); ++i) {
            std::string r;
            // The slots are counted row by row, so rows of different lengths are read back as they
            // are.
            for (int j = 0; j < g.GetChild(i)->childCount(); ++j)
                r += g.GetChild(i)->GetChild(j)->gameObject().CompareTag("slot_ocupado") ? '#' : '.';
            out.push_back(r);
        }
        return out;
    }
    // Info lines since the last Clear, in the order they were logged; other levels are left out.
    std::vector<std::string> Trace() { return w.Log().Lines(LogLevel::Info); }
};

// These texts are compared whole with the log, so accents and spacing must match exactly. The
// spelling is not uniform: "posiçao" here and "posição" in Move are different strings, and evening
// them out would fail the comparisons.
const std::string kH = "varredura horizontal iniciada, exibindo parametros:";
const std::string kV = "varredura vertical iniciada, exibindo parametros:";
// The flat and the turned pass both start at cell (0, 0), so one constant serves the two.
const std::string kInicio = "posiçao atual do item na maleta: (0.00, 0.00)";
const std::string kNova = "nova verificaçao iniciada";
const std::string kAchou = "seu item encontrou uma posiçao compativel";
const std::string kNada = "varredura concluida sem pareamento compativel";
// The limit is the last cell the item would cover, inclusive, so it starts at the footprint minus
// one on each axis. A 3 by 1 item starts with (2.00, 0.00) flat and (0.00, 2.00) turned.
std::string Limite0(const char* v) { return std::string("posiçao do limite de verificaçao do item: ") + v; }
// Gives the last column and row index, not the counts: 3 columns and 2 rows are logged as (2.00,
// 1.00).
std::string Tamanho(const char* v) { return std::string("tamanho da maleta: ") + v; }
std::string Pos(const char* v) { return std::string("posiçao atual do item: ") + v; }
std::string Lim(const char* v) { return std::string("limite de verificaçao atual: ") + v; }
// Logged once on entering a column of the window, followed by a Lin for each row tried in it. A
// free 2 by 2 window starting at column 1 therefore gives Col(1), Lin(0), Lin(1), Col(2), Lin(0),
// Lin(1).
std::string Col(int j) { return "slot atual verificado: " + std::to_string(j); }
std::string Lin(int i) { return "linha atual verificada: " + std::to_string(i); }
// Logged when a taken cell rules out the window and the pass has another place to try. The window
// moves one column right, or to column 0 of the next row if its limit already stood in the last
// column.
std::string Move(const char* v) { return std::string("verificação quebrada, mudando posição do item para: ") + v; }
// Comes right after Move and keeps the limit at the same distance from the item. For 2 by 1 in
// four columns, an item at (2, 0) has its limit at (3, 0); when it moves to (0, 1) the limit
// becomes (1, 1).
std::string MoveLim(const char* v) {
    return std::string("mudando posiçao do limite de verificaçao no item para: ") + v;
}

struct CasoTrace {
    // Used as the suffix of the test's name, so it must be unique in the list and made of ASCII
    // letters, digits and underscores.
    const char* nome;
    Linhas grade;
    int colunas, linhas;             // item footprint lying flat
    std::vector<std::string> trace;  // the whole info log of one search, written out by hand
    // Equal to grade when nothing was placed; otherwise the item's cells have turned into '#'.
    Linhas depois;                   // the grid's tags afterwards
};

// The test body builds a new Cena for each case, so slots filled by one case are never seen by
// another.
class TraceDaBusca : public ::testing::TestWithParam<CasoTrace> {};

TEST_P(TraceDaBusca, LineForLine) {
    const CasoTrace& c = GetParam();
    Cena cena(c.grade, c.colunas, c.linhas);
    cena.Procurar();
    // The vectors must agree in length as well as in order, so a missing last line fails just as a
    // wrong one does.
    EXPECT_EQ(cena.Trace(), c.trace);
    // The log says that a place was found but not which slots were tagged, so the grid is checked
    // separately.
    EXPECT_EQ(cena.Ocupacao(), c.depois);
}

// To write a trace by hand, open a pass with its heading, start, limit and grid size. If the limit
// lies outside the grid, the search ends there, without a turned pass when the flat one was
// oversized. Otherwise each window logs kNova, its two corners and its cells up to the first taken
// one. When the window in the far corner fails, the flat pass is followed by kV with the footprint
// swapped, and the turned pass by kNada. A window without a taken cell ends the trace with kAchou.
INSTANTIATE_TEST_SUITE_P(
    Maleta, TraceDaBusca,
    ::testing::Values(CasoTrace{"um_por_um_na_grade_vazia",
                                {"...", "..."},
                                1,
                                1,
                                {kH, kInicio, Limite0("(0.00, 0.00)"), Tamanho("(2.00, 1.00)"), kNova,
                                 Pos("(0.00, 0.00)"), Lim("(0.00, 0.00)"), Col(0), Lin(0), kAchou},
                                {"#..", "..."}},
                      // Only the last slot of row 0 is free: the window steps one column at a time, then row 1.
                      CasoTrace{"dois_por_um_pulando_a_primeira_linha",
                                {"###.", "...."},
                                2,
                                1,
                                {kH,
                                 kInicio,
                                 Limite0("(1.00, 0.00)"),
                                 Tamanho("(3.00, 1.00)"),
                                 kNova,
                                 Pos("(0.00, 0.00)"),
                                 Lim("(1.00, 0.00)"),
                                 Col(0),
                                 Lin(0),
                                 Move("(1.00, 0.00)"),
                                 MoveLim("(2.00, 0.00)"),
                                 kNova,
                                 Pos("(1.00, 0.00)"),
                                 Lim("(2.00, 0.00)"),
                                 Col(1),
                                 Lin(0),
                                 Move("(2.00, 0.00)"),
                                 MoveLim("(3.00, 0.00)"),
                                 kNova,
                                 Pos("(2.00, 0.00)"),
                                 Lim("(3.00, 0.00)"),
                                 Col(2),
                                 Lin(0),
                                 Move("(0.00, 1.00)"),
                                 MoveLim("(1.00, 1.00)"),
                                 kNova,
                                 Pos("(0.00, 1.00)"),
                                 Lim("(1.00, 1.00)"),
                                 Col(0),
                                 Lin(1),
                                 Col(1),
                                 Lin(1),
                                 kAchou},
                                {"###.", "##.."}},
                      // Columns outside, rows inside: the taken cell is met in the first column's second row.
                      CasoTrace{"dois_por_dois_colunas_por_fora",
                                {"...", "#.."},
                                2,
                                2,
                                {kH,
                                 kInicio,
                                 Limite0("(1.00, 1.00)"),
                                 Tamanho("(2.00, 1.00)"),
                                 kNova,
                                 Pos("(0.00, 0.00)"),
                                 Lim("(1.00, 1.00)"),
                                 Col(0),
                                 Lin(0),
                                 Lin(1),
                                 Move("(1.00, 0.00)"),
                                 MoveLim("(2.00, 1.00)"),
                                 kNova,
                                 Pos("(1.00, 0.00)"),
                                 Lim("(2.00, 1.00)"),
                                 Col(1),
                                 Lin(0),
                                 Lin(1),
                                 Col(2),
                                 Lin(0),
                                 Lin(1),
                                 kAchou},
                                {".##", "###"}},
                      // Flat it never fits; the turned pass starts once the window stood in the corner.
                      CasoTrace{"so_cabe_virado",
                                {".#", ".#"},
                                2,
                                1,
                                {kH,
                                 kInicio,
                                 Limite0("(1.00, 0.00)"),
                                 Tamanho("(1.00, 1.00)"),
                                 kNova,
                                 Pos("(0.00, 0.00)"),
                                 Lim("(1.00, 0.00)"),
                                 Col(0),
                                 Lin(0),
                                 Col(1),
                                 Lin(0),
                                 Move("(0.00, 1.00)"),
                                 MoveLim("(1.00, 1.00)"),
                                 kNova,
                                 Pos("(0.00, 1.00)"),
                                 Lim("(1.00, 1.00)"),
                                 Col(0),
                                 Lin(1),
                                 Col(1),
                                 Lin(1),
                                 kV,
                                 kInicio,
                                 Limite0("(0.00, 1.00)"),
                                 Tamanho("(1.00, 1.00)"),
                                 kNova,
                                 Pos("(0.00, 0.00)"),
                                 Lim("(0.00, 1.00)"),
                                 Col(0),
                                 Lin(0),
                                 Lin(1),
                                 kAchou},
                                {"##", "##"}},
                      CasoTrace{"sem_espaco_em_nenhuma_orientacao",
                                {".#", "#."},
                                2,
                                1,
                                {kH,
                                 kInicio,
                                 Limite0("(1.00, 0.00)"),
                                 Tamanho("(1.00, 1.00)"),
                                 kNova,
                                 Pos("(0.00, 0.00)"),
                                 Lim("(1.00, 0.00)"),
                                 Col(0),
                                 Lin(0),
                                 Col(1),
                                 Lin(0),
                                 Move("(0.00, 1.00)"),
                                 MoveLim("(1.00, 1.00)"),
                                 kNova,
                                 Pos("(0.00, 1.00)"),
                                 Lim("(1.00, 1.00)"),
                                 Col(0),
                                 Lin(1),
                                 kV,
                                 kInicio,
                                 Limite0("(0.00, 1.00)"),
                                 Tamanho("(1.00, 1.00)"),
                                 kNova,
                                 Pos("(0.00, 0.00)"),
                                 Lim("(0.00, 1.00)"),
                                 Col(0),
                                 Lin(0),
                                 Lin(1),
                                 Move("(1.00, 0.00)"),
                                 MoveLim("(1.00, 1.00)"),
                                 kNova,
                                 Pos("(1.00, 0.00)"),
                                 Lim("(1.00, 1.00)"),
                                 Col(1),
                                 Lin(0),
                                 kNada},
                                {".#", "#."}},
                      // Three columns flat in a two-column case: over at once, though 1 x 3 turned would fit.
                      CasoTrace{"mais_largo_que_a_grade",
                                {"..", "..", ".."},
                                3,
                                1,
                                {kH, kInicio, Limite0("(2.00, 0.00)"), Tamanho("(1.00, 2.00)")},
                                {"..", "..", ".."}},
                      CasoTrace{"mais_alto_que_a_grade",
                                {"....", "...."},
                                1,
                                3,
                                {kH, kInicio, Limite0("(0.00, 2.00)"), Tamanho("(3.00, 1.00)")},
                                {"....", "...."}},
                      // Flat fits nowhere and turned is taller than the grid: the clone stays, unplaced.
                      CasoTrace{"virado_maior_que_a_grade",
                                {"#..", "..#"},
                                3,
                                1,
                                {kH,
                                 kInicio,
                                 Limite0("(2.00, 0.00)"),
                                 Tamanho("(2.00, 1.00)"),
                                 kNova,
                                 Pos("(0.00, 0.00)"),
                                 Lim("(2.00, 0.00)"),
                                 Col(0),
                                 Lin(0),
                                 Move("(0.00, 1.00)"),
                                 MoveLim("(2.00, 1.00)"),
                                 kNova,
                                 Pos("(0.00, 1.00)"),
                                 Lim("(2.00, 1.00)"),
                                 Col(0),
                                 Lin(1),
                                 Col(1),
                                 Lin(1),
                                 Col(2),
                                 Lin(1),
                                 kV,
                                 kInicio,
                                 Limite0("(0.00, 2.00)"),
                                 Tamanho("(2.00, 1.00)")},
                                {"#..", "..#"}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Maleta, PlacementMovesTheCloneIntoTheCaseAndSetsItsPose) {
    // The case parent is off the origin and turned, so local and world placement differ.
    Cena cena({"....", "#..."}, 2, 2, {10, 2, 5}, 90);
    // The window at (0, 0) meets the taken slot in column 0 of row 1, so the 2 by 2 item moves on
    // to (1, 0) and fills columns 1 and 2 of both rows.
    cena.Procurar();
    SceneObject* clone = cena.maleta->verificador_do_item.item.get();
    ASSERT_NE(clone, nullptr);
    Transform& pai = cena.w.Find("Maleta3D")->transform();
    EXPECT_EQ(clone->transform().parent(), &pai);
    Vector3 lp = clone->transform().localPosition();
    EXPECT_NEAR(lp.x, 1, 1e-5);
    EXPECT_NEAR(lp.y, 0, 1e-5);
    EXPECT_NEAR(lp.z, 0, 1e-5);
    // The parent's turn applies to the offset too, so the expected point comes from its transform
    // and not from adding (1, 0, 0) to its position.
    Vector3 esperado = pai.TransformPoint({1, 0, 0});
    EXPECT_NEAR(Vector3::Distance(clone->transform().position(), esperado), 0, 1e-4);
    // Child 0 is corpo, the animated body, because ItemJson writes it first; putting another child
    // before it would break this lookup.
    EXPECT_TRUE(clone->transform().GetChild(0)->gameObject().GetComponent<Animator>()->GetBool("horizontal"));
    // Both sizes are kept as last indices: (1, 1) for the 2 by 2 item and (3, 1) for the grid of 4
    // columns and 2 rows.
    EXPECT_EQ(cena.maleta->verificador_do_item.tamanho_do_item, (Vector2{1, 1}));
    EXPECT_EQ(cena.maleta->Inventario.tamanho_da_maleta, (Vector2{3, 1}));
    // A finished placement must leave no slots collected in the manager.
    EXPECT_TRUE(cena.maleta->slots.empty());
    EXPECT_EQ(cena.Ocupacao(), (Linhas{".##.", "###."}));
}

// Column 0 is free in both rows and column 1 in neither, so the 2 by 1 item fits just as 1 by 2.
// The turned pose is the Animator's horizontal flag being false, and a turned clone goes under the
// case parent like a flat one.
TEST(Maleta, TurnedPlacementShowsTheItemTurned) {
    Cena cena({".#", ".#"}, 2, 1);
    cena.Procurar();
    SceneObject* clone = cena.maleta->verificador_do_item.item.get();
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->transform().GetChild(0)->gameObject().GetComponent<Animator>()->GetBool("horizontal"));
    EXPECT_EQ(clone->transform().parent(), &cena.w.Find("Maleta3D")->transform());
}

// Two ways of failing end differently. A search that tried its windows in vain destroys the clone,
// while one that stops because the footprint exceeds the grid leaves the clone in the scene. The
// Item count tells them apart: 1 is the template alone, 2 is the template and the clone.
TEST(Maleta, NoRoomDestroysTheCloneAndOversizeLeavesItUnplaced) {
    {
        // The free cells touch only at a corner, so neither orientation finds two in a line.
        Cena cena({".#", "#."}, 2, 1);
        cena.Procurar();
        EXPECT_FALSE(cena.maleta->verificador_do_item.item);      // destroyed at the end of the frame
        EXPECT_EQ(cena.w->FindObjectsOfType<Item>().size(), 1u);  // only the template is left
    }
    {
        // Three columns put the limit at column 2, past the last column 1. The case stands away
        // from the world origin, so a clone left at (0, 0, 0) would fail the position check below.
        Cena cena({"..", "..", ".."}, 3, 1, {4, 1, -3}, 30);
        cena.Procurar();
        SceneObject* clone = cena.maleta->verificador_do_item.item.get();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->transform().parent(), nullptr);  // never moved under the case
        Transform& grade = cena.w.Find("Maleta3D/Grade")->transform();
        EXPECT_NEAR(Vector3::Distance(clone->transform().position(), grade.position()), 0, 1e-5);
        EXPECT_EQ(cena.w->FindObjectsOfType<Item>().size(), 2u);
    }
}

TEST(Maleta, TwoPressesPlaceTwoClonesTheSecondAvoidingTheFirst) {
    Cena cena({"...", "..."}, 2, 1);
    cena.Procurar();
    // The next search replaces what the manager's item refers to, so the first clone has to be
    // remembered here.
    SceneObject* primeiro = cena.maleta->verificador_do_item.item.get();
    ASSERT_NE(primeiro, nullptr);
    EXPECT_EQ(cena.Ocupacao(), (Linhas{"##.", "..."}));
    // The window at (0, 0) is taken, and the one at (1, 0) still overlaps the first item in column
    // 1 although column 2 is free, so the second item lands at the start of row 1.
    cena.Procurar();
    SceneObject* segundo = cena.maleta->verificador_do_item.item.get();
    ASSERT_NE(segundo, nullptr);
    EXPECT_NE(primeiro, segundo);
    // No skipping ahead past the first item: one column at a time, then the next row.
    EXPECT_EQ(cena.Trace(), (std::vector<std::string>{kH,
                                                      kInicio,
                                                      Limite0("(1.00, 0.00)"),
                                                      Tamanho("(2.00, 1.00)"),
                                                      kNova,
                                                      Pos("(0.00, 0.00)"),
                                                      Lim("(1.00, 0.00)"),
                                                      Col(0),
                                                      Lin(0),
                                                      Move("(1.00, 0.00)"),
                                                      MoveLim("(2.00, 0.00)"),
                                                      kNova,
                                                      Pos("(1.00, 0.00)"),
                                                      Lim("(2.00, 0.00)"),
                                                      Col(1),
                                                      Lin(0),
                                                      Move("(0.00, 1.00)"),
                                                      MoveLim("(1.00, 1.00)"),
                                                      kNova,
                                                      Pos("(0.00, 1.00)"),
                                                      Lim("(1.00, 1.00)"),
                                                      Col(0),
                                                      Lin(1),
                                                      Col(1),
                                                      Lin(1),
                                                      kAchou}));
    EXPECT_EQ(cena.Ocupacao(), (Linhas{"##.", "##."}));
    // Rows run along z, so 1 is the second row.
    EXPECT_NEAR(segundo->transform().localPosition().z, 1, 1e-5);
    // The template and the two clones: placing the second must not remove the first.
    EXPECT_EQ(cena.w->FindObjectsOfType<Item>().size(), 3u);
}

TEST(Maleta, BackspaceLogsTheRowCountMinusOneAndOnlyReleasesCount) {
    Cena cena({"..", "..", ".."}, 1, 1);
    cena.w.KeyDown(Key::Backspace);
    // Space stays down to the end of the test, so no search may start and the log must hold the
    // Backspace line alone.
    cena.w.KeyDown(Key::Space);
    cena.w.StepFrames(3);  // held down: nothing yet
    EXPECT_TRUE(cena.Trace().empty());
    cena.w.KeyUp(Key::Backspace);
    cena.w.Step();
    // Three rows give 2, the index of the last row.
    EXPECT_EQ(cena.Trace(), (std::vector<std::string>{"o numero de filhos da sua maleta é: 2"}));
}

// The fault must surface in the frame that handles the release. Only that Step is inside
// EXPECT_THROW, so an error while the scene is built or while the key is held would fail the test;
// Procurar would hide which frame threw.
TEST(Maleta, BadFootprintOrRaggedGridIsASceneDataFault) {
    {
        // A footprint needs at least one column, even in a grid that is entirely free.
        Cena cena({"..", ".."}, 0, 1);
        cena.w.KeyDown(Key::Space);
        cena.w.Step();
        cena.w.KeyUp(Key::Space);
        EXPECT_THROW(cena.w.Step(), SceneDataError);
    }
    {
        // Row 1 has no slot in column 1, which the first 2 by 2 window needs. The missing slot
        // must raise the error and not count as taken or free.
        Cena cena({"..", "."}, 2, 2);
        cena.w.KeyDown(Key::Space);
        cena.w.Step();
        cena.w.KeyUp(Key::Space);
        EXPECT_THROW(cena.w.Step(), SceneDataError);
    }
}

}  // namespace
