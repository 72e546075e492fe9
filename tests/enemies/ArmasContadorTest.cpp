// Enemy weapons, the chainsaw enemy's rules, the kill counter, the kick-button search, footsteps.
#include "EnemyFixture.h"
#include "enemies/AldrokAudio.h"
#include "enemies/DebugInimigo.h"
#include "enemies/DistanciaInimigos.h"
#include "enemies/Machado.h"
#include "enemies/ZombAudAleator.h"
#include "platform/UI.h"

namespace {

// Puts enemies in the fixture's room and stands in for animation and physics: a test calls the
// method that a clip event or trigger contact would reach, or sets a field, then steps the world
// and reads health, animator flags, sounds or active objects. Several enemies stand 30 away so
// that they don't start chasing the player at the origin and disturb the values under test.
// Class-wide flags such as paraAtaqueTodos and Motoserra::colidindo outlive a world, so the tests
// rely on the fixture resetting them before and after each one.
class ArmasContadorTest : public EnemyFixture {
protected:
    // Handed straight to OnTriggerEnter, so a test decides exactly when and how often a weapon
    // touches the player, without a real overlap.
    Collider& CorpoJogador() { return *jogador->GetComponent<CharacterController>(); }
};

TEST_F(ArmasContadorTest, AxeHurtsOnEveryTouchOfAnArmedSwingAndStartsTheGroupPauseEachTime) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    w.Step();
    Machado& arma = *w.Find("A")->GetComponentsInChildren<Machado>(true).front();
    arma.OnTriggerEnter(CorpoJogador());
    EXPECT_FLOAT_EQ(vida->vidaAtual, 100.0f);  // not armed
    // Arms the axe; the same touch did nothing a moment ago.
    a.AtaqueAldrok();
    arma.OnTriggerEnter(CorpoJogador());
    const float depoisUm = vida->vidaAtual;
    // One hit takes 1 to 9, so health lands between 91 and 99. The amount is drawn, which is why
    // later checks compare with arma.dano instead of a fixed number.
    EXPECT_GE(depoisUm, 91.0f);
    EXPECT_LE(depoisUm, 99.0f);
    EXPECT_FLOAT_EQ(100.0f - depoisUm, arma.dano);
    // Same swing, not armed again: a touch doesn't use up the swing, so it hurts a second time.
    arma.OnTriggerEnter(CorpoJogador());
    EXPECT_LT(vida->vidaAtual, depoisUm);
    EXPECT_TRUE(arma.colidindo);
    EXPECT_TRUE(Aldroks::paraAtaqueTodos);
    a.DesativaDano();
    arma.OnTriggerEnter(CorpoJogador());
    // dano holds the last hit that counted. With hits of 4 and then 6, health goes 100, 96, 90,
    // and 96 - 6 = 90 shows that the touch after disarming took nothing.
    EXPECT_FLOAT_EQ(vida->vidaAtual, depoisUm - arma.dano);
}

TEST_F(ArmasContadorTest, ChainsawHitTakes100AndTheCuttingStaysForTheRestOfTheRun) {
    AldrokMotoserra& m = Moto("M", {0, 0, 30});
    w.Step();
    Motoserra& lamina = *w.Find("M")->GetComponentInChildren<Motoserra>(true);
    // Called by hand because the bare controller has no clip whose event could call it.
    m.AudioAtaque();
    lamina.OnTriggerEnter(CorpoJogador());
    EXPECT_FLOAT_EQ(vida->vidaAtual, 0.0f);
    EXPECT_TRUE(Motoserra::colidindo);
    // The touch raises the flag; the enemy's own update then reads it, so the cutting pose and the
    // zero speed are checked after a step.
    w.Step();
    EXPECT_TRUE(Bool(m, "Cortando"));
    EXPECT_FLOAT_EQ(m.agent->speed, 0.0f);

    // The same run, a fresh scene: the flag is still up and a new chainsaw enemy stands cutting.
    TestWorld outro;
    // Statics aren't reset between the two worlds, so colidindo carries over although nothing has
    // touched this player.
    outro.AddObjects(R"({"objects": [{"name": "Tolvo", "tag": "Player", "components": [{"type": "Animator"},
        {"type": "VidaJogador", "enabled": false, "vidaAtual": 100, "animator": {"ref": "Tolvo"}}]},
        {"instance": "aldrok_motoserra", "name": "M2", "position": [0, 0, 30]}]})");
    outro.Step();
    EXPECT_TRUE(Motoserra::colidindo);
    EXPECT_TRUE(outro.Find("M2")->GetComponent<Animator>()->GetBool("Cortando"));
    EXPECT_FALSE(outro.Find("M2")->GetComponent<AldrokMotoserra>()->perseguirPlayer);
}

