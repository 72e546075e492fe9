// The shipped village's weapon row as laid out on a desktop window, a 20:9 phone and a 4:3
// tablet: the ammunition counts read under the chosen weapon's own button, one gold frame marks
// the choice, and nothing the counts show meets a control or the hint panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"
#include "support/VillageTest.h"

namespace {

struct Screen {
    const char* what;
    int w, h;
    float dpi;
};

bool Meet(const Rect& a, const Rect& b) {
    return a.x + 0.5f < b.x + b.width && b.x + 0.5f < a.x + a.width && a.y + 0.5f < b.y + b.height &&
           b.y + 0.5f < a.y + a.height;
}
bool Inside(const Rect& in, const Rect& out) {
    return in.x >= out.x - 0.5f && in.y >= out.y - 0.5f && in.x + in.width <= out.x + out.width + 0.5f &&
           in.y + in.height <= out.y + out.height + 0.5f;
}

// The shipped village (VillageTest), with this screen's own HUD helpers.
class AmmoBesideWeaponTest : public VillageTest {
protected:
    SceneObject& Hud(const std::string& path) {
        Transform* t = w.Find("HUD")->transform().Find("Todas/" + path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    void Tap(const std::string& path) {
        const Vector2 at = ScreenRectOf(Hud(path)).center();
        w.Touch(9, TouchPhase::Began, at);
        w.Step();
        w.Touch(9, TouchPhase::Ended, at);
        w.StepFrames(2);
    }
    // Everything carried: the shotgun as its pick-up leaves it, and grenades of every kind.
    void CarryAll() {
        Hud("Armas/BotaoEscopeta").SetActive(true);
        Hud("Contadores/Escopeta").SetActive(true);
        w.Find("Sistemas/MunicaoEscopeta")->GetComponent<SistemaMunicao>()->balasReserva = 12;
        for (const char* g : {"Sistemas/Granadas1", "Sistemas/Granadas2", "Sistemas/Granadas3"})
            w.Find(g)->GetComponent<MunicaoGN>()->granadas = 2;
        w.StepFrames(2);
    }
    std::vector<SceneObject*> Shown(std::initializer_list<const char*> paths) {
        std::vector<SceneObject*> out;
        for (const char* p : paths)
            if (SceneObject& o = Hud(p); o.activeInHierarchy()) out.push_back(&o);
        return out;
    }
};

TEST_F(AmmoBesideWeaponTest, TheCountsReadUnderTheChosenWeaponAndMeetNothing) {
    CarryAll();
    const Screen screens[] = {{"16:9", 1280, 720, 0}, {"20:9", 2400, 1080, 438.6f}, {"4:3", 2048, 1536, 256.0f}};
    struct Choice {
        const char* button;
        const char* reserve;  // the reserve shown beside the magazine (none for grenades)
        const char* hidden;   // the other firearm's, not shown
    };
    const Choice choices[] = {{"Armas/BotaoPistola", "Contadores/Reserva", "Contadores/Escopeta/Reserva2"},
                              {"Armas/BotaoEscopeta", "Contadores/Escopeta/Reserva2", "Contadores/Reserva"},
                              {"Armas/BotaoGranada1", nullptr, nullptr},
                              {"Armas/BotaoGranada2", nullptr, nullptr},
                              {"Armas/BotaoGranada3", nullptr, nullptr}};
    const Rect dica = ScreenRectOf(Hud("Dica"));
    for (const Screen& s : screens) {
        w->input().SetScreenSize(s.w, s.h);
        w->input().SetScreenDpi(s.dpi);
        w.Step();
        for (const Choice& c : choices) {
            SCOPED_TRACE(std::string(s.what) + " " + c.button);
            Tap(c.button);
            const Rect botao = ScreenRectOf(Hud(c.button));
            std::vector<SceneObject*> counts =
                Shown({"Contadores/Pente", "Contadores/Barra", "Contadores/Reserva", "Contadores/Escopeta/Reserva2"});
            ASSERT_FALSE(counts.empty());
            ASSERT_TRUE(Hud("Contadores/Pente").activeInHierarchy());
            if (c.reserve) {
                EXPECT_TRUE(Hud(c.reserve).activeInHierarchy());
                EXPECT_FALSE(Hud(c.hidden).activeInHierarchy());
            } else {
                EXPECT_EQ(counts.size(), 1u) << "a grenade's count stands alone";
            }
            // Under the button: within its width, the top just below its foot.
            for (SceneObject* o : counts) {
                const Rect r = ScreenRectOf(*o);
                EXPECT_GE(r.x, botao.x - 0.5f) << o->path();
                EXPECT_LE(r.x + r.width, botao.x + botao.width + 0.5f) << o->path();
                EXPECT_LE(r.y + r.height, botao.y + 0.5f) << o->path();
                EXPECT_GE(r.y + r.height, botao.y - 0.08f * static_cast<float>(s.h)) << o->path();
                EXPECT_FALSE(Meet(r, dica)) << o->path() << " meets the hint panel";
                for (SceneObject* other : counts)
                    if (other != o) {
                        EXPECT_FALSE(Meet(r, ScreenRectOf(*other))) << o->path() << " " << other->path();
                    }
                for (Graphic* g : w->FindObjectsOfType<Graphic>(false))
                    if ((dynamic_cast<Button*>(g) || dynamic_cast<VirtualJoystick*>(g)) &&
                        g->gameObject().activeInHierarchy() && g->gameObject().path().rfind("HUD/Todas/", 0) == 0) {
                        EXPECT_FALSE(Meet(r, g->screenRect())) << o->path() << " meets " << g->gameObject().path();
                    }
            }
        }
    }
}

// One mark of the choice: a single gold frame round the chosen button, every rule's mark that
// shows inside it, and none under a slot whose weapon is not carried.
TEST_F(AmmoBesideWeaponTest, OneFrameMarksTheChoiceAndAnEmptySlotShowsNothing) {
    // The shotgun not taken yet, though it has shells in reserve (its rule's mark is switched on).
    w.Find("Sistemas/MunicaoEscopeta")->GetComponent<SistemaMunicao>()->balasReserva = 12;
    w.Find("Sistemas/Granadas1")->GetComponent<MunicaoGN>()->granadas = 2;
    w.StepFrames(2);
    ASSERT_TRUE(Hud("Armas/FundoEscopeta/MarcaEscopeta").activeSelf());
    const char* frames[] = {"Armas/FundoPistola", "Armas/FundoEscopeta", "Armas/FundoGranada"};
    const char* marks[] = {"Armas/FundoPistola/MarcaPistola", "Armas/FundoEscopeta/MarcaEscopeta",
                           "Armas/FundoGranada/MarcaGranada1", "Armas/FundoGranada/MarcaGranada2",
                           "Armas/FundoGranada/MarcaGranada3"};
    for (const char* button : {"Armas/BotaoPistola", "Armas/BotaoGranada1"}) {
        SCOPED_TRACE(button);
        Tap(button);
        std::vector<SceneObject*> shown;
        for (const char* f : frames)
            if (Hud(f).activeInHierarchy()) shown.push_back(&Hud(f));
        ASSERT_EQ(shown.size(), 1u);
        const Rect frame = ScreenRectOf(*shown[0]);
        EXPECT_TRUE(Inside(ScreenRectOf(Hud(button)), frame));
        // The frame is one slot wide: it frames this button and no other.
        for (const char* other : {"Armas/BotaoPistola", "Armas/BotaoGranada1", "Armas/BotaoGranada2"})
            if (std::string(other) != button) {
                EXPECT_FALSE(Inside(ScreenRectOf(Hud(other)), frame)) << other;
            }
        for (const char* m : marks)
            if (Hud(m).activeInHierarchy()) {
                EXPECT_TRUE(Inside(ScreenRectOf(Hud(m)), frame)) << m;
            }
        EXPECT_FALSE(Hud("Armas/FundoEscopeta/MarcaEscopeta").activeInHierarchy());
    }
}

}  // namespace

// The last explosive grenade thrown, its button leaves the row: the frame that marked it goes
// dark with it instead of glowing over the empty slot.
TEST_F(AmmoBesideWeaponTest, TheLastGrenadeThrownTakesItsFramesGlowWithIt) {
    w.Find("Sistemas/Granadas1")->GetComponent<MunicaoGN>()->granadas = 1;
    w.StepFrames(2);
    ASSERT_TRUE(Hud("Armas/BotaoGranada1").activeInHierarchy());
    Tap("Armas/BotaoGranada1");
    const Image* glow = Hud("Armas/FundoGranada").GetComponent<Image>();
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->enabled() && glow->gameObject().activeInHierarchy()) << "the chosen kind is framed";
    Tap("BotaoMira");
    w.StepFor(0.5f);
    Tap("BotaoFogo");
    w.StepFor(3.0f);
    EXPECT_EQ(w.Find("Sistemas/Granadas1")->GetComponent<MunicaoGN>()->granadas, 0);
    ASSERT_FALSE(Hud("Armas/BotaoGranada1").activeInHierarchy()) << "the empty kind's button stays";
    EXPECT_FALSE(glow->enabled() && glow->gameObject().activeInHierarchy()) << "a frame glows over an empty slot";
}
