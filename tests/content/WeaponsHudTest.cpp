// The village's weapons as a player meets them: fingers on the HUD's buttons, the character's
// own controller playing the shots, the sounds its clips and behaviours make.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "combat/Laser.h"
#include "combat/SistemaMunicao.h"
#include "combat/TrocaArmas.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"
#include "support/TestWorld.h"

namespace {

class WeaponsHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerController::mira = false;
        PlayerController::ataque = false;
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        if (SceneObject* o = w.Find("Aldroks/Grupo")) o->SetActive(false);
        player = w.Find("Tolvo");
        anim = player->GetComponent<Animator>();
        vida = player->GetComponent<VidaJogador>();
        armas = player->GetComponent<TrocaArmas>();
        pistola = w.Find("Sistemas/MunicaoPistola")->GetComponent<SistemaMunicao>();
        escopeta = w.Find("Sistemas/MunicaoEscopeta")->GetComponent<SistemaMunicao>();
        somArmas = w.Find("Tolvo/Sons/Armas")->GetComponent<AudioSource>();
        somDano = w.Find("Tolvo/Sons/Dano")->GetComponent<AudioSource>();
    }

    SceneObject& Hud(const std::string& path) {
        Transform* t = w.Find("HUD")->transform().Find("Todas/" + path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    // A press and a release on the button's centre; the sounds each frame starts are noted.
    void Tap(const std::string& path) {
        SceneObject& b = Hud(path);
        ASSERT_TRUE(b.activeInHierarchy()) << path;
        const Vector2 at = ScreenRectOf(b).center();
        w.Touch(9, TouchPhase::Began, at);
        Step();
        w.Touch(9, TouchPhase::Ended, at);
        Step();
    }
    void Step() {
        w.Step();
        for (AudioSource* s : {somArmas, somDano})
            for (const AudioSource::Voice& v : s->voices()) heard.insert({v.id, v.clip.name()});
    }
    void StepFor(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) Step();
    }
    int Heard(const std::string& clip) const {
        int n = 0;
        for (const auto& [id, name] : heard) n += name == clip;
        return n;
    }
    // The layer the switcher weighs in, and whether it plays `state`.
    bool WeightedLayerPlays(const char* state) const {
        for (int i = 1; i < anim->layerCount(); ++i)
            if (anim->GetLayerWeight(i) > 0.5f) return anim->GetCurrentAnimatorStateInfo(i).IsName(state);
        return false;
    }
    // Aims (if not aiming yet) and fires once; true when the weighted layer played the shot.
    bool Fire() {
        if (!PlayerController::mira) Tap("BotaoMira");
        StepFor(0.3f);
        bool shot = false;
        Tap("BotaoFogo");
        for (int i = 0; i < 20; ++i) {
            Step();
            shot = shot || WeightedLayerPlays("Shoot");
        }
        StepFor(1.2f);  // the fire-rate lock reopens
        return shot;
    }
    // The shotgun as its pick-up leaves it: its button and counters shown, shells in reserve.
    void TakeShotgun() {
        Hud("Armas/BotaoEscopeta").SetActive(true);
        Hud("Contadores/Escopeta").SetActive(true);
        escopeta->balasReserva = 12;
    }

    TestWorld w;
    SceneObject* player = nullptr;
    Animator* anim = nullptr;
    VidaJogador* vida = nullptr;
    TrocaArmas* armas = nullptr;
    SistemaMunicao* pistola = nullptr;
    SistemaMunicao* escopeta = nullptr;
    AudioSource* somArmas = nullptr;
    AudioSource* somDano = nullptr;
    std::set<std::pair<uint64_t, std::string>> heard;
};

TEST_F(WeaponsHudTest, AfterTheReloadButtonTheNextShotSoundsAndPlays) {
    Tap("Armas/BotaoPistola");
    ASSERT_TRUE(Fire());
    ASSERT_EQ(Heard("tiro_pistola"), 1);
    ASSERT_EQ(pistola->balasNoPente, 9);

    const int reserva = pistola->balasReserva;
    Tap("BotaoRecarga");
    EXPECT_EQ(pistola->balasNoPente, 10);
    EXPECT_EQ(pistola->balasReserva, reserva - 1);
    EXPECT_EQ(Heard("recarga_pistola"), 1);
    EXPECT_TRUE(WeightedLayerPlays("Reload"));
    StepFor(1.0f);
    EXPECT_FALSE(anim->GetBool("Recarga"));
    EXPECT_TRUE(Hud("BotaoFogo").GetComponent<Button>()->interactable);

    EXPECT_TRUE(Fire());
    EXPECT_EQ(Heard("tiro_pistola"), 2);
    EXPECT_EQ(pistola->balasNoPente, 9);
}

// Each weapon button and the reload button do their work once per press.
TEST_F(WeaponsHudTest, OnePressIsOneSelectionAndOneReload) {
    TakeShotgun();
    Tap("Armas/BotaoEscopeta");
    EXPECT_TRUE(armas->arma2);
    EXPECT_EQ(Heard("troca_arma"), 1);
    Tap("Armas/BotaoPistola");
    EXPECT_TRUE(armas->arma1);
    EXPECT_EQ(Heard("troca_arma"), 2);

    pistola->balasNoPente = 4;
    Tap("BotaoRecarga");
    EXPECT_EQ(Heard("recarga_pistola"), 1);
    EXPECT_EQ(pistola->balasNoPente, 10);
}

