// The village enemy's damage: shotgun by distance, kicks, grenades, falls, death and removal.
#include "EnemyFixture.h"

namespace {

// Takes the village enemy through each kind of damage and on to its death. A test raises a contact
// flag or calls a damage method, and the enemy's update on the next step turns that into health,
// animator flags and timed waits. Timings are checked by stepping to just before a limit and then
// just past it, so the waits inside a test add up. Once health reaches zero the order is drop,
// optional event, sinking, then removal with the kill counted.
class DanoTest : public EnemyFixture {};

TEST_F(DanoTest, ShotgunTakesMoreTheCloserItFiresBandsIncludingTheirUpperBound) {
    struct Caso {
        float distancia;
        int dano;
    };
    // Values on both sides of the limits 1, 2 and 5. A limit belongs to the closer, stronger band:
    // 5.0 takes 20 while 5.01 takes 1.
    const Caso casos[] = {{5.01f, 1}, {5.0f, 20}, {2.01f, 20}, {2.0f, 50}, {1.01f, 50}, {1.0f, 100}, {0.2f, 100}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.distancia);
        EXPECT_EQ(Aldroks::DanoDozePorDistancia(c.distancia), c.dano);
    }
    Aldroks& a = Aldrok("A", {0, 0, 5});
    w.Step();
    // At distance 5 each call takes 20, and two calls in one frame both count: 100 - 20 - 20 = 60.
    a.DanoDoze();
    a.DanoDoze();  // a blast touching two colliders
    EXPECT_EQ(a.vidaAldrok, 60);
    EXPECT_TRUE(Bool(a, "Chute"));  // the blast staggers for a second
    w.StepFor(1.05f);
    EXPECT_FALSE(Bool(a, "Chute"));
}

TEST_F(DanoTest, ThreeKicksTakeAFreshEnemyToMinusFiveAndKillIt) {
    Aldroks& a = Aldrok("A", {0, 0, 8});
    w.Step();
    a.AtivaChute();
    EXPECT_TRUE(a.ativaChute);
    a.DanoChute();
    EXPECT_FALSE(a.ativaChute);
    EXPECT_TRUE(w.Find("A/Sons/Chute")->GetComponent<AudioSource>()->isPlaying());
    // The first kick cleared ativaChute, yet these two still hurt: DanoChute doesn't require the
    // flag. The three take 105 together, leaving -5.
    a.DanoChute();
    a.DanoChute();
    EXPECT_EQ(a.vidaAldrok, -5);
    // The update notices health at or below zero, sets it to exactly 0 and starts the death.
    w.Step();
    EXPECT_EQ(a.vidaAldrok, 0);
    EXPECT_TRUE(Bool(a, "Morrer"));
    // The kick search looks for this capsule, so a dead enemy stops being a candidate.
    EXPECT_FALSE(w.Find("A/Corpo")->GetComponent<CapsuleCollider>()->enabled());
}

TEST_F(DanoTest, KickLandsOnlyInTheAreaWithinTwoAndIsKickableFor415) {
    Aldroks& a = Aldrok("A", {0, 0, 2});
    w.Step();
    a.colisorChute = true;
    w.Step();
    EXPECT_FALSE(Bool(a, "Chute"));  // not in the area in front of the player
    // Now both contact flags are up and the distance is exactly 2, which still counts.
    a.colisorAreaChute = true;
    w.Step();
    EXPECT_TRUE(Bool(a, "Chute"));
    // Both flags stay up, so distance alone prevents a new stagger once the old one has run out.
    a.transform().SetPosition({0, 0, 2.01f});
    w.StepFor(1.1f);
    EXPECT_FALSE(Bool(a, "Chute"));

    a.AtivaChute();
    // 4.1 and then 4.2 seconds in total, either side of the 4.15 limit.
    w.StepFor(4.1f);
    EXPECT_TRUE(a.ativaChute);
    w.StepFor(0.1f);
    EXPECT_FALSE(a.ativaChute);
}

TEST_F(DanoTest, FragmentationGrenadeKillsAtFullHealthInTheSameFrameAndKeepsHittingUntilRemoval) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    w.Step();
    a.colisorGN1 = true;
    w.Step();
    EXPECT_LE(a.vidaAldrok, 0);
    EXPECT_TRUE(Bool(a, "GN1"));
    // Damage lands in the frame of the contact, but the death pose comes one frame later.
    w.Step();
    EXPECT_TRUE(Bool(a, "Morrer"));
    EXPECT_TRUE(a.colisorGN1);  // never cleared
}

