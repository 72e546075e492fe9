// The village's case as the player sees it: each item drawn as its picture, and a touch on an item
// naming it with its count, through the HUD, the case camera and the real pointer rays.
#include <gtest/gtest.h>

#include "combat/SistemaMunicao.h"
#include "engine/render/ProceduralTextures.h"
#include "inventory/RotuloItem.h"
#include "platform/Camera.h"
#include "platform/Rendering.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"
#include "support/VillageTest.h"

namespace {

// The shipped village (VillageTest), with this screen's own HUD helpers.
class CaseLabelTest : public VillageTest {
protected:
    SceneObject& Hud(const std::string& path) {
        Transform* t = w.Find("HUD")->transform().Find(path);
        if (!t) throw std::runtime_error("no HUD/" + path);
        return t->gameObject();
    }
    void Finger(TouchPhase phase, Vector2 at) {
        w.Touch(1, phase, at);
        w.Step();
    }
    void OpenCase() {
        const Vector2 at = ScreenRectOf(Hud("Todas/BotaoMaleta")).center();
        Finger(TouchPhase::Began, at);
        Finger(TouchPhase::Ended, at);
        ASSERT_TRUE(Hud("TelaMaleta").activeSelf());
        w.Step();
    }
    Vector2 OnScreen(const SceneObject& o) {
        Camera& cam = *Hud("TelaMaleta/Maleta/camera_da_maleta").GetComponent<Camera>();
        const Vector3 s = cam.WorldToScreenPoint(o.transform().position());
        return {s.x, s.y};
    }
    Text& Label() { return *Hud("TelaMaleta/Rotulo").GetComponent<Text>(); }
    SistemaMunicao& Handgun() { return *w.Find("Sistemas/MunicaoPistola")->GetComponent<SistemaMunicao>(); }
};

TEST_F(CaseLabelTest, EachItemIsDrawnAsItsPicture) {
    const std::pair<const char*, const char*> looks[] = {{"Pistola", "icone_pistola"},
                                                         {"Escopeta", "icone_espingarda_deitada"},
                                                         {"Erva", "icone_erva"},
                                                         {"Municao", "icone_balas_pistola"},
                                                         {"Granada", "icone_granada1"}};
    for (const auto& [item, icon] : looks) {
        SCOPED_TRACE(item);
        // The body the case turns: its picture turns with it.
        Transform& corpo = Hud(std::string("TelaMaleta/Maleta/") + item + "/corpo").transform();
        std::vector<std::string> textures;
        for (Transform* c : corpo.children())
            if (const MeshRenderer* r = c->gameObject().GetComponent<MeshRenderer>())
                textures.push_back(r->material().texture);
        EXPECT_EQ(textures, std::vector<std::string>{icon});
        EXPECT_TRUE(ProceduralTextures::Known(icon));
    }
}

TEST_F(CaseLabelTest, TouchingAnItemNamesItWithItsCountNearIt) {
    OpenCase();
    Text& label = Label();
    EXPECT_FALSE(label.gameObject().activeSelf());
    // Loaded rounds for the handgun itself, the reserve for its box of rounds: different counts.
    Handgun().balasNoPente = 7;
    Handgun().balasReserva = 23;
    struct Case {
        const char* item;
        const char* shown;
    } const cases[] = {{"Pistola", "Pistola: 7"}, {"Municao", "Balas de pistola: 23"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        SceneObject& pega = Hud(std::string("TelaMaleta/Maleta/") + c.item + "/pega");
        Transform& icone = Hud(std::string("TelaMaleta/Maleta/") + c.item + "/corpo/Icone").transform();
        const float deitado = icone.position().y;
        const Vector2 at = OnScreen(pega);
        Finger(TouchPhase::Began, at);
        w.Step();
        // Lifted towards the case camera, so it is drawn over the items it crosses.
        EXPECT_NEAR(icone.position().y, deitado + RotuloItem::Erguer, 1e-4f);
        ASSERT_TRUE(label.gameObject().activeInHierarchy());
        EXPECT_EQ(label.text, c.shown);
        // Just above the item, not across the screen from it.
        const Rect r = ScreenRectOf(label.gameObject());
        EXPECT_NEAR(r.center().x, at.x, 5.0f);
        EXPECT_GT(r.center().y, at.y);
        EXPECT_LT(r.center().y - at.y, 150.0f);
        Finger(TouchPhase::Ended, at);
        // The drag still works: the item lay back on its own cells, its picture with it.
        EXPECT_EQ(w.Log().Lines(LogLevel::Info).back(), "item posicionado");
        EXPECT_NEAR(icone.position().y, deitado, 1e-4f);
        // Still there for a moment after the finger lifts, then gone.
        w.StepFrames(30);
        EXPECT_TRUE(label.gameObject().activeSelf());
        EXPECT_EQ(label.text, c.shown);
        w.StepFrames(static_cast<int>(RotuloItem::Demora * 60) + 10);
        EXPECT_FALSE(label.gameObject().activeSelf());
    }
}

}  // namespace
