// The example controllers of the test content (a village enemy and the player, on the
// humanoid figure and its clip library) driven the way the game's rules drive them.
#include "AnimationFixture.h"
#include "platform/Rig.h"

namespace {

using Notes = std::vector<std::string>;

// Takes the animation events of the enemy and of the player's body, noting their names.
class BodyEvents final : public Behaviour {
public:
    // Names in the order of arrival, without times; tests clear it to look at one stretch.
    Notes calls;
    void N(const char* n) { calls.emplace_back(n); }
    void AldrokStep() { N("AldrokStep"); }
    void AtaqueAldrok() { N("AtaqueAldrok"); }
    void DesativaDano() { N("DesativaDano"); }
    void DanoChute() { N("DanoChute"); }
    void AtivaChute() { N("AtivaChute"); }
    void AtivaChuteGN3() { N("AtivaChuteGN3"); }
    void AtivaCaido() { N("AtivaCaido"); }
    void Morrendo() { N("Morrendo"); }
    void TiroCara() { N("TiroCara"); }
    void SpeedOn() { N("SpeedOn"); }
    void SpeedOff() { N("SpeedOff"); }
    void PlayStep() { N("PlayStep"); }
    void SomTiroHandgun() { N("SomTiroHandgun"); }
    void SomTiroShotgun() { N("SomTiroShotgun"); }
    void SomFaca() { N("SomFaca"); }
    void DesativaDanoFaca() { N("DesativaDanoFaca"); }
    void AtivaColisorChute() { N("AtivaColisorChute"); }
    void SomChute() { N("SomChute"); }
    void DesativaColisorChute() { N("DesativaColisorChute"); }
    void SomChutePorta() { N("SomChutePorta"); }
    void SomMorrendo() { N("SomMorrendo"); }
    void SomGrito() { N("SomGrito"); }
    void SemCabeca() { N("SemCabeca"); }
    void Reflect(Reflector& r) override {
        // The strings are the names the clips' events call, so they must match the content
        // exactly. An event that finds no receiver logs a warning, and both tests below end by
        // checking that there are none.
        r.Method("AldrokStep", &BodyEvents::AldrokStep);
        r.Method("AtaqueAldrok", &BodyEvents::AtaqueAldrok);
        r.Method("DesativaDano", &BodyEvents::DesativaDano);
        r.Method("DanoChute", &BodyEvents::DanoChute);
        r.Method("AtivaChute", &BodyEvents::AtivaChute);
        r.Method("AtivaChuteGN3", &BodyEvents::AtivaChuteGN3);
        r.Method("AtivaCaido", &BodyEvents::AtivaCaido);
        r.Method("Morrendo", &BodyEvents::Morrendo);
        r.Method("TiroCara", &BodyEvents::TiroCara);
        r.Method("SpeedOn", &BodyEvents::SpeedOn);
        r.Method("SpeedOff", &BodyEvents::SpeedOff);
        r.Method("PlayStep", &BodyEvents::PlayStep);
        r.Method("SomTiroHandgun", &BodyEvents::SomTiroHandgun);
        r.Method("SomTiroShotgun", &BodyEvents::SomTiroShotgun);
        r.Method("SomFaca", &BodyEvents::SomFaca);
        r.Method("DesativaDanoFaca", &BodyEvents::DesativaDanoFaca);
        r.Method("AtivaColisorChute", &BodyEvents::AtivaColisorChute);
        r.Method("SomChute", &BodyEvents::SomChute);
        r.Method("DesativaColisorChute", &BodyEvents::DesativaColisorChute);
        r.Method("SomChutePorta", &BodyEvents::SomChutePorta);
        r.Method("SomMorrendo", &BodyEvents::SomMorrendo);
        r.Method("SomGrito", &BodyEvents::SomGrito);
        r.Method("SemCabeca", &BodyEvents::SemCabeca);
    }
    [[nodiscard]] int Count(const std::string& n) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), n));
    }
};
// Figure names this type in its scene text, so it has to be known by name.
REGISTER_COMPONENT(BodyEvents);

class ExampleControllers : public AnimationTest {
protected:
    // Builds the figure from scene text, as the game's data would, and names the object after its
    // controller so that Find can fetch it. `body` then points at this figure's receiver; another
    // call would move it to the new one.
    Animator& Figure(const std::string& controller, const std::string& weapon) {
        w.AddObjects(R"({"objects": [{"name": ")" + controller + R"(", "components": [
            {"type": "Rig", "weapon": ")" +
                     weapon + R"("}, {"type": "BodyEvents"},
            {"type": "Animator", "controller": ")" +
                     controller + R"("}]}]})");
        SceneObject* o = w.Find(controller);
        body = o->GetComponent<BodyEvents>();
        return *o->GetComponent<Animator>();
    }
    // One layer weighted, every other at 0, as the weapon switcher and the enemy do.
    static void OnlyLayer(Animator& a, const char* name) {
        // An unknown name gives -1, which matches no index and leaves every layer at 0. The base
        // layer goes to 0 as well, but it still plays and fires its events.
        const int chosen = a.GetLayerIndex(name);
        for (int i = 0; i < a.layerCount(); ++i) a.SetLayerWeight(i, i == chosen ? 1.0f : 0.0f);
    }
    BodyEvents* body = nullptr;
};

