// The village enemy's chase, attack, pack flags, dodges and the player's death.
#include "EnemyFixture.h"
#include "enemies/Machado.h"

namespace {

// Puts one or two enemies at chosen distances from a player at the origin and checks what their
// per-frame update does to their chase flags, animator bools, sounds and weapons. The usual path
// is to create the enemy, step once so that it reads the world, change one input (health,
// position, aim or laser), then step again and read the result. Several flags are static and
// shared by the whole pack, so one enemy's state can move another. Timed behaviour is checked by
// stepping to just before and just after the moment it is due.
class AldroksTest : public EnemyFixture {};

TEST_F(AldroksTest, NoticesAtTenWalksWithinTwentyAndStrikesAtOnePointThree) {
    struct Caso {
        float z;
        bool persegue, anda, corre, ataca;
    };
    // Thresholds are inclusive; a hair beyond each one is on the other side.
    const Caso casos[] = {{10.0f, true, true, false, false},
                          {10.01f, false, false, false, false},
                          {1.3f, true, true, false, true},
                          {1.31f, true, true, false, false}};
    int i = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.z);
        // The pack flags are static and outlive any one enemy, so each case starts from reset
        // ones. Otherwise a chase begun at 10 could carry over to the enemy at 10.01.
        ResetEnemyStatics();
        Aldroks& a = Aldrok("A" + std::to_string(i++), {0, 0, c.z});
        w.Step();
        EXPECT_EQ(a.perseguirPlayer, c.persegue);
        EXPECT_EQ(a.perseguir, c.persegue);
        EXPECT_EQ(Bool(a, "Andar"), c.anda);
        EXPECT_EQ(Bool(a, "Correr"), c.corre);
        EXPECT_EQ(Bool(a, "Ataque"), c.ataca);
        // With x and y at zero, the measured distance is simply z.
        EXPECT_FLOAT_EQ(a.inimigoDistancia, c.z);
        // The enemy is removed and given a frame to go, so the next case runs alone.
        w->Destroy(a.gameObject());
        w.Step();
    }
    // A chasing enemy walks at exactly 20 and runs beyond.
    Aldroks& longe = Aldrok("Longe", {0, 0, 20});
    w.Step();
    // At 20 the enemy is outside its noticing distance of 10, so it has to be ordered to chase
    // before its gait can be checked.
    longe.AtivaPerseguir();
    w.Step();
    EXPECT_TRUE(Bool(longe, "Andar"));
    longe.transform().SetPosition({0, 0, 20.01f});
    w.Step();
    EXPECT_FALSE(Bool(longe, "Andar"));
    EXPECT_TRUE(Bool(longe, "Correr"));
}

TEST_F(AldroksTest, EachFrameInRangeStartsItsOwnAttackReset) {
    Aldroks& a = Aldrok("A", {0, 0, 1});
    w.Step();
    // Taken after the step that first sees the enemy in range, so the later waits count from that
    // frame and not from the start of the test.
    const float inicio = Time::time();
    ASSERT_TRUE(Bool(a, "Ataque"));
    // A full second in range queues a reset on each frame, due from about 3.17 s to about 4.17 s
    // after the first.
    w.StepFor(1.0f);
    a.transform().SetPosition({0, 0, 5});
    // The reset started on the first frame in range lowers it 3.17 s later, whatever followed.
    w.StepFor(3.1f - (Time::time() - inicio));
    // Moving out to 5 did not lower the bool; only a reset does.
    EXPECT_TRUE(Bool(a, "Ataque"));
    w.StepFor(0.15f);
    EXPECT_FALSE(Bool(a, "Ataque"));
    // Back in range while resets of the first approach still fall due, one a frame: each one
    // lowers it again in its frame, until the last of them (started 1 s in) has run.
    a.transform().SetPosition({0, 0, 1});
    w.Step();
    EXPECT_FALSE(Bool(a, "Ataque"));
    // 4.25 s lies past the last old reset (1 + 3.17 = 4.17), while those of the second approach,
    // begun at about 3.25, are not due until about 6.4. The attack therefore stays up.
    w.StepFor(4.25f - (Time::time() - inicio));
    EXPECT_TRUE(Bool(a, "Ataque"));
}

TEST_F(AldroksTest, ClassWideOrderPassesOverPerseguiButHurtAndDistanceDoNot) {
    Aldroks::ativaPerseguirTodos = true;
    Aldroks& comum = Aldrok("Comum", {0, 0, 30});
    // At 30 distance cannot start a chase, which leaves the class-wide order as the one thing the
    // two enemies answer differently.
    Aldroks& parado = Aldrok("Parado", {5, 0, 30}, R"("_persegui": true)");
    w.Step();
    EXPECT_TRUE(comum.perseguirPlayer);  // from its first frame
    EXPECT_FALSE(parado.perseguirPlayer);
    parado.vidaAldrok = 99;
    w.Step();
    EXPECT_TRUE(parado.perseguirPlayer);
    EXPECT_TRUE(parado.ativaPerseguir);

    // The class-wide order is still on here, but `_persegui` ignores it, so this chase comes from
    // being within 10.
    Aldroks& perto = Aldrok("Perto", {0, 0, 9}, R"("_persegui": true)");
    w.Step();
    EXPECT_TRUE(perto.perseguirPlayer);
}

