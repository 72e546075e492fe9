// The village's attache case as the player meets it: opened from the HUD, items dragged by a
// finger through the case camera, the slots found by the real probe rays.
#include <gtest/gtest.h>

#include <algorithm>

#include "inventory/Maleta.h"
#include "platform/Camera.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "player/Cam.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

// Rows of the case at the start of the village, row 0 first: the pistol in columns 0 to 2 of rows
// 0 and 1, the ammunition and the grenade beside it in row 1; the shotgun (row 0, columns 3 to 8)
// and the herb (column 9, rows 0 and 1) are not held yet.
constexpr const char* kNoInicio = "###......./#####...../........../........../........../........../";

class CaseDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassWide::Neutral();
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        if (SceneObject* o = w.Find("Aldroks/Grupo")) o->SetActive(false);
    }
    SceneObject& Hud(const std::string& path) {
        Transform* t = w.Find("HUD")->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    void Finger(int id, TouchPhase phase, Vector2 at, Vector2 delta = {}) {
        w.Touch(id, phase, at, delta);
        w.Step();
    }
    void Tap(const std::string& path) {
        const Vector2 at = ScreenRectOf(Hud(path)).center();
        Finger(9, TouchPhase::Began, at);
        Finger(9, TouchPhase::Ended, at);
    }
    void OpenCase() {
        Tap("Todas/BotaoMaleta");
        ASSERT_TRUE(Hud("TelaMaleta").activeSelf());
        w.Step();
        w.Log().Clear();
    }
    void CloseCase() { Tap("TelaMaleta/Fechar"); }
    Transform& Case() { return Hud("TelaMaleta/Maleta").transform(); }
    SceneObject& Item(const std::string& name) { return Hud("TelaMaleta/Maleta/" + name); }
    Vector2 OnScreen(Vector3 caseLocal) {
        Camera& cam = *Case().Find("camera_da_maleta")->gameObject().GetComponent<Camera>();
        const Vector3 s = cam.WorldToScreenPoint(Case().TransformPoint(caseLocal));
        return {s.x, s.y};
    }
    // A finger on the item's grab handle, slid in a few moves until the item's root is over
    // cell (column, row) of the surface, and lifted there.
    void Drag(SceneObject& item, Vector2 cell) {
        const Vector3 pega = Case().InverseTransformPoint(item.transform().Find("pega")->position());
        const Vector2 from = OnScreen(pega + Vector3{0, 0.1f, 0});
        const Vector2 to = OnScreen({cell.x, -0.05f, cell.y});  // the top of the lining
        Finger(1, TouchPhase::Began, from);
        Vector2 last = from;
        for (int k = 1; k <= 4; ++k) {
            const Vector2 at = from + (to - from) * (static_cast<float>(k) / 4.0f);
            Finger(1, TouchPhase::Moved, at, at - last);
            last = at;
        }
        Finger(1, TouchPhase::Ended, to);
    }
    // Slot tags, a row at a time: '#' taken, '.' free.
    std::string Tags() {
        std::string out;
        Transform& grade = *Case().Find("Grade");
        for (Transform* linha : grade.children()) {
            for (Transform* s : linha->children()) out += s->gameObject().CompareTag("slot_ocupado") ? '#' : '.';
            out += '/';
        }
        return out;
    }
    Vector2 Cell(SceneObject& item) {
        const Vector3 p = item.transform().localPosition();
        return {p.x, p.z};
    }
    std::string LastLine() { return w.Log().lines().empty() ? "" : w.Log().lines().back().text; }

    TestWorld w;
};

void Near(Vector2 a, Vector2 b) { EXPECT_LT(Vector2::Distance(a, b), 1e-3f) << a.ToString() << " vs " << b.ToString(); }

// Dropped half over the edge, an item goes back to where it lay and keeps its cells: left loose
// there, it covered free cells another item could take, and lifting it later freed that one's.
TEST_F(CaseDragTest, ADropNotWhollyOnTheGridGoesBack) {
    OpenCase();
    ASSERT_EQ(Tags(), kNoInicio);
    SceneObject& pistola = Item("Pistola");
    for (const Vector2 onde : {Vector2{8, 4},      // the right column and the lower row off
                               Vector2{-1, 3}}) {  // the left column off
        SCOPED_TRACE(onde.ToString());
        Drag(pistola, onde);
        EXPECT_EQ(LastLine(), "item não compativel com o espaço, retornando a posição inicial anterior");
        Near(Cell(pistola), {0, 0});
        EXPECT_EQ(Tags(), kNoInicio);
    }
    // What the pistol would have covered is free for the grenade; picked up and put back, the
    // pistol frees and takes its own cells only.
    Drag(Item("Granada"), {8, 4});
    EXPECT_EQ(LastLine(), "item posicionado");
    const std::string agora = "###......./####....../........../........../........#./........../";
    EXPECT_EQ(Tags(), agora);
    Drag(pistola, {0, 0});
    EXPECT_EQ(LastLine(), "item posicionado");
    EXPECT_EQ(Tags(), agora);
}

