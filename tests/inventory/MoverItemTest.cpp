#include <gtest/gtest.h>

#include "CaseFixture.h"
#include "inventory/Maleta.h"
#include "inventory/mover_item.h"
#include "platform/Camera.h"
#include "platform/UI.h"
#include "support/TestWorld.h"

namespace {

using Linhas = std::vector<std::string>;

constexpr float kTopoSuperficie = -0.15f;  // the surface box: centre -0.2, 0.1 thick

// A 4 x 3 case with colliders, the surface and the case camera; items of 2 x 1 placed by the
// fitting search, so they lie exactly as the game puts them.
struct Cena {
    TestWorld w;
    Maleta* maleta = nullptr;

    explicit Cena(Linhas linhas = {"....", "....", "...."}) {
        casefx::Layout l;
        l.linhas = std::move(linhas);
        l.moldes = {{"item", 2, 1}};
        l.fisica = true;
        w.AddObjects(casefx::SceneJson(l));
        maleta = w.Find("Gerente")->GetComponent<Maleta>();
        w.Step();
    }
    // Places one more item by the search and lets its mover start.
    SceneObject& Colocar() {
        w.KeyDown(Key::Space);
        w.Step();
        w.KeyUp(Key::Space);
        w.Step();
        SceneObject* item = maleta->verificador_do_item.item.get();
        EXPECT_NE(item, nullptr);
        w.Step();
        w.Log().Clear();
        return *item;
    }
    static mover_item& Mover(SceneObject& item) {
        return *item.transform().Find("pega")->gameObject().GetComponent<mover_item>();
    }
    PointerEvent Em(Vector3 mundo) {
        Camera& cam = *w.Find("camera_da_maleta")->GetComponent<Camera>();
        Vector3 s = cam.WorldToScreenPoint(mundo);
        PointerEvent e;
        e.position = {s.x, s.y};
        return e;
    }
    // Drags the item's root to (x, z) over the surface.
    void Arrastar(SceneObject& item, float x, float z) { Mover(item).OnDrag(Em({x, kTopoSuperficie, z})); }
    void Levantar(SceneObject& item) { Mover(item).OnPointerDown(Em(item.transform().position())); }
    void Soltar(SceneObject& item) { Mover(item).OnPointerUp(Em(item.transform().position())); }
    Linhas Ocupacao() {
        Linhas out;
        Transform& g = w.Find("Maleta3D/Grade")->transform();
        for (int i = 0; i < g.childCount(); ++i) {
            std::string r;
            for (int j = 0; j < g.GetChild(i)->childCount(); ++j)
                r += g.GetChild(i)->GetChild(j)->gameObject().CompareTag("slot_ocupado") ? '#' : '.';
            out.push_back(r);
        }
        return out;
    }
    std::vector<std::string> Trace() { return w.Log().Lines(LogLevel::Info); }
};

void Perto(Vector3 a, Vector3 b) {
    EXPECT_LT(Vector3::Distance(a, b), 1e-4f) << a.ToString() << " vs " << b.ToString();
}

TEST(MoverItem, LiftingFreesTheSlotsAndDroppingBackRetakesThem) {
    Cena c;
    SceneObject& a = c.Colocar();
    EXPECT_EQ(c.Ocupacao(), (Linhas{"##..", "....", "...."}));
    c.Levantar(a);
    EXPECT_EQ(c.Ocupacao(), (Linhas{"....", "....", "...."}));
    c.Arrastar(a, 0.2f, 0.1f);
    Perto(a.transform().position(), {0.2f, 0, 0.1f});
    c.Soltar(a);
    EXPECT_EQ(c.Trace(), (std::vector<std::string>{"superficie", "item posicionado"}));
    EXPECT_EQ(c.Ocupacao(), (Linhas{"##..", "....", "...."}));
    Perto(a.transform().position(), {0, 0, 0});  // snapped onto the slot under probe point 0
}

TEST(MoverItem, DroppingOnFreeSlotsMovesTheItemThereAndRemembersIt) {
    Cena c;
    SceneObject& a = c.Colocar();
    c.Levantar(a);
    c.Arrastar(a, 1.3f, 1.8f);  // probes over (row 2, columns 1 and 2)
    c.Soltar(a);
    EXPECT_EQ(c.Ocupacao(), (Linhas{"....", "....", ".##."}));
    Perto(a.transform().position(), {1, 0, 2});
    // The new place is the one it returns to now.
    SceneObject& b = c.Colocar();
    EXPECT_EQ(c.Ocupacao(), (Linhas{"##..", "....", ".##."}));
    c.Levantar(a);
    c.Arrastar(a, 0.0f, 0.0f);
    c.Soltar(a);
    Perto(a.transform().position(), {1, 0, 2});
    EXPECT_EQ(c.Ocupacao(), (Linhas{"##..", "....", ".##."}));
    (void)b;
}

TEST(MoverItem, DroppingOntoAnotherItemReturnsItToWhereItLay) {
    struct Caso {
        const char* nome;
        float x, z;                      // where B's root is dropped
        std::vector<std::string> trace;  // after the drag's own line
    };
    const std::vector<Caso> casos = {
        // Probe point 0 lands on A's second slot.
        {"primeira_sonda_ocupada",
         1.0f,
         0.0f,
         {"item não compativel com o espaço, retornando a posição inicial anterior"}},
        // Probe point 0 is off the grid and skipped; probe point 1 lands on A.
        {"sonda_fora_depois_ocupada",
         -0.9f,
         0.1f,
         {"slots não atingidos pelos gatilhos",
          "item não compativel com o espaço, retornando a posição inicial anterior"}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        Cena c;
        c.Colocar();
        SceneObject& b = c.Colocar();
        EXPECT_EQ(c.Ocupacao(), (Linhas{"####", "....", "...."}));
        const Vector3 antes = b.transform().position();
        c.Levantar(b);
        c.Arrastar(b, k.x, k.z);
        c.Soltar(b);
        std::vector<std::string> esperado{"superficie"};
        esperado.insert(esperado.end(), k.trace.begin(), k.trace.end());
        EXPECT_EQ(c.Trace(), esperado);
        Perto(b.transform().position(), antes);
        EXPECT_EQ(c.Ocupacao(), (Linhas{"####", "....", "...."}));
    }
}

TEST(MoverItem, OffTheSurfaceTheItemStopsFollowingUntilItIsBack) {
    Cena c;
    SceneObject& a = c.Colocar();
    c.Levantar(a);
    c.Arrastar(a, 2.0f, 1.0f);
    c.Arrastar(a, 40.0f, 1.0f);  // far beyond the surface
    c.Arrastar(a, 40.0f, 30.0f);
    Perto(a.transform().position(), {2, 0, 1});
    c.Arrastar(a, 1.0f, 2.0f);
    Perto(a.transform().position(), {1, 0, 2});
    EXPECT_EQ(c.Trace(),
              (std::vector<std::string>{"superficie", "maleta não encontrada", "maleta não encontrada", "superficie"}));
}

// A drop that does not lie wholly on the grid goes back, whichever probe point is off it: left
// loose, it would cover free cells nobody holds.
TEST(MoverItem, ADropPartlyOffTheGridGoesBackWhereItLay) {
    struct Caso {
        const char* nome;
        float x, z;
    };
    for (const Caso k : {Caso{"ultima_sonda_fora", 3.1f, 1.0f}, Caso{"primeira_sonda_fora", -0.9f, 1.0f}}) {
        SCOPED_TRACE(k.nome);
        Cena c;
        SceneObject& a = c.Colocar();
        c.Levantar(a);
        c.Arrastar(a, k.x, k.z);
        c.Soltar(a);
        EXPECT_EQ(c.Trace(), (std::vector<std::string>{
                                 "superficie", "slots não atingidos pelos gatilhos",
                                 "item não compativel com o espaço, retornando a posição inicial anterior"}));
        Perto(a.transform().position(), {0, 0, 0});
        EXPECT_EQ(c.Ocupacao(), (Linhas{"##..", "....", "...."}));
    }
}

// The whole gesture as the phone delivers it: a finger on the grab handle, seen through the
// case camera, slid over the surface and lifted.
TEST(MoverItem, AFingerThroughTheCaseCameraLiftsDragsAndDrops) {
    Cena c;
    SceneObject& a = c.Colocar();
    auto tela = [&](Vector3 mundo) { return c.Em(mundo).position; };
    c.w.Touch(0, TouchPhase::Began, tela({0.5f, 0.4f, 0.0f}));  // the top of the handle
    c.w.Step();
    EXPECT_EQ(c.Ocupacao(), (Linhas{"....", "....", "...."}));
    c.w.Touch(0, TouchPhase::Moved, tela({2.1f, kTopoSuperficie, 1.9f}));
    c.w.Step();
    Perto(a.transform().position(), {2.1f, 0, 1.9f});
    c.w.Touch(0, TouchPhase::Ended, tela({2.1f, kTopoSuperficie, 1.9f}));
    c.w.Step();
    EXPECT_EQ(c.Trace(), (std::vector<std::string>{"superficie", "item posicionado"}));
    EXPECT_EQ(c.Ocupacao(), (Linhas{"....", "....", "..##"}));
    Perto(a.transform().position(), {2, 0, 2});
}

}  // namespace
