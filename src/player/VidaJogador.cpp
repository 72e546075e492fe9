/*
 * Keeps the player's health as one number that damage and herbs change between frames and the
 * per-frame step then judges. That step settles death or the upper limit first, then refreshes the
 * herb display, the bar, the screen effect and the colours, so all of them show the settled value.
 * Death switches off control, camera and interface at once and leaves the later screens to timed
 * routines. The remaining methods are short reactions, reachable by name, that play sounds, switch
 * damage volumes or swap the head for a severed neck.
 */
#include "player/VidaJogador.h"

#include <cmath>
#include <string>

#include "enemies/Motoserra.h"
#include "menus/TempDataManager.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Services.h"
#include "player/CameraRotation.h"
#include "player/PlayerController.h"

namespace {
// Triangle wave: 0 at even x, 1 at odd x.
float Pulse(float x) { return 1.0f - std::fabs((x - 2.0f * std::floor(x / 2.0f)) - 1.0f); }
}  // namespace

VidaJogador::VidaJogador() = default;
VidaJogador::~VidaJogador() = default;

// The strings are the names under which scene data finds each field, so renaming one here breaks
// the link to scenes that use it. The glow colours and speeds are not registered and keep their
// values from the class.
void VidaJogador::Reflect(Reflector& r) {
    r.Field("vidaMaxima", vidaMaxima);
    r.Field("vidaAtual", vidaAtual);
    r.Field("ervaVerde", ervaVerde);
    r.Field("ervaVerdeText", ervaVerdeText);
    r.Field("audioSource", audioSource);
    r.Field("audioSource2", audioSource2);
    r.Field("audioSource3", audioSource3);
    r.Field("audioSource4", audioSource4);
    r.Field("audioSource5", audioSource5);
    r.Field("audioSource6", audioSource6);
    r.Field("audioSource7", audioSource7);
    r.Field("somDano", somDano);
    r.Field("somMorrendo", somMorrendo);
    r.Field("somMorrendoMotoserra", somMorrendoMotoserra);
    r.Field("somCabecaCortada", somCabecaCortada);
    r.Field("somFaca", somFaca);
    r.Field("somTiro", somTiro);
    r.Field("somTiroShotgun", somTiroShotgun);
    r.Field("somChute", somChute);
    r.Field("somChutePortaM", somChutePortaM);
    r.Field("somChutePortaF", somChutePortaF);
    r.Field("barraDeVida", barraDeVida);
    r.Field("backVidaAv", backVidaAv);
    r.Field("animator", animator);
    r.Field("todasUI", todasUI);
    r.Field("telaGameOverVideo", telaGameOverVideo);
    r.Field("restartButtonUI", restartButtonUI);
    r.Field("backVidaAvUI", backVidaAvUI);
    r.Field("ervaUI", ervaUI);
    r.Field("ervaReservaUI", ervaReservaUI);
    r.Field("_headTolvo1", _headTolvo1);
    r.Field("_headTolvo2", _headTolvo2);
    r.Field("_headTolvoMafia", _headTolvoMafia);
    r.Field("_headTolvoNormal", _headTolvoNormal);
    r.Field("_neckTolvo", _neckTolvo);
    r.Field("_neckBloodFx", _neckBloodFx);
    r.Field("colisorPe", colisorPe);
    r.Field("colisorFaca", colisorFaca);
    r.Field("cam", cam);
    r.Field("characterController", characterController);
    r.Field("cameraRotation", cameraRotation);
    r.Field("joystickPlayerController", joystickPlayerController);

    // Registered by name so that callers such as the character's animations can reach them; the
    // strings must stay in step with the names those callers use.
    r.Method("DiminuirVida", &VidaJogador::DiminuirVida);
    r.Method("UsarVida", &VidaJogador::UsarVida);
    r.Method("AdicionarVida", &VidaJogador::AdicionarVida);
    r.Method("TocarSomDanoTolvo", &VidaJogador::TocarSomDanoTolvo);
    r.Method("SomMorrendo", &VidaJogador::SomMorrendo);
    r.Method("SomGrito", &VidaJogador::SomGrito);
    r.Method("SemCabeca", &VidaJogador::SemCabeca);
    r.Method("SomFaca", &VidaJogador::SomFaca);
    r.Method("DesativaDanoFaca", &VidaJogador::DesativaDanoFaca);
    r.Method("SomTiroHandgun", &VidaJogador::SomTiroHandgun);
    r.Method("SomTiroShotgun", &VidaJogador::SomTiroShotgun);
    r.Method("SomChute", &VidaJogador::SomChute);
    r.Method("SomChutePorta", &VidaJogador::SomChutePorta);
    r.Method("AtivaColisorChute", &VidaJogador::AtivaColisorChute);
    r.Method("DesativaColisorChute", &VidaJogador::DesativaColisorChute);
}

