#pragma once
// First-minute hints and the objective line of the HUD. Each hint appears once ever (the ones
// seen are kept in the preferences store), the first time its control matters, stays a few
// seconds and closes at a tap on it (the aiming hint also as soon as the player aims); it sits clear of every control,
// so it never takes a press meant for one. The objective line shows on arrival and whenever a wave comes, then fades.
#include <vector>

#include "platform/Behaviour.h"
#include "platform/UI.h"

class SistemaMunicao;

class Dicas final : public Behaviour {
public:
    // Preferences key: one bit per hint already shown.
    static constexpr const char* DicasKey = "Dicas";
    enum Dica { Mover, Olhar, Mirar, Atirar, Recarregar, Pegar, Maleta, Baixar, Quantas };

    Ref<SceneObject> painel;  // the hint's panel (a button: a tap closes it)
    Ref<Text> texto;          // the hint's text
    Ref<Text> objetivo;       // the objective line
    Ref<VirtualJoystick> joystick;
    Ref<SceneObject> jogador;
    Ref<SceneObject> fogoButton;  // shown while a firearm is aimed
    Ref<SceneObject> recargaButton;
    Ref<SceneObject> interagirButton;
    Ref<SistemaMunicao> sistemaMunicao;   // the handgun's store
    std::vector<Ref<SceneObject>> ondas;  // the reinforcement waves, activated as they come
    int mascaraInimigos = 1 << 9;
    float distanciaMirar = 14.0f;  // an enemy this close makes aiming matter
    float duracaoDica = 6.0f;      // seconds a hint stays up
    float duracaoObjetivo = 5.0f;  // seconds the objective line stays up
    float esperaEntreDicas = 1.0f;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // Closes the hint on screen (its panel's click).
    void Fechar();
    [[nodiscard]] bool mostrando() const { return atual_ >= 0; }
    [[nodiscard]] int atual() const { return atual_; }

private:
    [[nodiscard]] bool Importa(int dica);
    [[nodiscard]] bool InimigoPerto();
    void Mostrar(int dica);
    void MostrarObjetivo(const char* chave);

    int atual_ = -1;
    float tempoDica_ = 0;  // how long the current hint has been up
    float espera_ = 0;     // pause before the next hint
    float tempoObjetivo_ = -1;
    bool andou_ = false;
    bool viuInteragir_ = false;
    float alfaObjetivo_ = 1;
    std::vector<bool> ondaAtiva_;
    std::vector<Collider*> perto_;
    float proximaBusca_ = 0;
    bool inimigoPerto_ = false;
};
