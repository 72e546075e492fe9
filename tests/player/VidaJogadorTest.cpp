/*
 * Exercises the health component by calling its operations directly, stepping the world, and
 * reading back animator flags, voices, bar colours and shown objects. The operations change
 * health, herbs or sounds at once, while the cut to 100, the bar, the herb display and the death
 * check happen in the next frame, so many tests check once before a step and again after it.
 * Delayed effects are checked shortly before and shortly after they are due. The fixture wires the
 * component by hand, so its links and clip names are the ones to extend when the component gains a
 * field.
 */
#include <gtest/gtest.h>

#include "PlayerRig.h"
#include "engine/audio/AudioSystem.h"
#include "platform/Rendering.h"
#include "player/CameraRotation.h"
#include "player/VidaJogador.h"

namespace {

// GoogleTest builds a new fixture, and so a new world, for each test; static values are not part
// of it, which is why SetUp begins by resetting them.
class VidaJogadorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPlayerStatics();
        auto* audio = w->GetSystem<AudioSystem>();
        // One default layer serves for all ten clips: the tests tell sounds apart by clip name,
        // never by content. The names must match those assigned to the component further down.
        ClipRecipe tick;
        tick.layers.push_back(SynthLayer{});
        for (const char* n :
             {"dano", "morrendo", "grito", "cabeca", "faca", "tiro", "tiro12", "chute", "portaM", "portaF"})
            audio->DefineClip(n, tick);

        data = &w.Add<TempDataManager>(w.Create("TempData"));
        SceneObject& body = w.Create("Player", {}, "Player");
        mover = &w.Add<CharacterController>(body);
        anim = &w.Add<Animator>(body);
        controller = &w.Add<PlayerController>(body);
        controller->SetEnabled(false);  // only its switch-off and door flag matter here
        vida = &w.Add<VidaJogador>(body);

        SceneObject& deathCam = w.Create("CameraMorte", {0, 2, -3});
        rotation = &w.Add<CameraRotation>(deathCam);
        rotation->target = &body;

        SceneObject& hud = w.Create("TodasUI");
        vida->todasUI = &hud;
        vida->barraDeVida = &w.Add<Image>(w->CreateObject("BarraDeVida", &hud.transform()));
        vida->backVidaAv = &w.Add<Image>(w->CreateObject("BackVidaAv", &hud.transform()));
        // The object that carries the backdrop image itself, so the colour and the visibility
        // checked by the bar test belong to the same thing.
        vida->backVidaAvUI = &vida->backVidaAv->gameObject();
        vida->ervaVerdeText = &w.Add<Text>(w->CreateObject("ErvaTexto", &hud.transform()));
        vida->ervaUI = &w->CreateObject("ErvaBotao", &hud.transform());
        vida->ervaReservaUI = &w->CreateObject("ErvaReserva", &hud.transform());
        SceneObject& over = w.Create("GameOver");
        // Starts hidden, as does the restart button, so finding either one active later proves
        // that the death sequence showed it.
        over.SetActive(false);
        vida->telaGameOverVideo = &over;
        SceneObject& restart = w.Create("Reiniciar");
        vida->restartButtonUI = &w.Add<Button>(restart);
        restart.SetActive(false);
        vida->cam = &w.Create("CameraJogo");
        vida->characterController = mover;
        vida->cameraRotation = rotation;
        vida->joystickPlayerController = controller;
        vida->animator = anim;

