// The case shows what the player holds: the handgun always, the shotgun once it has been taken,
// the herb while herbs are held, the explosive grenade while one is held, the handgun ammunition
// while the handgun has a reserve.
#include <gtest/gtest.h>

#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "player/VidaJogador.h"
#include "support/TestWorld.h"

namespace {

class CaseContentsTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    bool Shown(const std::string& item) { return Hud("TelaMaleta/Maleta/" + item).activeSelf(); }
    void Click(const std::string& path) {
        Hud(path).GetComponent<Button>()->Click();
        w.Step();
    }
    void OpenCase() { Click("Todas/BotaoMaleta"); }
    void CloseCase() { Click("TelaMaleta/Fechar"); }

    TestWorld w;
};

TEST_F(CaseContentsTest, TheShotgunShowsOnlyOnceTaken) {
    OpenCase();
    EXPECT_TRUE(Shown("Pistola"));
    EXPECT_FALSE(Shown("Escopeta"));
    CloseCase();

    // Take it through the dialog, as a player does, standing at the pick-up.
    SceneObject* tolvo = w.Find("Tolvo");
    ASSERT_TRUE(tolvo);
    tolvo->transform().SetPosition({15.0f, 0.1f, 7.6f});
    w.StepFor(0.3f);
    ASSERT_TRUE(Hud("Todas/BotaoInteragir").activeSelf());
    Click("Todas/BotaoInteragir");
    ASSERT_TRUE(Hud("TelaPickUp").activeSelf());
    Click("TelaPickUp/Sim");
    w.StepFrames(2);

    OpenCase();
    EXPECT_TRUE(Shown("Escopeta"));
    EXPECT_TRUE(Shown("Pistola"));
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
}

TEST_F(CaseContentsTest, HerbGrenadeAndAmmunitionFollowTheirCounts) {
    auto& vida = *w.Find("Tolvo")->GetComponent<VidaJogador>();
    auto& granadas = *w.Find("Sistemas/Granadas1")->GetComponent<MunicaoGN>();
    auto& pistola = *w.Find("Sistemas/MunicaoPistola")->GetComponent<SistemaMunicao>();
    struct Case {
        int herbs, grenades, reserve;
    };
    for (const Case c : {Case{0, 1, 30}, Case{1, 0, 0}, Case{2, 3, 5}, Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.herbs << " herbs, " << c.grenades << " grenades, " << c.reserve
                                        << " rounds");
        vida.ervaVerde = c.herbs;
        granadas.granadas = c.grenades;
        pistola.balasReserva = c.reserve;
        w.StepFrames(2);
        OpenCase();
        EXPECT_EQ(Shown("Erva"), c.herbs > 0);
        EXPECT_EQ(Shown("Granada"), c.grenades > 0);
        EXPECT_EQ(Shown("Municao"), c.reserve > 0);
        CloseCase();
    }
}

}  // namespace