TEST_F(ExampleControllers, VillageEnemyWalksStrikesAndDies) {
    Animator& a = Figure("villager", "axe");
    ASSERT_TRUE(a.hasController());
    OnlyLayer(a, "LayerArma1");
    a.SetBool("Andar", true);
    w.StepFor(2.0f, 0.02f);
    // Two footsteps a cycle over 2 s make 4, so the walk cycle lasts about a second.
    EXPECT_EQ(body->Count("AldrokStep"), 4);  // two strikes a cycle
    EXPECT_GT(a.rootSpeed(), 1.0f);

    // The attack arms the weapon and then disarms it, once per swing.
    body->calls.clear();
    // Held for 0.9 s and then given 0.6 s to end, so a swing that armed twice or never disarmed
    // would show in the list.
    a.SetBool("Ataque", true);
    w.StepFor(0.9f, 0.02f);
    a.SetBool("Ataque", false);
    w.StepFor(0.6f, 0.02f);
    Notes strike;
    // The base layer walks on under the attack, so its footsteps are mixed in and are left out
    // here.
    for (const std::string& c : body->calls)
        if (c != "AldrokStep") strike.push_back(c);
    EXPECT_EQ(strike, (Notes{"AtaqueAldrok", "DesativaDano"}));
    // The weapon layer has finished blending out of the attack, so the kick below starts from a
    // settled layer.
    EXPECT_FALSE(a.IsInTransition(1));

    // Kicked: the damage event, then kickable; death ends every other reaction.
    body->calls.clear();
    a.SetBool("Chute", true);
    w.StepFor(1.2f, 0.02f);
    EXPECT_EQ(body->Count("DanoChute"), 1);
    EXPECT_EQ(body->Count("AtivaChute"), 1);
    a.SetBool("Morrer", true);
    w.StepFor(0.5f, 0.02f);
    // Chute is still true, so death has to win over a reaction that is still being asked for.
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Morte"));
    EXPECT_EQ(body->Count("Morrendo"), 1);
    // A new reaction asked for after death must not leave the death state.
    a.SetBool("GN2", true);
    w.StepFor(0.5f, 0.02f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Morte"));
    // The message is built only when the check fails, and then the log has a line to show.
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Warning), 0) << w.Log().lines()[0].text;
}

TEST_F(ExampleControllers, PlayerShotSoundsComeFromTheWeightedWeaponLayerOnly) {
    Animator& a = Figure("player", "pistol");
    ASSERT_EQ(a.layerCount(), 7);
    OnlyLayer(a, "LayerArma1");
    const int hMove = Animator::StringToHash("HMove"), vMove = Animator::StringToHash("VMove");
    // Standing still sideways and full ahead: the base layer picks its movement from these two
    // floats.
    a.SetFloat(hMove, 0.0f);
    a.SetFloat(vMove, 1.0f);
    w.StepFor(1.0f, 0.02f);
    EXPECT_EQ(body->Count("PlayStep"), 2);  // the base walks, whatever its weight

    a.SetBool("Mira", true);
    w.StepFor(0.3f, 0.02f);
    a.SetBool("Ataque", true);
    // The bool is up for 0.1 s, long enough to start a shot but too short to ask for a second one.
    w.StepFor(0.1f, 0.02f);
    a.SetBool("Ataque", false);
    w.StepFor(0.8f, 0.02f);  // every layer's shot has ended (the shotgun's takes 0.5 s)
    EXPECT_EQ(body->Count("SomTiroHandgun"), 1);
    // Events of a layer at weight 0 are dropped, so one shot input shared by the weapon layers
    // gives the sound of the chosen weapon alone.
    EXPECT_EQ(body->Count("SomTiroShotgun"), 0);  // the shotgun layers played too, unweighted

    OnlyLayer(a, "LayerVida2");
    a.SetBool("Ataque", true);
    w.StepFor(0.1f, 0.02f);
    a.SetBool("Ataque", false);
    w.StepFor(0.6f, 0.02f);
    // The list was not cleared, so the handgun still counts its one shot from before and the
    // shotgun now adds its own.
    EXPECT_EQ(body->Count("SomTiroHandgun"), 1);
    EXPECT_EQ(body->Count("SomTiroShotgun"), 1);

    // The chainsaw death calls its head-cut event after the scream.
    body->calls.clear();
    a.SetBool("MorrerChain", true);
    w.StepFor(1.0f, 0.02f);
    Notes death;
    // The base layer may still add footsteps, which do not belong to the death's own events.
    for (const std::string& c : body->calls)
        if (c != "PlayStep") death.push_back(c);
    EXPECT_EQ(death, (Notes{"SomGrito", "SemCabeca"}));
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Warning), 0) << w.Log().lines()[0].text;
}

}  // namespace