// Replaces any vidaAtual loaded from the scene. Without it the default of 0 would count as death
// on the first Update.
void VidaJogador::Start() { vidaAtual = vidaMaxima; }

void VidaJogador::Update() {
    // Fixed thresholds, not fractions of vidaMaxima. After death this repeats every frame.
    if (vidaAtual <= 25.0f) {
        // Health of 25 or less drops to zero, so the bar empties: with 40 left, a hit of 20 leaves
        // 20, which becomes 0 here.
        vidaAtual = 0.0f;
        // The chainsaw's shared flag picks the death animation; it is read at the moment of death,
        // not when the hit lands.
        if (Motoserra::colidindo)
            animator->SetBool("MorrerChain", true);
        else
            animator->SetBool("Morrer", true);
        GameOver();
    } else if (vidaAtual > 100.0f) {
        // Trims what a herb adds beyond the limit: 90 + 30 = 120 becomes 100 before the bar is
        // drawn.
        vidaAtual = 100.0f;
    }

    const bool temErva = ervaVerde > 0;
    ervaUI->SetActive(temErva);
    ervaReservaUI->SetActive(temErva);
    ervaVerdeText->text = std::to_string(ervaVerde);

    barraDeVida->fillAmount = vidaAtual / vidaMaxima;
    ScreenEffects::SetHealth(vidaAtual / vidaMaxima);  // the red edges at low health
    EfeitoBrilho();
    AtualizarCorDaBarraDeVida();
}

void VidaJogador::EfeitoBrilho() {
    const float t = Time::time();
    fatorBrilhoVerde = Pulse(t);
    fatorBrilhoAmarelo = Pulse(t * velocidadeBrilhoAmarelo);
    fatorBrilhoVermelho = Pulse(t * velocidadeBrilhoVermelho);
}

// Uses the factors EfeitoBrilho has just computed, so it must run after it. With a maximum of 100,
// health 70 is green, 63 is already yellow because the comparison is strict, and 40 is red.
void VidaJogador::AtualizarCorDaBarraDeVida() {
    const float r = vidaAtual / vidaMaxima;
    if (r > 0.63f) {
        backVidaAvUI->SetActive(false);
        barraDeVida->color = Color::Lerp(corVerde, corBrilhoVerde, fatorBrilhoVerde);
    } else if (r > 0.4f) {
        backVidaAvUI->SetActive(true);
        const Color c = Color::Lerp(corAmarelo, corBrilhoAmarelo, fatorBrilhoAmarelo);
        barraDeVida->color = c;
        backVidaAv->color = c;
    } else if (r > 0.25f) {
        const Color c = Color::Lerp(corVermelho, corBrilhoVermelho, fatorBrilhoVermelho);
        barraDeVida->color = c;
        backVidaAv->color = c;
    }
    // At or below a quarter the colours stay as last set.
}

// Nothing in this class turns these switches back on. The routine runs on this component, which
// stays enabled while the player controller is disabled.
void VidaJogador::GameOver() {
    cameraRotation->StartRotation();
    cam->SetActive(false);
    characterController->detectCollisions = false;
    joystickPlayerController->SetEnabled(false);
    todasUI->SetActive(false);
    StartRoutine(AtivaGameOver());
}