TEST_F(AldroksTest, SixSecondsHurtAndChasingSendTheWholePackAndTheShout) {
    // Both stand far beyond noticing distance, so B can start chasing only through the pack order
    // that A raises.
    Aldroks& a = Aldrok("A", {0, 0, 30});
    Aldroks& outro = Aldrok("B", {10, 0, 30});
    w.Step();
    // Hurt from afar: the timer runs only while chasing; the chase starts from the hurt itself.
    a.vidaAldrok = 65;
    w.Step();
    ASSERT_TRUE(a.ativaOutros);
    w.StepFor(5.9f);
    // The timer does not count plain seconds: it reaches 2.0 between 5.9 and 6.1 s of chasing.
    EXPECT_LT(a.todosAldroksTimer, 2.0f);
    EXPECT_FALSE(Aldroks::ativaPerseguirTodos);
    EXPECT_FALSE(outro.perseguirPlayer);
    w.StepFor(0.2f);
    EXPECT_GE(a.todosAldroksTimer, 2.0f);
    EXPECT_TRUE(Aldroks::ativaPerseguirTodos);
    EXPECT_TRUE(forasteiro->activeSelf());
    // Gives B a frame to act on the flag that A raised.
    w.Step();
    EXPECT_TRUE(outro.perseguirPlayer);
    // The shout is heard once per run.
    EXPECT_FALSE(Aldroks::ativaSomForasteiro);
}

TEST_F(AldroksTest, GroupPauseStopsUnforcedEnemiesAndReleasesAllAfter517) {
    Aldroks& livre = Aldrok("Livre", {0, 0, 8});
    Aldroks& ferido = Aldrok("Ferido", {4, 0, 8});
    w.Step();
    ferido.vidaAldrok = 90;
    w.Step();
    // Called on one enemy, but it raises a static flag, so the hurt one is paused as well.
    livre.AtivaDelayAtaque();  // a weapon hit on the player
    w.Step();
    EXPECT_TRUE(Aldroks::paraAtaqueTodos);
    EXPECT_FALSE(livre.perseguirPlayer);
    EXPECT_TRUE(ferido.perseguirPlayer);  // forced: chases under the pause animation
    EXPECT_TRUE(ferido.delayParaAtaqueTodos);
    for (Aldroks* a : {&livre, &ferido}) {
        EXPECT_TRUE(Bool(*a, "Parar"));
        EXPECT_FALSE(Bool(*a, "Andar"));
    }
    // The two waits straddle the 5.17 s release: still paused after 5.0 s, free after 5.3 s.
    w.StepFor(5.0f);
    EXPECT_TRUE(Aldroks::paraAtaqueTodos);
    EXPECT_FALSE(livre.perseguirPlayer);
    w.StepFor(0.3f);
    EXPECT_FALSE(Aldroks::paraAtaqueTodos);
    for (Aldroks* a : {&livre, &ferido}) {
        EXPECT_TRUE(a->perseguirPlayer);
        EXPECT_FALSE(Bool(*a, "Parar"));
        EXPECT_TRUE(Bool(*a, "Andar"));
        EXPECT_FALSE(a->delayParaAtaqueTodos);
    }
}

TEST_F(AldroksTest, OnlyDrawsOfThreeSixNineTwelveFifteenDodge) {
    Aldroks& a = Aldrok("A", {0, 0, 8});
    w.Step();
    const char* bools[] = {"Abaixar", "PassoDireita", "PassoEsquerda", "EsquivaDireita", "EsquivaEsquerda"};
    PlayerController::mira = true;
    for (int n = 1; n <= 15; ++n) {
        SCOPED_TRACE(n);
        // The draw is set by hand, so each number is tried without chance.
        a.numeroAnimacao = n;
        a.AnimacaoAleatoria();
        // A multiple of three picks the bool at n / 3 - 1: 6 gives index 1, "PassoDireita", while
        // 7 leaves a remainder and raises none.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Bool(a, bools[i]), n % 3 == 0 && n / 3 - 1 == i);
        w.StepFor(0.6f);  // every dodge is over; a dodge clears the draw
        for (const char* b : bools) EXPECT_FALSE(Bool(a, b));
        EXPECT_EQ(a.numeroAnimacao, n % 3 == 0 ? 0 : n);
    }
}