TEST_F(DanoTest, IncendiaryGrenadeBurnsTheSkinAndKeepsTheFireOn) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    SceneObject* fogo = nullptr;
    // Walks the direct children because a path lookup would miss the fire while it is inactive.
    for (Transform* t : a.transform().children())
        if (t->gameObject().name() == "Fogo") fogo = &t->gameObject();
    ASSERT_NE(fogo, nullptr);
    w.Step();
    a.colisorGN2 = true;
    w.Step();
    EXPECT_LE(a.vidaAldrok, 0);
    EXPECT_TRUE(fogo->activeSelf());
    // Without this, an empty list would let the colour checks below pass without testing anything.
    ASSERT_FALSE(a.materiais.empty());
    for (auto& m : a.materiais) {
        const Color c = m->material().color;
        EXPECT_NEAR(c.r, 99.0f / 255.0f, 1e-6f);
        EXPECT_NEAR(c.g, 99.0f / 255.0f, 1e-6f);
        EXPECT_FLOAT_EQ(c.a, 1.0f);
    }
    w.StepFor(3.3f);
    EXPECT_TRUE(fogo->activeSelf());
    // From 3.5 s on, a wait started each burning frame falls due each frame: the fire goes off at
    // the end of every frame and comes back in the next one, until the enemy is removed.
    w.StepFor(0.4f);
    EXPECT_FALSE(fogo->activeSelf());
    EXPECT_TRUE(a.colisorGN2);
}

TEST_F(DanoTest, FlashGrenadeStunsTwentySecondsWithoutDamageAndAgainLater) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    w.Step();
    a.colisorGN3 = true;
    w.Step();
    EXPECT_TRUE(Bool(a, "GN3"));
    // The flag is used up at once, unlike those of the other two grenades, so a later flash can
    // start a new stun.
    EXPECT_FALSE(a.colisorGN3);
    EXPECT_EQ(a.vidaAldrok, 100);
    w.StepFor(19.9f);
    EXPECT_TRUE(Bool(a, "GN3"));
    w.StepFor(0.2f);
    EXPECT_FALSE(Bool(a, "GN3"));
    // The second stun must last its own full 20 seconds, with no leftover wait from the first
    // ending it early.
    a.colisorGN3 = true;
    w.Step();
    w.StepFor(19.9f);
    EXPECT_TRUE(Bool(a, "GN3"));
    w.StepFor(0.2f);
    EXPECT_FALSE(Bool(a, "GN3"));
    // The stun's own event makes it kickable for the same 20 s, with a scream.
    a.AtivaChuteGN3();
    EXPECT_TRUE(a.ativaChute);
    EXPECT_TRUE(w.Find("A/Sons/Grito")->GetComponent<AudioSource>()->isPlaying());
    w.StepFor(20.1f);
    EXPECT_FALSE(a.ativaChute);
}

TEST_F(DanoTest, FallOpensTheHitWindowAfter12AndGetsUpAfterSixOrHalfASecondAfterAHit) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    w.Step();
    a.AtivaCaido();
    EXPECT_TRUE(a.caido);
    EXPECT_TRUE(Bool(a, "Caido"));
    w.StepFor(1.15f);
    EXPECT_FALSE(a.ativaDanoCaido);
    w.StepFor(0.1f);
    EXPECT_TRUE(a.ativaDanoCaido);
    // 1.15 + 0.1 + 4.8 = 6.05 seconds since the fall, just past the six at which it gets up.
    w.StepFor(4.8f);
    EXPECT_FALSE(a.caido);
    EXPECT_FALSE(Bool(a, "Caido"));

    a.AtivaCaido();
    w.StepFor(1.3f);
    // A hit at 1.3 seconds replaces the long wait: still down 0.45 later, up at 0.55, far sooner
    // than six.
    a.DesativaCaidoTiro();
    w.StepFor(0.45f);
    EXPECT_TRUE(a.caido);
    w.StepFor(0.1f);
    EXPECT_FALSE(a.caido);
    EXPECT_FALSE(a.ativaDanoCaido);
}