Routine VidaJogador::AtivaGameOver() {
    co_await EndOfFrame();
    co_await Seconds(6.0f);
    telaGameOverVideo->SetActive(true);
    StartRoutine(AtivaButtonRestart());
}

// Starts only once the game-over screen is up, so the restart button appears about 6 + 8 = 14
// seconds after death.
Routine VidaJogador::AtivaButtonRestart() {
    co_await EndOfFrame();
    co_await Seconds(8.0f);
    restartButtonUI->gameObject().SetActive(true);
}

void VidaJogador::DiminuirVida(float quantidade) {
    // Death is decided by the next frame, so hits after death still count and still hurt.
    vidaAtual -= quantidade;
    // The flag stays set until DesativaAnimacao clears it half a second later.
    animator->SetBool("Dano", true);
    ScreenEffects::Hurt();
    TocarSomDanoTolvo();
    StartRoutine(DesativaAnimacao());
}

Routine VidaJogador::DesativaAnimacao() {
    co_await EndOfFrame();
    co_await Seconds(0.5f);
    animator->SetBool("Dano", false);
}

void VidaJogador::TocarSomDanoTolvo() {
    if (somDano) audioSource->PlayOneShot(somDano);
}

void VidaJogador::UsarVida() {
    // At full health, or with no herbs, nothing is spent. The sum may pass 100 here; the next
    // Update trims it.
    if (ervaVerde >= 1 && vidaAtual < 100.0f) {
        vidaAtual += 30.0f;
        ervaVerde -= 1;
    }
}

void VidaJogador::AdicionarVida(int quantidade) { ervaVerde += quantidade; }

void VidaJogador::SomMorrendo() { audioSource2->PlayOneShot(somMorrendo); }

void VidaJogador::SomGrito() { audioSource3->PlayOneShot(somMorrendoMotoserra); }

void VidaJogador::SemCabeca() {
    audioSource4->PlayOneShot(somCabecaCortada);
    // The head's renderers are hidden before the neck, its blood effect and a separate head object
    // appear in their place.
    _headTolvo1->SetEnabled(false);
    _headTolvo2->SetEnabled(false);
    _neckTolvo->SetActive(true);
    _neckBloodFx->SetActive(true);
    // Outfit 4 has its own head; an unknown outfit drops none.
    // Without the carried-data holder the outfit is the default one (0).
    int outfit = 0;
    if (TempDataManager::instance)
        outfit = TempDataManager::instance->_outfits;
    else
        Debug::LogWarning("VidaJogador: sem TempDataManager na cena; cabeça da roupa padrão.");
    if (outfit >= 0 && outfit <= 3)
        _headTolvoNormal->SetActive(true);
    else if (outfit == 4)
        _headTolvoMafia->SetActive(true);
}

// Sound and damage start together; the knife volume stays active until DesativaDanoFaca is called,
// so each swing needs both events.
void VidaJogador::SomFaca() {
    audioSource5->PlayOneShot(somFaca);
    colisorFaca->SetActive(true);
}

void VidaJogador::DesativaDanoFaca() { colisorFaca->SetActive(false); }

void VidaJogador::SomTiroHandgun() { audioSource6->PlayOneShot(somTiro); }

void VidaJogador::SomTiroShotgun() { audioSource6->PlayOneShot(somTiroShotgun); }

void VidaJogador::SomChute() { audioSource7->PlayOneShot(somChute); }

void VidaJogador::SomChutePorta() {
    // Reads the player's portaFerro, which tells whether the player stands in the iron door's zone
    // now, not the field of the same name on a door.
    audioSource7->PlayOneShot(joystickPlayerController->portaFerro ? somChutePortaF : somChutePortaM);
}

// Unlike the knife, the kick's sound and its damage volume are separate events; this one must be
// paired with DesativaColisorChute.
void VidaJogador::AtivaColisorChute() { colisorPe->SetActive(true); }

void VidaJogador::DesativaColisorChute() { colisorPe->SetActive(false); }

REGISTER_COMPONENT(VidaJogador);