TEST_F(AldroksTest, LaserOnAnEnemyWhileAimingDrawsAndKeepsTheDrawUntilItsTime) {
    // Equal minimum and maximum fix the gap between draws at 4 s, whatever the random numbers are.
    Aldroks& a = Aldrok("A", {0, 0, 8}, R"("tempoMinimo": 4, "tempoMaximo": 4)");
    w.Step();
    laser->colidiuInimigo = true;
    w.Step();
    EXPECT_EQ(a.numeroAnimacao, 0);  // not aiming: no draw
    PlayerController::mira = true;
    Random::InitState(7);
    int sorteios = 0, esquivas = 0;
    int ultimo = -1;
    for (int i = 0; i < 60 * 40; ++i) {
        w.Step();
        // Counts changes of number, so a draw that repeats the last one without a clearing in
        // between is missed. That is why about ten draws are only required to show as five.
        if (a.tempoProximaAnimacao > 0 && a.numeroAnimacao != 0 && a.numeroAnimacao != ultimo) ++sorteios;
        ASSERT_GE(a.numeroAnimacao, 0);
        ASSERT_LE(a.numeroAnimacao, 15);
        ultimo = a.numeroAnimacao;
        // Adds one for each frame with a dodge bool up, not one for each dodge.
        esquivas += Bool(a, "Abaixar") || Bool(a, "PassoDireita") || Bool(a, "PassoEsquerda") ||
                    Bool(a, "EsquivaDireita") || Bool(a, "EsquivaEsquerda");
    }
    // One draw every 4 s over 40 s.
    EXPECT_NEAR(a.tempoProximaAnimacao, Time::time(), 4.01f);
    EXPECT_GE(sorteios, 5);
    EXPECT_GT(esquivas, 0);
}

TEST_F(AldroksTest, AVillagersDrawsAreHisOwnWhateverElseDrawsMeanwhile) {
    // Which frame another behaviour draws on (a step event, a voice window, another villager's
    // deadline) differs with the frame rate; a villager's dodges must not shift with it.
    laser->colidiuInimigo = true;
    // Plays the same 20 s from the same seed and returns each draw with the time left to the next;
    // the two runs differ only in whether something else draws too.
    auto dodges = [&](const std::string& nome, bool othersDraw) {
        PlayerController::mira = false;
        // Seeded before the enemy is created, so both runs start from the same random state,
        // including anything drawn while it is set up.
        Random::InitState(7);
        Aldroks& a = Aldrok(nome, {0, 0, 8}, R"("tempoMinimo": 1, "tempoMaximo": 3)");
        w.Step();
        PlayerController::mira = true;
        std::vector<std::pair<int, float>> draws;
        float deadline = a.tempoProximaAnimacao;
        for (int i = 0; i < 60 * 20; ++i) {
            // Takes a number from the world's generator every frame and discards it, standing in
            // for the other behaviours.
            if (othersDraw) (void)w->random().NextU64();
            w.Step();
            // A moved deadline marks a draw even when the number repeats or has already been
            // cleared. The gap is stored relative to now because the second run starts later on
            // the same clock.
            if (a.tempoProximaAnimacao != deadline) {
                draws.emplace_back(a.numeroAnimacao, a.tempoProximaAnimacao - Time::time());
                deadline = a.tempoProximaAnimacao;
            }
        }
        w->Destroy(a.gameObject());
        w.Step();
        return draws;
    };
    const auto alone = dodges("A", false);
    const auto amongOthers = dodges("B", true);
    // Gaps of at most 3 s fit about seven draws into 20 s; the check keeps two short or empty
    // lists from passing as equal.
    ASSERT_GE(alone.size(), 7u);
    ASSERT_EQ(alone.size(), amongOthers.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(alone[i].first, amongOthers[i].first) << "draw " << i;
        EXPECT_NEAR(alone[i].second, amongOthers[i].second, 1e-3f) << "draw " << i;  // the clocks differ
    }
}

TEST_F(AldroksTest, MissingWeaponLayerWarnsEveryFrameAndLeavesTheWeights) {
    // This controller has neither weapon layer, and its second layer starts at 0.5 so that any
    // write to the weights would show.
    w->GetSystem<AnimationSystem>()->AddController("sem_camadas", R"({"parameters": [], "layers": [
        {"name": "Base", "weight": 1, "states": [{"name": "Nada"}]},
        {"name": "Outra", "weight": 0.5, "states": [{"name": "Nada"}]}]})");
    Aldroks& a = Aldrok("A", {0, 0, 30}, "", "sem_camadas");
    w.StepFrames(3);
    EXPECT_EQ(w.Log().Count("A Layer LayerArma1 não foi encontrada no Animator."), 3);
    EXPECT_FLOAT_EQ(a.GetComponent<Animator>()->GetLayerWeight(1), 0.5f);

    Aldroks& b = Aldrok("B", {0, 0, 40}, R"("tridente": true)");
    w.Step();
    const Animator& anim = *b.GetComponent<Animator>();
    EXPECT_TRUE(b.ativaLayerArma2);
    EXPECT_FALSE(b.ativaLayerArma1);
    EXPECT_FLOAT_EQ(anim.GetLayerWeight(anim.GetLayerIndex("LayerArma2")), 1.0f);
    EXPECT_FLOAT_EQ(anim.GetLayerWeight(anim.GetLayerIndex("LayerArma1")), 0.0f);
    // Choosing the trident's layer takes the base layer down to zero too.
    EXPECT_FLOAT_EQ(anim.GetLayerWeight(0), 0.0f);
}