TEST_F(DanoTest, DeathDrawsTheDropOnceSinksFromFiveAndIsRemovedAndCountedAtSevenAndAHalf) {
    int comDrop = 0;
    for (int seed = 0; seed < 24; ++seed) {
        SCOPED_TRACE(seed);
        // Fixed seeds make the draws differ between rounds yet repeat from run to run, so the
        // outcome isn't left to chance.
        Random::InitState(static_cast<uint64_t>(seed));
        // Clones from earlier rounds stay in the room, so each round compares with its own
        // starting count.
        const int antes = Drops();
        const std::string nome = "A" + std::to_string(seed);
        Aldroks& a = Aldrok(nome, {static_cast<float>(seed), 0, 30});
        w.Step();
        a.vidaAldrok = 0;
        w.Step();
        const int sorteio = a.randowSpawn;

        EXPECT_GE(sorteio, 1);
        EXPECT_LE(sorteio, 4);
        // Of the four possible draws, only 2 leaves a drop.
        EXPECT_EQ(Drops() - antes, sorteio == 2 ? 1 : 0);
        comDrop += sorteio == 2;
        a.vidaAldrok = -40;  // hit again: no second draw
        w.Step();
        EXPECT_EQ(a.randowSpawn, sorteio);
        EXPECT_EQ(Drops() - antes, sorteio == 2 ? 1 : 0);
        // Removed by hand long before 7.5 seconds, so these enemies never reach the kill counter,
        // which must still read 0 for the last part.
        w->Destroy(a.gameObject());
        w.Step();
    }
    // Shows that at least one seed drew a 2; otherwise the loop would have tested only the case
    // without a drop.
    EXPECT_GT(comDrop, 0);

    Aldroks& a = Aldrok("Morto", {0, 0, 30});
    // The model folder sinks inside the enemy, so its local height is what to watch.
    Transform& modelo = *a.modelFolder;
    w.Step();
    a.vidaAldrok = 0;
    w.StepFor(4.9f);
    EXPECT_FLOAT_EQ(modelo.localPosition().y, 0.0f);
    w.StepFor(1.0f);
    EXPECT_LT(modelo.localPosition().y, -0.25f);
    // 4.9 + 1.0 + 1.5 = 7.4 seconds after death: still there and not counted. The next 0.2 crosses
    // 7.5.
    w.StepFor(1.5f);
    EXPECT_NE(w.Find("Morto"), nullptr);
    EXPECT_EQ(contador->numeroInimigos, 0);
    w.StepFor(0.2f);
    EXPECT_EQ(w.Find("Morto"), nullptr);
    EXPECT_EQ(contador->numeroInimigos, 1);
    w.StepFor(1.0f);
    EXPECT_EQ(contador->numeroInimigos, 1);
}

TEST_F(DanoTest, DeathEventRunsOnceAtThreeAndAHalfOnlyWhenAsked) {
    // A second counter serves as the listener. It is disabled, so its number changes only through
    // the event, and real kills go to the fixture's own counter.
    w.AddObjects(R"({"objects": [{"name": "Ouvinte", "components": [{"type": "InimigosMortos", "enabled": false}]}]})");
    auto* ouvinte = w.Find("Ouvinte")->GetComponent<InimigosMortos>();
    for (bool pedir : {true, false}) {
        SCOPED_TRACE(pedir);
        ouvinte->numeroInimigos = 0;
        Aldroks& a = Aldrok(pedir ? "Sim" : "Nao", {0, 0, 30}, pedir ? R"("_deadInvokeEvent": true)" : "");
        // Names the target object, component, method and argument; one call adds 1 to the
        // listener.
        a.events.entries.push_back({Ref<SceneObject>(w.Find("Ouvinte")), "InimigosMortos", "InimigoMorto", Arg(1)});
        w.Step();
        a.vidaAldrok = 0;
        w.StepFor(3.45f);
        EXPECT_EQ(ouvinte->numeroInimigos, 0);
        w.StepFor(0.1f);
        EXPECT_EQ(ouvinte->numeroInimigos, pedir ? 1 : 0);
        // 6.55 seconds after death, when the enemy still exists, so a repeated event would show up
        // here.
        w.StepFor(3.0f);
        EXPECT_EQ(ouvinte->numeroInimigos, pedir ? 1 : 0);
    }
}

TEST_F(DanoTest, TriggerVolumesSetTheContactFlagsAndOnlyTheAreaAndBehindVolumesClearOnExit) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    w.Step();
    const char* tags[] = {"AreaChute", "Chute", "Granada3", "SomAtras"};
    for (const char* tag : tags) {
        // The tag doubles as the object's name so that the volume can be found again below. The
        // kinematic body lets the trigger report contacts without falling.
        w.AddObjects(
            std::string(R"({"objects": [{"name": ")") + tag + R"(", "tag": ")" + tag +
            R"(", "position": [0, 1, 30], "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 0.5},
                     {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]}]})");
    }
    w.StepFrames(3);
    EXPECT_TRUE(a.colisorAreaChute);
    EXPECT_TRUE(a.colisorChute);
    EXPECT_TRUE(Bool(a, "GN3"));  // flashed: used and cleared at once
    EXPECT_TRUE(a.colisorSomAtras);
    // Moves the volumes 30 away, which ends the overlap and brings the exit calls. The Chute flag
    // survives them, while the area and behind flags drop.
    for (const char* tag : tags) w.Find(tag)->transform().SetPosition({0, 1, 60});
    w.StepFrames(3);
    EXPECT_FALSE(a.colisorAreaChute);
    EXPECT_TRUE(a.colisorChute);
    EXPECT_FALSE(a.colisorSomAtras);
}

}  // namespace