// An item the search lays turned covers h columns and w rows; lifting, dropping and grabbing it
// go by those cells, not by the ones it would cover flat.
TEST_F(CaseDragTest, ATurnedItemTakesAndFreesItsTurnedCells) {
    OpenCase();
    Maleta& maleta = *Case().Find("Gerente")->gameObject().GetComponent<Maleta>();
    // The desktop key fills rows 0 to 4 with ammunition, so a herb finds room only lying turned
    // in the last row.
    const std::string inicio = Tags();
    const long livres = std::count(inicio.begin(), inicio.begin() + 5 * 11, '.');
    for (long k = 0; k < livres; ++k) {
        w.KeyPress(Key::Space);
        w.Step();
    }
    ASSERT_EQ(Tags(), "##########/##########/##########/##########/##########/........../");
    maleta.verificador_do_item.item_da_memoria = w->LoadTemplate("item_erva");
    w.KeyPress(Key::Space);
    w.Step();
    ASSERT_EQ(LastLine(), "seu item encontrou uma posiçao compativel");
    SceneObject& erva = *maleta.verificador_do_item.item;
    w.StepFrames(2);
    EXPECT_EQ(Tags(), "##########/##########/##########/##########/##########/##......../");

    // The body shows over cells (0, 5) and (1, 5).
    const Vector3 corpo = Case().InverseTransformPoint(erva.transform().Find("corpo")->position());
    EXPECT_NEAR(corpo.x, 0.5f, 1e-3f);
    EXPECT_NEAR(corpo.z, 5.0f, 1e-3f);

    // Lifted, both its cells are free; dropped further along the row, it takes the two there.
    const Vector3 pega = Case().InverseTransformPoint(erva.transform().Find("pega")->position());
    Finger(1, TouchPhase::Began, OnScreen(pega + Vector3{0, 0.1f, 0}));
    EXPECT_EQ(Tags(), "##########/##########/##########/##########/##########/........../");
    const Vector2 to = OnScreen({6, -0.05f, 5});
    Finger(1, TouchPhase::Moved, to);
    Finger(1, TouchPhase::Ended, to);
    EXPECT_EQ(LastLine(), "item posicionado");
    Near(Cell(erva), {6, 5});
    EXPECT_EQ(Tags(), "##########/##########/##########/##########/##########/......##../");

    // A finger on the right half of its body (cell (7, 5)) picks it up too, and a drop onto
    // the ammunition above sends it back.
    Drag(erva, {3, 4});
    EXPECT_EQ(LastLine(), "item não compativel com o espaço, retornando a posição inicial anterior");
    Near(Cell(erva), {6, 5});
    Finger(2, TouchPhase::Began, OnScreen({7, 0.4f, 5}));
    EXPECT_EQ(Tags(), "##########/##########/##########/##########/##########/........../");
    Finger(2, TouchPhase::Ended, OnScreen({7, 0.4f, 5}));
    EXPECT_EQ(Tags(), "##########/##########/##########/##########/##########/......##../");
}

// The shotgun is in the case only once taken: until then its six cells are free for other
// items, and taken it lies at its own place, or at the first free one when that is covered.
TEST_F(CaseDragTest, TheHiddenShotgunHoldsNoCells) {
    struct Caso {
        const char* nome;
        bool granadaNoCaminho;
        Vector2 escopeta;    // where the shotgun is shown once taken
        const char* antes;   // the case before it is taken
        const char* depois;  // and after
    };
    for (const Caso c : {Caso{"own_place",
                              false,
                              {3, 0},
                              kNoInicio,
                              "#########./#####...../........../........../........../........../"},
                         Caso{"first_free",
                              true,
                              {4, 1},
                              "###..#..../####....../........../........../........../........../",
                              "###..#..../##########/........../........../........../........../"}}) {
        SCOPED_TRACE(c.nome);
        SetUp();
        OpenCase();
        EXPECT_FALSE(Item("Escopeta").activeSelf());
        EXPECT_EQ(Tags(), kNoInicio);
        if (c.granadaNoCaminho) {
            Drag(Item("Granada"), {5, 0});
            ASSERT_EQ(LastLine(), "item posicionado");
        }
        EXPECT_EQ(Tags(), c.antes);
        CloseCase();

        // Taken through the dialog, standing at the pick-up.
        w.Find("Tolvo")->transform().SetPosition({15.0f, 0.1f, 7.6f});
        w.StepFor(0.3f);
        ASSERT_TRUE(Hud("Todas/BotaoInteragir").activeSelf());
        Tap("Todas/BotaoInteragir");
        ASSERT_TRUE(Hud("TelaPickUp").activeSelf());
        Tap("TelaPickUp/Sim");
        w.StepFrames(2);

        OpenCase();
        ASSERT_TRUE(Item("Escopeta").activeSelf());
        Near(Cell(Item("Escopeta")), c.escopeta);
        EXPECT_EQ(Tags(), c.depois);
        // Its cells are its own: lifted, it frees exactly them, and put back it takes them again.
        const Vector3 pega = Case().InverseTransformPoint(Item("Escopeta").transform().Find("pega")->position());
        const Vector2 at = OnScreen(pega + Vector3{0, 0.1f, 0});
        Finger(1, TouchPhase::Began, at);
        EXPECT_EQ(Tags(), c.antes);
        Finger(1, TouchPhase::Ended, at);
        EXPECT_EQ(Tags(), c.depois);
        EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
        CloseCase();
    }
}

// Sliding items about on the case screen is no look drag: the view behind it is where the player
// left it when the case closes.
TEST_F(CaseDragTest, DragsOnTheCaseLeaveTheGameCameraAlone) {
    w.StepFrames(5);
    const float yaw = Cam::_xInput, pitch = Cam::_yInput;
    OpenCase();
    Drag(Item("Granada"), {8, 4});
    Drag(Item("Municao"), {1, 3});
    Drag(Item("Granada"), {4, 5});
    CloseCase();
    w.StepFrames(10);
    EXPECT_FLOAT_EQ(Cam::_xInput, yaw);
    EXPECT_FLOAT_EQ(Cam::_yInput, pitch);

    // And the look drag still turns it once the case is closed.
    const Vector2 a{1000, 300}, b{1060, 300};
    Finger(3, TouchPhase::Began, a);
    Finger(3, TouchPhase::Moved, b, b - a);
    Finger(3, TouchPhase::Ended, b);
    EXPECT_NE(Cam::_xInput, yaw);
}

}  // namespace