        SceneObject& head = w.Create("Cabeca");
        vida->_headTolvo1 = &w.Add<MeshRenderer>(head);
        vida->_headTolvo2 = &w.Add<MeshRenderer>(w->CreateObject("Cabelo", &head.transform()));
        // The array holds addresses of the links, so the loop can assign each one. All six parts
        // start hidden and share a name, so reach them through the component's fields.
        for (auto* o : {&vida->_headTolvoMafia, &vida->_headTolvoNormal, &vida->_neckTolvo, &vida->_neckBloodFx,
                        &vida->colisorPe, &vida->colisorFaca}) {
            SceneObject& part = w.Create("parte");
            part.SetActive(false);
            *o = &part;
        }
        // The two arrays are matched by index and must keep the same order: index 5, for example,
        // ties tiros to audioSource6. Separate sources let a test see which one a sound was played
        // on.
        AudioSource** sources[] = {&dano, &morrendo, &grito, &cabeca, &faca, &tiros, &chutes};
        Ref<AudioSource>* fields[] = {&vida->audioSource,  &vida->audioSource2, &vida->audioSource3,
                                      &vida->audioSource4, &vida->audioSource5, &vida->audioSource6,
                                      &vida->audioSource7};
        for (int i = 0; i < 7; ++i) {
            auto& s = w.Add<AudioSource>(body);
            // Keeps the voice lists free of sounds the test did not ask for.
            s.playOnAwake = false;
            *sources[i] = &s;
            *fields[i] = &s;
        }
        vida->somDano = "dano";
        vida->somMorrendo = "morrendo";
        vida->somMorrendoMotoserra = "grito";
        vida->somCabecaCortada = "cabeca";
        vida->somFaca = "faca";
        vida->somTiro = "tiro";
        vida->somTiroShotgun = "tiro12";
        vida->somChute = "chute";
        vida->somChutePortaM = "portaM";
        vida->somChutePortaF = "portaF";
        // One frame passes before the test body, so the components have been through a step by the
        // time their values are checked or changed.
        w.Step();
    }

    // Names the newest voice. The emptiness check comes first because back() on an empty vector is
    // undefined.
    [[nodiscard]] static std::string Last(const AudioSource* s) {
        const auto& v = s->voices();
        return v.empty() ? "" : v.back().clip.name();
    }
    // Either death animation counts, so a test can rule out dying without caring which one would
    // have played.
    [[nodiscard]] bool Dead() const { return anim->GetBool("Morrer") || anim->GetBool("MorrerChain"); }

    TestWorld w;
    TempDataManager* data = nullptr;
    CharacterController* mover = nullptr;
    Animator* anim = nullptr;
    PlayerController* controller = nullptr;
    VidaJogador* vida = nullptr;
    CameraRotation* rotation = nullptr;
    AudioSource *dano = nullptr, *morrendo = nullptr, *grito = nullptr, *cabeca = nullptr, *faca = nullptr,
                *tiros = nullptr, *chutes = nullptr;
};

TEST_F(VidaJogadorTest, DiesOnTheFrameAfterHealthReaches25) {
    EXPECT_FLOAT_EQ(vida->vidaAtual, 100.0f);
    // One point above the limit: a full frame at 26 must leave the player alive, which fixes the
    // edge between 26 and 25.
    vida->vidaAtual = 26.0f;
    w.Step();
    EXPECT_FALSE(Dead());
    vida->DiminuirVida(1.0f);
    EXPECT_FLOAT_EQ(vida->vidaAtual, 25.0f) << "the hit itself decides nothing";
    EXPECT_TRUE(anim->GetBool("Dano"));
    EXPECT_EQ(Last(dano), "dano");
    EXPECT_FALSE(Dead());

    w.Step();
    // The remaining 25 points are dropped to 0 by the same frame that raises the death flag.
    EXPECT_FLOAT_EQ(vida->vidaAtual, 0.0f);
    EXPECT_TRUE(anim->GetBool("Morrer"));
    EXPECT_FALSE(anim->GetBool("MorrerChain"));
    EXPECT_TRUE(rotation->rotating());
    EXPECT_FALSE(vida->cam->activeSelf());
    EXPECT_FALSE(mover->detectCollisions);
    EXPECT_FALSE(controller->enabled());
    EXPECT_FALSE(vida->todasUI->activeSelf());

    // Game over 6 s after the end of the death frame, the restart button 8 s after that.
    w.StepFor(5.9f);
    EXPECT_FALSE(vida->telaGameOverVideo->activeSelf());
    w.StepFor(0.2f);
    EXPECT_TRUE(vida->telaGameOverVideo->activeSelf());
    EXPECT_FALSE(vida->restartButtonUI->gameObject().activeSelf());
    // Adds up to 5.9 + 0.2 + 7.8 = 13.9 s, just short of the 6 + 8 = 14 s at which the button is
    // due; the 0.3 s below carries it past.
    w.StepFor(7.8f);
    EXPECT_FALSE(vida->restartButtonUI->gameObject().activeSelf());
    w.StepFor(0.3f);
    EXPECT_TRUE(vida->restartButtonUI->gameObject().activeSelf());
}

