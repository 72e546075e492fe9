#pragma once
// The player character's health: health bar and its colour bands, herbs, damage reactions,
// death and the game-over screen, and the body events the character's animations call.
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/UI.h"

class Renderer;
class CharacterController;
class CameraRotation;
class PlayerController;

class VidaJogador final : public Behaviour {
public:
    VidaJogador();
    ~VidaJogador() override;

    float vidaMaxima = 100.0f;
    float vidaAtual = 0.0f;
    int ervaVerde = 0;  // green herbs held
    Ref<Text> ervaVerdeText;
    Ref<AudioSource> audioSource;   // hurt
    Ref<AudioSource> audioSource2;  // dying
    Ref<AudioSource> audioSource3;  // chainsaw-death scream
    Ref<AudioSource> audioSource4;  // head cut
    Ref<AudioSource> audioSource5;  // knife swing
    Ref<AudioSource> audioSource6;  // shots
    Ref<AudioSource> audioSource7;  // kicks
    AudioClip somDano, somMorrendo, somMorrendoMotoserra, somCabecaCortada, somFaca;
    AudioClip somTiro, somTiroShotgun, somChute, somChutePortaM, somChutePortaF;
    Ref<Image> barraDeVida;
    Ref<Image> backVidaAv;
    Ref<Animator> animator;
    Ref<SceneObject> todasUI;
    Ref<SceneObject> telaGameOverVideo;
    Ref<Button> restartButtonUI;
    Ref<SceneObject> backVidaAvUI;
    Ref<SceneObject> ervaUI;
    Ref<SceneObject> ervaReservaUI;
    Ref<Renderer> _headTolvo1, _headTolvo2;
    Ref<SceneObject> _headTolvoMafia;
    Ref<SceneObject> _headTolvoNormal;
    Ref<SceneObject> _neckTolvo;
    Ref<SceneObject> _neckBloodFx;
    Ref<SceneObject> colisorPe;    // foot damage volume ("Chute")
    Ref<SceneObject> colisorFaca;  // knife damage volume ("FacaTolvo")
    Ref<SceneObject> cam;          // the gameplay camera object
    Ref<CharacterController> characterController;
    Ref<CameraRotation> cameraRotation;
    Ref<PlayerController> joystickPlayerController;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // Damage from an enemy weapon; death is decided by the next frame.
    void DiminuirVida(float quantidade);
    // Uses one herb: +30 health when below 100.
    void UsarVida();
    // Adds herbs (not health).
    void AdicionarVida(int quantidade);
    void TocarSomDanoTolvo();

    // Body events called by the character's animations.
    void SomMorrendo();
    void SomGrito();
    void SemCabeca();
    void SomFaca();
    void DesativaDanoFaca();
    void SomTiroHandgun();
    void SomTiroShotgun();
    void SomChute();
    void SomChutePorta();
    void AtivaColisorChute();
    void DesativaColisorChute();

private:
    friend struct PlayerTestAccess;
    void GameOver();
    void EfeitoBrilho();
    void AtualizarCorDaBarraDeVida();
    Routine DesativaAnimacao();
    Routine AtivaGameOver();
    Routine AtivaButtonRestart();

    Color corVerde{40 / 255.0f, 154 / 255.0f, 0, 1};
    Color corAmarelo{188 / 255.0f, 112 / 255.0f, 0, 1};
    Color corVermelho{240 / 255.0f, 40 / 255.0f, 0, 1};
    Color corBrilhoVerde{20 / 255.0f, 77 / 255.0f, 0, 1};
    Color corBrilhoAmarelo{94 / 255.0f, 56 / 255.0f, 0, 1};
    Color corBrilhoVermelho{120 / 255.0f, 20 / 255.0f, 0, 1};
    float fatorBrilhoVerde = 0.0f;
    float fatorBrilhoAmarelo = 0.0f;
    float fatorBrilhoVermelho = 0.0f;
    float velocidadeBrilhoAmarelo = 2.5f;
    float velocidadeBrilhoVermelho = 10.0f;
};