TEST_F(ArmasContadorTest, ChainsawAttacksAtPointNineChasesBelow300AndDropsOneOfTwoOnce) {
    // Exactly on the attack limit, which is inclusive.
    AldrokMotoserra& m = Moto("M", {0, 0, 0.9f});
    w.Step();
    EXPECT_TRUE(m.ataque);
    EXPECT_TRUE(Bool(m, "Ataque"));
    // The smallest float above 0.9, so the attack has to stop at the very next distance that can
    // be represented.
    m.transform().SetPosition({0, 0, std::nextafter(0.9f, 1.0f)});
    w.Step();
    EXPECT_FALSE(m.ataque);
    EXPECT_FALSE(Bool(m, "Ataque"));  // dropped in the same frame

    // Too far away to be noticed, so the chase that follows can come only from lost health: 299 is
    // the first whole value under 300.
    AldrokMotoserra& longe = Moto("Longe", {0, 0, 40});
    w.Step();
    EXPECT_FALSE(longe.perseguirPlayer);
    longe.vidaAldrok = 299;
    w.Step();
    EXPECT_TRUE(longe.ativaPerseguir);
    EXPECT_TRUE(longe.perseguirPlayer);

    longe.vidaAldrok = 0;
    w.Step();
    const int um = Drops("Drop"), dois = Drops("Drop2");
    EXPECT_EQ(um + dois, 1);
    // The draw picks the template: 1 clones Drop, the other result clones Drop2. The sum above
    // rules out both or neither.
    EXPECT_EQ(longe.randowSpawn == 1 ? um : dois, 1);
    // Health falling further after death must not draw a second drop.
    longe.vidaAldrok = -5;
    // Longer than the 7.5 seconds after which a dead village enemy is removed, so finding the body
    // here shows that this enemy has no such removal.
    w.StepFor(10.0f);
    EXPECT_EQ(Drops("Drop") + Drops("Drop2"), 1);
    EXPECT_NE(w.Find("Longe"), nullptr);  // the body stays
    EXPECT_EQ(contador->numeroInimigos, 0);
    EXPECT_FALSE(longe.agent->enabled());
}

TEST_F(ArmasContadorTest, KillCounterOpensOneStagePerFrameAt5_10_15AndClearsTheLeftovers) {
    w.AddObjects(R"({"objects": [{"name": "Onda1", "active": false}, {"name": "Onda2", "active": false},
        {"name": "Cena1", "active": false}, {"name": "Sino", "active": false}, {"name": "Resto1"}, {"name": "Resto2"}]})");
    // Path lookup skips inactive objects and most of these start inactive, so this walks the
    // scene's roots by name instead. It returns null once an object is gone, which the check on
    // Resto1 uses.
    auto pega = [&](const char* n) {
        for (SceneObject* o : w->RootObjects())
            if (o->name() == n) return o;
        // The cast gives both returns the same type; a plain nullptr would break the lambda's type
        // deduction.
        return static_cast<SceneObject*>(nullptr);
    };
    SceneObject *onda1 = pega("Onda1"), *onda2 = pega("Onda2"), *cena = pega("Cena1"), *sino = pega("Sino");
    contador->ativaSpawn = onda1;
    contador->ativaSpawn2 = onda2;
    contador->ativaCenaSpawn = cena;
    contador->ativaCenaSino = sino;
    contador->somCombateOBJ = musica;
    musica->SetActive(true);
    // A live object, one about to be destroyed and an empty entry: the clearing must cope with
    // each of them.
    contador->aldroksRestantes = {pega("Resto1"), pega("Resto2"), nullptr};
    w->Destroy(*pega("Resto2"));
    // The fixture creates the counter disabled, so it starts working only after its links are set.
    contador->SetEnabled(true);
    w.Step();
    EXPECT_EQ(w.Find("Sistemas/Contador")->GetComponent<Text>()->text, "IniM: 0");
    // 15 meets the limits 5, 10 and 15 together. The first frame opens onda1 and cena, the second
    // onda2, the third sino, when the music is also off and Resto1 is gone.
    contador->numeroInimigos = 15;  // every threshold at once: one stage a frame, in order
    w.Step();
    EXPECT_TRUE(onda1->activeSelf());
    EXPECT_TRUE(cena->activeSelf());
    EXPECT_FALSE(onda2->activeSelf());
    w.Step();
    EXPECT_TRUE(onda2->activeSelf());
    EXPECT_FALSE(sino->activeSelf());
    w.Step();
    EXPECT_TRUE(sino->activeSelf());
    EXPECT_FALSE(musica->activeSelf());
    EXPECT_EQ(pega("Resto1"), nullptr);
    EXPECT_EQ(w.Find("Sistemas/Contador")->GetComponent<Text>()->text, "IniM: 15");
    // Switched off by hand: a stage that ran again would switch it back on, as the count is still
    // 15.
    onda1->SetActive(false);
    w.StepFrames(3);
    EXPECT_FALSE(onda1->activeSelf());  // each stage once
}

