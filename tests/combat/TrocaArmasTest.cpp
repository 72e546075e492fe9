/*
 * Clicks the weapon buttons of a scene built from JSON and checks what the switcher does with the
 * selection. A click acts at once: it sets the weapon flags, shows the parts that belong to the
 * weapon and plays the equip sound. The animator layer and the laser's pose are instead worked out
 * again in every frame from those flags, so tests of these step the world before they look. Small
 * helpers turn the flags, the active objects and the full-weight layers into strings, so that one
 * comparison also catches anything left on by mistake.
 */
#include <gtest/gtest.h>

#include <map>

#include "CombatTestSupport.h"
#include "combat/TrocaArmas.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/UI.h"
#include "player/VidaJogador.h"

namespace {

// Each name serves both as an object in the scene and as the switcher's field that refers to it,
// so the two must stay equal. The order here is also the order in which Ativos lists them, and the
// expected strings follow it.
constexpr const char* kObjetos[] = {"objGranada1", "objGranada2", "objGranada3", "objHandgun", "objShotgun",
                                    "granada1EUI", "granada2EUI", "granada3EUI", "handgunUI",  "shotgunUI",
                                    "granadaBack", "pistolaBack", "shotgunBack"};

class TrocaArmasTest : public ::testing::Test {
protected:
    // Builds the scene text from kObjetos, then keeps the objects the tests need and runs one
    // frame. Both generated strings end in a comma, which is why they are pasted in front of
    // further entries.
    void SetUp() override {
        ResetClassWide();
        DefineClip(w, "equipa", 0.2f);
        std::string objetos, links;
        for (const char* o : kObjetos) {
            objetos += std::string(R"({"name": ")") + o + R"("},)";
            links += std::string(R"(")") + o + R"(": {"ref": ")" + o + R"("},)";
        }
        w.AddObjects(R"({"objects": [)" + objetos + R"(
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Handgun", "components": [{"type": "Button"}]},
            {"name": "Shotgun", "components": [{"type": "Button"}]},
            {"name": "GN1", "components": [{"type": "Button"}]},
            {"name": "GN2", "components": [{"type": "Button"}]},
            {"name": "GN3", "components": [{"type": "Button"}]},
            {"name": "Recarga", "components": [{"type": "Button"}]}]},
          {"name": "Laser"},
          {"name": "Player", "components": [
            {"type": "Animator", "controller": "jogador"},
            {"type": "AudioSource", "playOnAwake": false},
            {"type": "VidaJogador", "enabled": false},
            {"type": "TrocaArmas", )" +
                     links + R"(
             "laser": {"ref": "Laser"}, "handgunLaser": {"ref": "Player/MaoDireita/Pistola"},
             "shotgunLaser": {"ref": "Player/MaoDireita/Escopeta"},
             "audioSource": {"ref": "Player"}, "somAquipaArma": "equipa",
             "handGun": {"ref": "Canvas/Handgun"}, "shotGun": {"ref": "Canvas/Shotgun"},
             "_btn_Granada1": {"ref": "Canvas/GN1"}, "_btn_Granada2": {"ref": "Canvas/GN2"},
             "_btn_Granada3": {"ref": "Canvas/GN3"}, "recargaButton": {"ref": "Canvas/Recarga"},
             "animator": {"ref": "Player"}, "vidaJogador": {"ref": "Player"}}]
           , "children": [{"name": "MaoDireita", "position": [0.3, 1.2, 0.2], "rotation": [0, 30, 0], "children": [
              {"name": "Pistola", "position": [0, 0, 0.1], "rotation": [0, -90, 0]},
              {"name": "Escopeta", "position": [0, 0.1, 0.3], "rotation": [-90, 0, 0]}]}]}]})");
        for (const char* o : kObjetos) objetos_[o] = w.Find(o);  // found while still active
        // Kept from the start for the same reason: the switcher hides this button while a grenade
        // is selected.
        recarga_ = w.Find("Canvas/Recarga");
        armas = w.Find("Player")->GetComponent<TrocaArmas>();
        anim = w.Find("Player")->GetComponent<Animator>();
        som = w.Find("Player")->GetComponent<AudioSource>();
        // Set by hand because the health component is disabled. 100 is above the injured threshold
        // of 63, so tests start in the healthy posture.
        w.Find("Player")->GetComponent<VidaJogador>()->vidaAtual = 100;
        w.Step();  // the switcher listens to its buttons
    }
    void TearDown() override { ResetClassWide(); }

    // Goes through the Button, so the switcher's own listener is tested too. The effects on flags
    // and objects can be read without a step.
    void Clicar(const char* botao) { w.Find(std::string("Canvas/") + botao)->GetComponent<Button>()->Click(); }
    [[nodiscard]] std::string Ativos() {
        std::string s;
        for (const char* o : kObjetos)
            if (objetos_[o]->activeSelf()) s += std::string(s.empty() ? "" : " ") + o;
        return s;
    }
    // One digit for each flag in the order arma1, arma2, granada, granada1, granada2, granada3;
    // for example, 001010 is a grenade of the second kind.
    [[nodiscard]] std::string Flags() const {
        std::string s;
        for (bool f : {armas->arma1, armas->arma2, armas->granada, armas->granada1, armas->granada2, armas->granada3})
            s += f ? '1' : '0';
        return s;
    }
    // Lists each layer whose weight is exactly 1. If an old layer were not taken down when a new
    // one is chosen, both names would appear and the comparison would fail.
    [[nodiscard]] std::string CamadaAtiva() const {
        std::string s;
        for (int i = 0; i < anim->layerCount(); ++i)
            if (anim->GetLayerWeight(i) == 1.0f) s += (s.empty() ? "" : " ") + anim->GetLayerName(i);
        return s;
    }

    TestWorld w{CombatContent()};
    std::map<std::string, Ref<SceneObject>> objetos_;
    Ref<SceneObject> recarga_;
    TrocaArmas* armas = nullptr;
    Animator* anim = nullptr;
    AudioSource* som = nullptr;
};