TEST_F(VidaJogadorTest, DeathCheckRepeatsEveryFrameAfterDeath) {
    // Leaves 100 - 80 = 20, below the limit of 25, so the next step is the death frame.
    vida->DiminuirVida(80.0f);
    w.Step();
    ASSERT_TRUE(anim->GetBool("Morrer"));
    // Hits after death still go below 0 and hurt; the next frame puts health back at 0.
    vida->DiminuirVida(9.0f);
    EXPECT_FLOAT_EQ(vida->vidaAtual, -9.0f);
    EXPECT_TRUE(anim->GetBool("Dano"));
    // Lowered by hand, because a flag still up from the first death could not show that the check
    // ran again.
    anim->SetBool("Morrer", false);
    w.Step();
    EXPECT_FLOAT_EQ(vida->vidaAtual, 0.0f);
    EXPECT_TRUE(anim->GetBool("Morrer")) << "raised again";
    // Every repeated game over shows the same two objects.
    w.StepFor(15.0f);
    // 15 s is beyond the 14 s that the first death's sequence takes, while sequences begun by
    // later frames are still running.
    EXPECT_TRUE(vida->telaGameOverVideo->activeSelf());
    EXPECT_TRUE(vida->restartButtonUI->gameObject().activeSelf());
}

TEST_F(VidaJogadorTest, ChainsawDeathUsesItsOwnAnimationForTheRestOfTheRun) {
    // Set directly, so no chainsaw enemy is needed. It must be up before the death frame, which is
    // where the animation is chosen.
    Motoserra::colidindo = true;
    vida->DiminuirVida(100.0f);
    w.Step();
    EXPECT_TRUE(anim->GetBool("MorrerChain"));
    EXPECT_FALSE(anim->GetBool("Morrer"));

    // The flag is never lowered: any later death, by any weapon, dies the same way.
    anim->SetBool("MorrerChain", false);
    // Health has to be lifted as well: left at 0, the next frame would raise the flag again and
    // the second death would prove nothing.
    vida->vidaAtual = 100.0f;
    w.Step();
    EXPECT_FALSE(anim->GetBool("MorrerChain"));
    // A plain hit down to 20, with the chainsaw flag not touched since the first death.
    vida->DiminuirVida(80.0f);
    w.Step();
    EXPECT_TRUE(anim->GetBool("MorrerChain"));
    EXPECT_FALSE(anim->GetBool("Morrer"));
}

TEST_F(VidaJogadorTest, HerbsHealByThirtyAndHealthIsCutTo100) {
    vida->vidaAtual = 90.0f;
    vida->AdicionarVida(2);
    // The count changes within the call; the button, the reserve display and the text follow in
    // the next frame.
    EXPECT_EQ(vida->ervaVerde, 2);
    w.Step();
    EXPECT_TRUE(vida->ervaUI->activeSelf());
    EXPECT_TRUE(vida->ervaReservaUI->activeSelf());
    EXPECT_EQ(vida->ervaVerdeText->text, "2");

    vida->UsarVida();
    // 90 + 30 goes past the limit and stays there until the step below cuts it to 100, so code
    // that reads health between the two sees 120.
    EXPECT_FLOAT_EQ(vida->vidaAtual, 120.0f);
    EXPECT_EQ(vida->ervaVerde, 1);
    w.Step();
    EXPECT_FLOAT_EQ(vida->vidaAtual, 100.0f);
    // At 100 the herb stays.
    vida->UsarVida();
    // A refused use changes neither number, so the player cannot waste a herb at full health.
    EXPECT_FLOAT_EQ(vida->vidaAtual, 100.0f);
    EXPECT_EQ(vida->ervaVerde, 1);

    // Low enough for the full gain: 50 + 30 = 80 with no cut, and the last herb is spent, which
    // hides both displays.
    vida->vidaAtual = 50.0f;
    vida->UsarVida();
    w.Step();
    EXPECT_EQ(vida->ervaVerde, 0);
    EXPECT_FALSE(vida->ervaUI->activeSelf());
    EXPECT_FALSE(vida->ervaReservaUI->activeSelf());
    EXPECT_EQ(vida->ervaVerdeText->text, "0");
    vida->UsarVida();
    EXPECT_FLOAT_EQ(vida->vidaAtual, 80.0f) << "no herb, no healing";
}

TEST_F(VidaJogadorTest, MaximumAbove100StillCutsAt100) {
    // The cut uses a fixed 100 while the bar divides by vidaMaxima, so with a maximum of 150
    // health falls to 100 and the bar shows 100 / 150, about 0.667.
    vida->vidaMaxima = 150.0f;
    vida->vidaAtual = 150.0f;
    w.Step();
    EXPECT_FLOAT_EQ(vida->vidaAtual, 100.0f);
    EXPECT_NEAR(vida->barraDeVida->fillAmount, 100.0f / 150.0f, 1e-5f);
}