TEST_F(ArmasContadorTest, KickButtonShowsForTheNearestKickableEnemyWithinOneAndAHalf) {
    Aldroks& perto = Aldrok("Perto", {0, 0, 1.4f});
    Aldroks& longe = Aldrok("Longe", {0, 0, 3});
    w.AddObjects(R"({"objects": [{"name": "BotaoChute", "components": [{"type": "Button"}]}]})");
    SceneObject& busca = w.Create("Busca");
    auto& d = w.Add<DistanciaInimigos>(busca);
    d.jogador = &jogador->transform();
    // Bit 9 alone, so the search sees colliders on layer 9 and ignores the rest. That is why the
    // nearest result is the child Corpo and not the enemy's root.
    d.mascaraInimigos = 1 << 9;  // the enemies' body capsules
    d.chuteButton = w.Find("BotaoChute")->GetComponent<Button>();
    w.Step();
    EXPECT_EQ(d.maisProximo(), &w.Find("Perto/Corpo")->transform());
    EXPECT_FALSE(d.chuteButton->gameObject().activeSelf());
    longe.AtivaChute();  // kickable, but not the nearest
    w.Step();
    // Kept as a pointer because path lookup can't find the button while it is hidden.
    SceneObject* botao = &d.chuteButton->gameObject();
    EXPECT_FALSE(botao->activeSelf());
    perto.AtivaChute();
    w.Step();
    EXPECT_TRUE(botao->activeSelf());
    // Still kickable, but 1.6 is past the 1.5 limit: the button needs both conditions.
    perto.transform().SetPosition({0, 0, 1.6f});
    w.Step();
    EXPECT_FALSE(botao->activeSelf());
    // The nearest one removed: nothing found nearer, so the search keeps the unset link.
    w->Destroy(perto.gameObject());
    w->Destroy(longe.gameObject());
    w.StepFrames(2);
    EXPECT_EQ(d.maisProximo(), nullptr);
    EXPECT_FALSE(botao->activeSelf());
}