TEST_F(TrocaArmasTest, EachButtonSelectsItsWeaponAndShowsOnlyItsParts) {
    struct Caso {
        const char* botao;
        const char* flags;  // arma1 arma2 granada granada1 granada2 granada3
        const char* ativos;
        bool recarga;
    };
    // The rows run in order on one switcher and depend on it: the handgun row expects the grenade
    // kind left by the row before, 100010 and not 100000. Moving a row changes the flags its
    // neighbours must expect.
    const Caso casos[] = {
        {"GN2", "001010", "objGranada2 granada2EUI granadaBack", false},
        {"Handgun", "100010", "objHandgun handgunUI pistolaBack", true},  // the kind stays as it was
        {"GN1", "001100", "objGranada1 granada1EUI granadaBack", false},  // only now is granada2 cleared
        {"Shotgun", "010100", "objShotgun shotgunUI shotgunBack", true},
        {"GN3", "001001", "objGranada3 granada3EUI granadaBack", false},
    };
    for (const Caso& c : casos) {
        Clicar(c.botao);
        EXPECT_EQ(Flags(), c.flags) << c.botao;
        EXPECT_EQ(Ativos(), c.ativos) << c.botao;
        EXPECT_EQ(recarga_->activeSelf(), c.recarga) << c.botao;
    }
}

TEST_F(TrocaArmasTest, EverySelectionPlaysTheEquipSoundEvenTheSameWeaponAgain) {
    Clicar("Handgun");
    Clicar("Handgun");
    // Both clicks come in the same frame, so the sounds overlap as two voices; the second does not
    // replace the first.
    ASSERT_EQ(som->voices().size(), 2u);
    EXPECT_EQ(som->voices()[1].clip.name(), "equipa");
}