TEST_F(VidaJogadorTest, BarColourBandsByHealthRatio) {
    const Color verde{40 / 255.f, 154 / 255.f, 0, 1}, brilhoVerde{20 / 255.f, 77 / 255.f, 0, 1};
    const Color amarelo{188 / 255.f, 112 / 255.f, 0, 1}, brilhoAmarelo{94 / 255.f, 56 / 255.f, 0, 1};
    const Color vermelho{240 / 255.f, 40 / 255.f, 0, 1}, brilhoVermelho{120 / 255.f, 20 / 255.f, 0, 1};
    // Triangle pulses of the scaled time: green every 2 s, yellow 0.8 s, red 0.2 s.
    auto pulse = [](float x) { return 1.0f - std::fabs((x - 2.0f * std::floor(x / 2.0f)) - 1.0f); };
    // Alpha is left out of the comparison. The tolerance is far below one step of an 8-bit channel
    // (1 / 255, about 0.0039), so neighbouring shades still count as different.
    auto near = [](Color a, Color b) {
        return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f;
    };

    struct Case {
        float vida;
        const char* band;
    };
    // The band colours all have a blue of 0, so a blue of 0.3 cannot come from any of them and
    // proves that a colour was left alone.
    const Color sentinel{0.1f, 0.2f, 0.3f, 1};
    // The values sit on both sides of each edge: 64 and 63 part green from yellow, 41 and 40
    // yellow from red, and 26 is the lowest whole value that survives. The order matters too:
    // green hides the backdrop, yellow has to show it again, and red comes last so that its effect
    // on visibility can be checked after the loop.
    for (const Case& c :
         {Case{64, "green"}, Case{63, "yellow"}, Case{41, "yellow"}, Case{40, "red"}, Case{26, "red"}}) {
        SCOPED_TRACE(c.vida);
        vida->vidaAtual = c.vida;
        vida->backVidaAv->color = sentinel;
        w.Step();
        // Read after the step, so the expected pulse uses the time of the frame just run. At t =
        // 0.5 green gives pulse(0.5) = 0.5, yellow pulse(1.25) = 0.75 and red pulse(5) = 1, the
        // full glow colour.
        const float t = Time::time();
        EXPECT_NEAR(vida->barraDeVida->fillAmount, c.vida / 100.0f, 1e-5f);
        const std::string band = c.band;
        if (band == "green") {
            EXPECT_TRUE(near(vida->barraDeVida->color, Color::Lerp(verde, brilhoVerde, pulse(t))));
            EXPECT_FALSE(vida->backVidaAvUI->activeSelf());
            // Green hides the backdrop without recolouring it, so the sentinel survives; the other
            // two bands give it the bar's own colour.
            EXPECT_TRUE(near(vida->backVidaAv->color, sentinel));
        } else if (band == "yellow") {
            const Color col = Color::Lerp(amarelo, brilhoAmarelo, pulse(t * 2.5f));
            EXPECT_TRUE(near(vida->barraDeVida->color, col));
            EXPECT_TRUE(near(vida->backVidaAv->color, col));
            EXPECT_TRUE(vida->backVidaAvUI->activeSelf());
        } else {
            const Color col = Color::Lerp(vermelho, brilhoVermelho, pulse(t * 10.0f));
            EXPECT_TRUE(near(vida->barraDeVida->color, col));
            EXPECT_TRUE(near(vida->backVidaAv->color, col));
        }
    }
    // Red leaves the backdrop as the yellow band left it.
    EXPECT_TRUE(vida->backVidaAvUI->activeSelf());
    // The other half of the check: a green frame hides the backdrop first, and going straight to
    // red must then leave it hidden.
    vida->vidaAtual = 64;
    w.Step();
    vida->vidaAtual = 30;
    w.Step();
    EXPECT_FALSE(vida->backVidaAvUI->activeSelf());

    // At a quarter or less nothing is recoloured (the death frame).
    vida->barraDeVida->color = sentinel;
    // Exactly a quarter is already the death frame: health drops to 0 and the fill with it, while
    // the colour stays as it was.
    vida->vidaAtual = 25;
    w.Step();
    EXPECT_TRUE(near(vida->barraDeVida->color, sentinel));
    EXPECT_FLOAT_EQ(vida->barraDeVida->fillAmount, 0.0f);
}