// At full health and hurt (63 or less) alike, each firearm's shot plays its clip, sounds once,
// and a hit shows the hurt reaction with one hurt sound.
TEST_F(WeaponsHudTest, ShotsSoundAndHitsShowAtEveryHealth) {
    TakeShotgun();
    struct Case {
        const char* button;
        const char* shot;
        float dano;  // taken before firing, from 100
    };
    for (const Case& c :
         {Case{"Armas/BotaoPistola", "tiro_pistola", 10}, Case{"Armas/BotaoPistola", "tiro_pistola", 40},
          Case{"Armas/BotaoEscopeta", "tiro_escopeta", 10}, Case{"Armas/BotaoEscopeta", "tiro_escopeta", 45}}) {
        SCOPED_TRACE(std::string(c.button) + " after " + std::to_string(c.dano));
        vida->vidaAtual = 100;
        Tap(c.button);
        StepFor(0.2f);
        heard.clear();
        vida->DiminuirVida(c.dano);
        bool hurt = false;
        for (int i = 0; i < 20; ++i) {
            Step();
            hurt = hurt || WeightedLayerPlays("Hurt");
        }
        EXPECT_TRUE(hurt);
        StepFor(0.8f);
        EXPECT_EQ(Heard("dano_jogador"), 1);

        EXPECT_TRUE(Fire());
        EXPECT_EQ(Heard(c.shot), 1);
    }
}

// With the shotgun chosen, each count on the HUD sits on or under its weapon's button, and the
// chosen weapon's button is framed, not covered.
TEST_F(WeaponsHudTest, EveryCountOnTheHudSaysWhatItCounts) {
    TakeShotgun();
    pistola->balasReserva = 30;
    Tap("Armas/BotaoEscopeta");
    Step();

    std::vector<Text*> shown;
    for (Text* t : w->FindObjectsOfType<Text>(false))
        if (t->gameObject().activeInHierarchy() && !t->text.empty()) shown.push_back(t);
    auto count = [&](const char* path) -> Text& { return *Hud(path).GetComponent<Text>(); };

    // The counts read under the chosen weapon's own button (its icon and name), the handgun's
    // reserve is not shown beside the shotgun's magazine.
    const Rect botao = ScreenRectOf(Hud("Armas/BotaoEscopeta"));
    auto under = [&](const Text& t) {
        const Rect r = ScreenRectOf(t.gameObject());
        return r.x >= botao.x - 0.5f && r.x + r.width <= botao.x + botao.width + 0.5f &&
               r.y + r.height <= botao.y + 0.5f && r.y + r.height >= botao.y - r.height;
    };
    EXPECT_EQ(std::stoi(count("Contadores/Pente").text), escopeta->balasNoPente);
    EXPECT_TRUE(under(count("Contadores/Pente")));
    EXPECT_TRUE(under(count("Contadores/Escopeta/Reserva2")));
    EXPECT_FALSE(Hud("Contadores/Reserva").activeInHierarchy());

    // Every place showing the shells' 12 is on the shotgun's button or under it.
    for (Text* t : shown) {
        if (t->text != "12") continue;
        const Vector2 c = ScreenRectOf(t->gameObject()).center();
        EXPECT_TRUE(botao.Contains(c) || under(*t)) << t->gameObject().path();
    }

    // The selection's mark is drawn before the button (behind it), and larger than it.
    SceneObject& fundo = Hud("Armas/FundoEscopeta");
    ASSERT_TRUE(fundo.activeInHierarchy());
    const auto& row = Hud("Armas").transform().children();
    auto index = [&](SceneObject& o) { return std::find(row.begin(), row.end(), &o.transform()) - row.begin(); };
    EXPECT_LT(index(fundo), index(Hud("Armas/BotaoEscopeta")));
    const Rect marca = ScreenRectOf(fundo);
    EXPECT_GT(marca.width, botao.width);
    EXPECT_GT(marca.height, botao.height);
}

TEST_F(WeaponsHudTest, TheLaserGoesOutWithThePlayer) {
    Tap("BotaoMira");
    StepFor(0.3f);
    const auto lasers = w->FindObjectsOfType<Laser>(true);
    ASSERT_EQ(lasers.size(), 1u);
    SceneObject& laser = lasers[0]->gameObject();
    ASSERT_TRUE(laser.activeInHierarchy());
    SceneObject& ponto = *lasers[0]->pontoLaser;

    vida->DiminuirVida(100);
    StepFor(7.0f);
    ASSERT_TRUE(w.Find("HUD")->transform().Find("GameOver")->gameObject().activeInHierarchy());
    EXPECT_FALSE(laser.activeInHierarchy());
    EXPECT_FALSE(ponto.activeInHierarchy());
}

}  // namespace