TEST_F(AldroksTest, OnlyTheChosenWeaponInTheChosenHandShows) {
    struct Caso {
        const char* campos;
        const char* mostrado;
        bool esquerda;
    };
    const Caso casos[] = {
        {R"("ativaBracoR": true, "machado": true)", "MachadoR", false},
        {R"("ativaBracoR": true, "machado": false, "foice": true)", "FoiceR", false},
        {R"("ativaBracoR": true, "machado": false, "tridente": true)", "TridenteR", false},
        {R"("ativaBracoR": false, "ativaBracoL": true, "machado": false, "faca": true)", "FacaL", true}};
    const char* todos[] = {"MachadoR", "FacaR", "FoiceR", "TridenteR", "MachadoL", "FacaL", "FoiceL"};
    int i = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mostrado);
        const std::string nome = "A" + std::to_string(i++);
        // `i` is already incremented, so the enemies stand at x = 3, 6, 9 and 12, apart from each
        // other and too far away to notice the player.
        Aldroks& a = Aldrok(nome, {static_cast<float>(i) * 3, 0, 40}, c.campos);
        w.Step();
        for (const char* arma : todos) {
            bool ativo = false;
            // Inactive children must be included, since the weapons not chosen are switched off. A
            // name that is not found counts as not shown.
            for (Machado* m : a.gameObject().GetComponentsInChildren<Machado>(true))
                if (m->gameObject().name() == arma) ativo = m->gameObject().activeSelf();
            EXPECT_EQ(ativo, std::string(arma) == c.mostrado) << arma;
        }
        EXPECT_EQ(Bool(a, "BracoEsq"), c.esquerda);
    }
}

TEST_F(AldroksTest, EnemyBehindSoundPlaysOnceInTenSecondsForThePackEvenWhenItsEnemyIsGone) {
    Aldroks& a = Aldrok("A", {0, 0, 3});
    Aldroks& b = Aldrok("B", {1, 0, 3});
    w.Step();
    auto* somA = w.Find("A/Sons/Atras")->GetComponent<AudioSource>();
    auto* somB = w.Find("B/Sons/Atras")->GetComponent<AudioSource>();
    a.colisorSomAtras = true;
    w.Step();
    EXPECT_TRUE(somA->isPlaying());
    // B's flag is set once and stays up, so its sound starts by itself when the pack's ten seconds
    // end.
    b.colisorSomAtras = true;
    w.Step();
    EXPECT_FALSE(somB->isPlaying());
    // The enemy that played it is removed before its 10 s are over: the pack is not silenced.
    w->Destroy(a.gameObject());
    w.StepFor(9.5f);
    EXPECT_FALSE(somB->isPlaying());
    // Brings the wait to about 10.1 s after A's sound, just past the limit.
    w.StepFor(0.6f);
    EXPECT_TRUE(somB->isPlaying());
}

TEST_F(AldroksTest, WhenThePlayerDiesEnemiesStopFreezeAfterTwoSecondsAndFallSilent) {
    Aldroks& a = Aldrok("A", {0, 0, 5});
    SceneObject* sons = w.Find("A/Sons");
    w.Step();
    ASSERT_TRUE(a.perseguirPlayer);
    EXPECT_TRUE(musica->activeSelf());
    vida->vidaAtual = 0;
    w.Step();
    EXPECT_FALSE(a.perseguirPlayer);
    w.StepFor(1.9f);
    EXPECT_TRUE(a.GetComponent<Animator>()->enabled());
    w.StepFor(0.2f);
    EXPECT_FALSE(a.GetComponent<Animator>()->enabled());
    // The sounds outlast the freeze: still on at 2.1 s after the death, off by 3.6 s.
    EXPECT_TRUE(sons->activeSelf());
    w.StepFor(1.5f);
    EXPECT_FALSE(sons->activeSelf());
    // Steps well past both delays to show that nothing switches the animator back on.
    w.StepFor(3.0f);
    EXPECT_FALSE(a.GetComponent<Animator>()->enabled());
}

}  // namespace