TEST_F(VidaJogadorTest, EachHitLowersDanoHalfASecondAfterItsFrame) {
    vida->DiminuirVida(5.0f);
    w.Step();
    w.StepFor(0.3f);
    vida->DiminuirVida(5.0f);
    w.Step();
    EXPECT_TRUE(anim->GetBool("Dano"));
    // The first hit is now 0.3 + 0.2 s and a frame old, just past its half second; the second is
    // only about 0.2 s old.
    w.StepFor(0.2f);
    EXPECT_FALSE(anim->GetBool("Dano")) << "the first hit's reset";
    // Raised by hand because the first reset has already lowered it; without this the second reset
    // would have nothing visible to do.
    anim->SetBool("Dano", true);
    w.StepFor(0.2f);
    EXPECT_TRUE(anim->GetBool("Dano"));
    // Brings the second hit to 0.2 + 0.2 + 0.15 = 0.55 s, past its own half second.
    w.StepFor(0.15f);
    EXPECT_FALSE(anim->GetBool("Dano")) << "the second hit's own reset";
    EXPECT_FLOAT_EQ(vida->vidaAtual, 90.0f);
}

TEST_F(VidaJogadorTest, BodyEventsPlayTheirSoundsAndSwitchTheVolumes) {
    vida->SomMorrendo();
    EXPECT_EQ(Last(morrendo), "morrendo");
    vida->SomGrito();
    EXPECT_EQ(Last(grito), "grito");
    vida->SomTiroHandgun();
    vida->SomTiroShotgun();
    // Both shots go to one source with no step in between, so the second must add a voice and not
    // replace the first.
    ASSERT_EQ(tiros->voices().size(), 2u) << "shots overlap";
    EXPECT_EQ(tiros->voices()[0].clip.name(), "tiro");
    EXPECT_EQ(Last(tiros), "tiro12");
    vida->SomChute();
    EXPECT_EQ(Last(chutes), "chute");
    vida->SomChutePorta();
    EXPECT_EQ(Last(chutes), "portaM");
    // The door flag is read from the controller at the moment of the kick: the same call gave
    // portaM while it was down and gives portaF now.
    controller->portaFerro = true;
    vida->SomChutePorta();
    EXPECT_EQ(Last(chutes), "portaF");

    // One call both plays the knife sound and switches the knife's collider on; it stays on until
    // DesativaDanoFaca is called. The kick's collider has its own pair of calls, apart from the
    // kick sound.
    vida->SomFaca();
    EXPECT_EQ(Last(faca), "faca");
    EXPECT_TRUE(vida->colisorFaca->activeSelf());
    vida->DesativaDanoFaca();
    EXPECT_FALSE(vida->colisorFaca->activeSelf());
    vida->AtivaColisorChute();
    EXPECT_TRUE(vida->colisorPe->activeSelf());
    vida->DesativaColisorChute();
    EXPECT_FALSE(vida->colisorPe->activeSelf());

    // The hurt sound only when a clip is set.
    vida->somDano = AudioClip();
    // Empties the source first, so any voice found below could only come from the call being
    // tested.
    dano->Stop();
    vida->TocarSomDanoTolvo();
    EXPECT_TRUE(dano->voices().empty());
}

TEST_F(VidaJogadorTest, HeadCutShowsTheSeveredHeadOfTheOutfit) {
    struct Case {
        int outfit;
        bool normal, mafia;
    };
    // Outfits 0 and 3 show the normal head and 4 the mafia one. 5 and -1 match neither, yet the
    // worn head still disappears and the neck and blood still appear.
    for (const Case& c : {Case{0, true, false}, Case{3, true, false}, Case{4, false, true}, Case{5, false, false},
                          Case{-1, false, false}}) {
        SCOPED_TRACE(c.outfit);
        // The cases share one component, so the heads are hidden and the source silenced each
        // time; otherwise a result left by the previous outfit could pass for this one's.
        vida->_headTolvoNormal->SetActive(false);
        vida->_headTolvoMafia->SetActive(false);
        vida->_headTolvo1->SetEnabled(true);
        cabeca->Stop();
        // Set just before the call, since the outfit is looked up when the head is cut and not
        // when the scene is built.
        data->_outfits = c.outfit;
        vida->SemCabeca();
        EXPECT_EQ(Last(cabeca), "cabeca");
        EXPECT_FALSE(vida->_headTolvo1->enabled());
        EXPECT_FALSE(vida->_headTolvo2->enabled());
        EXPECT_TRUE(vida->_neckTolvo->activeSelf());
        EXPECT_TRUE(vida->_neckBloodFx->activeSelf());
        EXPECT_EQ(vida->_headTolvoNormal->activeSelf(), c.normal);
        EXPECT_EQ(vida->_headTolvoMafia->activeSelf(), c.mafia);
    }
}

}  // namespace
