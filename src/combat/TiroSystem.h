#pragma once
// The player's firing: turns the fire flag into handgun rays, shotgun sphere casts and grenade
// throws, spends ammunition, keeps the fire-rate lock, reloads (automatically on an empty
// magazine, or on the reload control) and clicks when there is nothing to fire. A shot reaches
// only as far as the laser sight last measured.
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"

class SistemaMunicao;
class MunicaoGN;
class TrocaArmas;
class PlayerController;

class TiroSystem final : public Behaviour {
public:
    static constexpr float kAlcanceExtra = 0.05f;      // added to the laser distance for every shot
    static constexpr float kAlcanceExtraRaio = 0.05f;  // the handgun ray adds this once more
    static constexpr float kEsperaHandgun = 0.5f;
    static constexpr float kEsperaOutros = 1.0f;   // shotgun and grenades
    static constexpr float kTempoAnimacao = 0.1f;  // "Ataque" stays up this long after a shot
    static constexpr float kTempoRecarga = 0.7f;
    static constexpr int kDanoQuebraveis = 5;

    Ref<Animator> animator;
    AudioClip somSemMunicao;
    Template projetilPrefab3;    // grenade kind 1
    Template projetilPrefab4;    // grenade kind 2
    Template projetilPrefab5;    // grenade kind 3
    Ref<Transform> pontoTiroAR;  // muzzle: origin and direction of firearm shots
    Ref<Transform> pontoTiroGN;  // where grenades are released
    Ref<SistemaMunicao> sistemaMunicao;
    Ref<SistemaMunicao> sistemaMunicao2;
    Ref<MunicaoGN> municaoGN1;
    Ref<MunicaoGN> municaoGN2;
    Ref<MunicaoGN> municaoGN3;
    Ref<AudioSource> audioSource;
    AudioClip somRecargaHandgun;
    AudioClip somRecargaShotgun;
    Ref<TrocaArmas> trocaArmas;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Every reload notification asks for one reload, whatever it carries.
    void HandleRecargaChanged(bool newValue);
    // Plays the selected firearm's reload sound once, on top of what plays.
    void TocarSomRecarga();
    // Plays the empty click, only while the source is silent.
    void TocarSomSemMunicao();

    [[nodiscard]] float alcance() const { return range; }
    [[nodiscard]] bool travaAberta() const { return podeAtirar; }
    [[nodiscard]] bool emRecarga() const { return recarregando; }

private:
    void Recarregar();
    void DesativaRecarga();
    void Atirar(SistemaMunicao& s, bool handgun);
    void LancarGranada();
    Routine AguardarProximoTiro();
    Routine DesativarAnimacao();
    Routine ExecutarDisparoAposRecarga();

    float range = 0.0f;
    float raioAmpliado = 5.0f;
    Ref<PlayerController> jpc;
    bool recarregando = false;
    bool podeAtirar = true;
};