TEST_F(TrocaArmasTest, LayerFollowsTheSelectionAndTheInjuredPostureAtOrBelow63) {
    struct Caso {
        const char* botao;
        float vida;
        const char* camada;
    };
    // 63.5 still gives the healthy layer and 63.0 the injured one, which fixes the limit as
    // inclusive. Each of the three weapon groups has its own pair of layers.
    const Caso casos[] = {
        {"Handgun", 63.5f, "LayerArma1"}, {"Handgun", 63.0f, "LayerVida1"}, {"Shotgun", 100.0f, "LayerArma2"},
        {"Shotgun", 12.0f, "LayerVida2"}, {"GN1", 64.0f, "LayerGN"},        {"GN3", 63.0f, "LayerVidaGN"},
    };
    auto* vida = w.Find("Player")->GetComponent<VidaJogador>();
    for (const Caso& c : casos) {
        Clicar(c.botao);
        // Health changes after the click, so the layer has to come from the value read in the
        // following frame, not from the one at selection.
        vida->vidaAtual = c.vida;
        w.Step();  // the layer follows on the next frame
        EXPECT_EQ(CamadaAtiva(), c.camada) << c.botao << " " << c.vida;
    }
}

TEST_F(TrocaArmasTest, NothingSelectedLeavesTheLayersAlone) {
    w.StepFrames(3);
    // With no weapon flag set the frames do not touch the weights, and the base layer remains the
    // one at full weight.
    EXPECT_EQ(CamadaAtiva(), "Base Layer");
}

TEST_F(TrocaArmasTest, MissingLayerWarnsEveryFrameAndKeepsTheWeights) {
    // Called directly while nothing is selected, so no frame update competes with it. The unknown
    // name that follows must be rejected before any weight changes, or this layer would be lost.
    armas->MudarParaLayer("LayerArma2");
    armas->MudarParaLayer("Inexistente");
    EXPECT_EQ(w.Log().Count("A Layer Inexistente não foi encontrada no Animator."), 1);
    EXPECT_EQ(CamadaAtiva(), "LayerArma2");

    // A controller without the weapon layers: one warning a frame while the handgun is held.
    w.AddObjects(R"({"objects": [{"name": "SemCamadas", "components": [{"type": "Animator"}]}]})");
    armas->animator = w.Find("SemCamadas")->GetComponent<Animator>();
    Clicar("Handgun");
    // Cleared after the click so that the count covers just the three frames stepped next, one
    // warning for each.
    w.Log().Clear();
    w.StepFrames(3);
    EXPECT_EQ(w.Log().Count("A Layer LayerArma1 não foi encontrada no Animator."), 3);
}

TEST_F(TrocaArmasTest, LaserTakesItsFixedLocalPoseOnTheSelectedGunEveryFrame) {
    Transform& laser = w.Find("Laser")->transform();
    // Compares the parent as well as the local pose, since the same local numbers under another
    // gun would put the laser elsewhere. Small tolerances absorb rounding in the transforms.
    auto pose = [&](const char* arma, Vector3 pos, Vector3 rot) {
        EXPECT_EQ(laser.parent(), &w.Find(std::string("Player/MaoDireita/") + arma)->transform());
        EXPECT_LT(Vector3::Distance(laser.localPosition(), pos), 1e-5f) << arma;
        EXPECT_LT(Quaternion::Angle(laser.localRotation(), Quaternion::Euler(rot)), 0.01f) << arma;
    };
    Clicar("Handgun");
    w.Step();
    pose("Pistola", {1.96f, -0.024f, 0.028f}, {0, 90, 0});
    // Both the parent and the position are spoiled, and one step must restore the two without a
    // new click.
    laser.SetParent(nullptr);
    laser.SetPosition({5, 5, 5});  // something else moved it
    w.Step();
    pose("Pistola", {1.96f, -0.024f, 0.028f}, {0, 90, 0});

    Clicar("Shotgun");
    w.Step();
    pose("Escopeta", {-0.000292f, -0.0063f, -0.000215f}, {90, 0, 0});

    // With a grenade the laser stays where the last gun left it.
    const Vector3 antes = laser.position();
    // The comparison uses the world position: the shotgun does not move here, so an untouched
    // laser keeps the same point as well as the same parent.
    Clicar("GN1");
    w.Step();
    EXPECT_EQ(laser.parent(), &w.Find("Player/MaoDireita/Escopeta")->transform());
    EXPECT_LT(Vector3::Distance(laser.position(), antes), 1e-5f);
}

}  // namespace