TEST_F(ArmasContadorTest, FootstepsComeFromTheSurfaceBelowAndAnEmptyListPlaysNothing) {
    // Both slabs have their top at y = 0, just under the enemy at 0.3. Grass covers x from -2 to 2
    // and floor covers 4 to 8, so moving from x = 0 to 6 changes the surface with no overlap.
    w.AddObjects(R"({"objects": [{"name": "Grama", "tag": "Grass", "position": [0, -0.5, 30],
        "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]}]})");
    w.AddObjects(R"({"objects": [{"name": "Chao", "tag": "Floor", "position": [6, -0.5, 30],
        "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]}]})");
    Aldrok("A", {0, 0.3f, 30});
    w.Step();
    auto* passos = w.Find("A")->GetComponent<AldrokAudio>();
    auto* som = w.Find("A")->GetComponent<AudioSource>();
    // Only notes the step; the sound is chosen and played in LateUpdate.
    passos->AldrokStep();
    // A step draws from the steps' own source: the frame a walk cycle's event lands on varies
    // with the frame rate, and the rules' draws from the world's source must not move with it.
    RandomSource antes = w->random();
    passos->LateUpdate();  // the end of the frame the step came in
    RandomSource depois = w->random();
    // antes and depois are copies of the world's source, so drawing from them doesn't advance it.
    // Equal next values mean that nothing was drawn between the two copies.
    EXPECT_EQ(antes.NextU64(), depois.NextU64());
    ASSERT_EQ(passos->currentList.size(), 1u);
    EXPECT_EQ(passos->currentList[0].name(), "passo_grama");
    EXPECT_TRUE(som->isPlaying());
    // Silences the last step so that isPlaying can speak for the next one.
    som->Stop();
    // The surface is the one under the step when it sounds, wherever the walk went between; a
    // frame with no step plays nothing.
    w.Find("A")->transform().SetPosition({6, 0.3f, 30});
    w.Step();
    EXPECT_FALSE(som->isPlaying());
    passos->AldrokStep();
    w.Step();
    EXPECT_EQ(passos->currentList, passos->floorSteps);
    EXPECT_TRUE(som->isPlaying());
    w.Find("A")->transform().SetPosition({0, 0.3f, 30});
    w.Step();
    som->Stop();
    // With no clip to pick, the step must pass silently instead of indexing an empty list.
    passos->grassSteps.clear();
    passos->AldrokStep();
    w.Step();
    EXPECT_FALSE(som->isPlaying());
}

TEST_F(ArmasContadorTest, ChasingEnemySaysALineInItsWindowOfTheTwentySecondCycle) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    w.Step();
    auto* voz = w.Find("A/Sons/Voz")->GetComponent<ZombAudAleator>();
    auto* fonte = w.Find("A/Sons/Voz")->GetComponent<AudioSource>();
    voz->TimerAudAleat = 0.47f;
    w.StepFor(0.4f);  // into the window, but not chasing
    EXPECT_FALSE(fonte->isPlaying());
    a.AtivaPerseguir();
    // Back to the same starting point, so the chase is the one difference from the silent run
    // above.
    voz->TimerAudAleat = 0.47f;
    w.StepFor(0.4f);
    EXPECT_TRUE(fonte->isPlaying());
    // The line is chosen from the voice's own source, not the world's (see the steps above).
    fonte->Stop();
    RandomSource antes = w->random();
    // Called directly, so the clip choice is tested without waiting for the window.
    voz->AudioAleatorio();
    EXPECT_TRUE(fonte->isPlaying());
    RandomSource depois = w->random();
    EXPECT_EQ(antes.NextU64(), depois.NextU64());
    EXPECT_TRUE(fonte->clip == AudioClip("aldeao_fala") || fonte->clip == AudioClip("aldeao_grito"));
    voz->TimerAudAleat = 0.9995f;
    w.Step();
    EXPECT_LT(voz->TimerAudAleat, 0.01f);  // the cycle wraps to 0
}

TEST_F(ArmasContadorTest, HealthLabelFacesTheWayTheCameraLooksAndShowsTheChosenEnemy) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    w.AddObjects(R"({"objects": [{"name": "Camera", "rotation": [0, 90, 0]},
        {"name": "Rotulo", "position": [0, 2, 30], "components": [{"type": "Text"}]}]})");
    // Added to the enemy itself, whose health it then prints.
    auto& d = w.Add<DebugInimigo>(a.gameObject());
    d.cameraTransform = &w.Find("Camera")->transform();
    d.vidaInimigoText = w.Find("Rotulo")->GetComponent<Text>();
    w.Step();
    a.vidaAldrok = 65;
    w.Step();
    EXPECT_EQ(d.vidaInimigoText->text, "vida: 65");
    const Vector3 frente = w.Find("Rotulo")->transform().forward();
    // A turn of 90 degrees about y points the camera along +x. The label takes that same direction
    // instead of turning toward the camera, which keeps its text from being mirrored.
    EXPECT_NEAR(frente.x, 1.0f, 1e-4f);
}

}  // namespace
