#include "menus/Dicas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/SistemaMunicao.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "platform/Texts.h"
#include "player/PlayerController.h"

REGISTER_COMPONENT(Dicas);

namespace {
// Table keys of the hints, in the order of the Dica enum.
constexpr const char* kChaves[Dicas::Quantas] = {"dica.mover",      "dica.olhar", "dica.mirar",  "dica.atirar",
                                                 "dica.recarregar", "dica.pegar", "dica.maleta", "dica.baixar"};
// The order in which waiting hints are considered: the ones tied to a moment first.
constexpr Dicas::Dica kOrdem[] = {Dicas::Mover,      Dicas::Pegar, Dicas::Atirar, Dicas::Baixar,
                                  Dicas::Recarregar, Dicas::Mirar, Dicas::Olhar,  Dicas::Maleta};

bool Visivel(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }
}  // namespace

void Dicas::Reflect(Reflector& r) {
    r.Field("painel", painel);
    r.Field("texto", texto);
    r.Field("objetivo", objetivo);
    r.Field("joystick", joystick);
    r.Field("jogador", jogador);
    r.Field("fogoButton", fogoButton);
    r.Field("recargaButton", recargaButton);
    r.Field("interagirButton", interagirButton);
    r.Field("sistemaMunicao", sistemaMunicao);
    r.Field("ondas", ondas);
    r.Field("mascaraInimigos", mascaraInimigos);
    r.Field("distanciaMirar", distanciaMirar);
    r.Field("duracaoDica", duracaoDica);
    r.Field("duracaoObjetivo", duracaoObjetivo);
    r.Field("esperaEntreDicas", esperaEntreDicas);
    r.Method("Fechar", &Dicas::Fechar);
}

void Dicas::Start() {
    painel->SetActive(false);
    if (auto* b = painel->GetComponent<Button>()) b->onClick.AddListener(this, &Dicas::Fechar);
    alfaObjetivo_ = objetivo->color.a;
    ondaAtiva_.clear();
    for (auto& o : ondas) ondaAtiva_.push_back(Visivel(o));
    espera_ = esperaEntreDicas;
    MostrarObjetivo("objetivo.chegada");
}

void Dicas::MostrarObjetivo(const char* chave) {
    // The label holds the first language's text; the chosen one is applied as it is drawn.
    objetivo->text = Texts::Get(chave, 0);
    objetivo->color.a = alfaObjetivo_;
    objetivo->gameObject().SetActive(true);
    tempoObjetivo_ = 0;
}

bool Dicas::InimigoPerto() {
    if (!jogador) return false;
    // A search a few times a second is plenty for a hint.
    if (Time::unscaledTime() >= proximaBusca_) {
        proximaBusca_ = Time::unscaledTime() + 0.25f;
        Physics::OverlapSphere(jogador->transform().position(), distanciaMirar, perto_, mascaraInimigos);
        inimigoPerto_ = !perto_.empty();
    }
    return inimigoPerto_;
}

bool Dicas::Importa(int dica) {
    switch (dica) {
        case Mover:
            return true;
        case Olhar:
            return andou_;
        case Mirar:
            return InimigoPerto();
        case Atirar:
            return Visivel(fogoButton);
        case Recarregar:
            return Visivel(recargaButton) && sistemaMunicao &&
                   sistemaMunicao->balasNoPente < sistemaMunicao->balasPorPente;
        case Pegar:
            return Visivel(interagirButton);
        case Maleta:
            return viuInteragir_ && !Visivel(interagirButton);
        case Baixar:
            // Aiming holds the stick still and a second tap on Mirar fires: once the fire hint
            // has been seen, how to lower the weapon (or the knife) again.
            return (PlayerController::mira || PlayerController::miraF) &&
                   (PlayerPrefs::GetInt(DicasKey, 0) & (1 << Atirar));
        default:
            return false;
    }
}

void Dicas::Mostrar(int dica) {
    atual_ = dica;
    tempoDica_ = 0;
    texto->text = Texts::Get(kChaves[dica], 0);
    painel->SetActive(true);
    // Remembered as soon as it is seen: a hint never comes back, even after a crash.
    PlayerPrefs::SetInt(DicasKey, PlayerPrefs::GetInt(DicasKey, 0) | (1 << dica));
    PlayerPrefs::Save();
}

void Dicas::Fechar() {
    if (atual_ < 0) return;
    atual_ = -1;
    painel->SetActive(false);
    espera_ = esperaEntreDicas;
}

void Dicas::Update() {
    const float dt = Time::unscaledDeltaTime();
    if (joystick && (std::abs(joystick->Horizontal()) > 0.2f || std::abs(joystick->Vertical()) > 0.2f)) andou_ = true;
    if (Visivel(interagirButton)) viuInteragir_ = true;

    // The objective line: up for a while, fading over its last second and a half.
    if (tempoObjetivo_ >= 0) {
        tempoObjetivo_ += dt;
        const float resta = duracaoObjetivo - tempoObjetivo_;
        objetivo->color.a = alfaObjetivo_ * std::clamp(resta / 1.5f, 0.0f, 1.0f);
        if (resta <= 0) {
            objetivo->gameObject().SetActive(false);
            tempoObjetivo_ = -1;
        }
    }
    for (size_t i = 0; i < ondas.size() && i < ondaAtiva_.size(); ++i) {
        const bool ativa = Visivel(ondas[i]);
        if (ativa && !ondaAtiva_[i]) MostrarObjetivo("objetivo.onda");
        ondaAtiva_[i] = ativa;
    }

    if (atual_ >= 0) {
        tempoDica_ += dt;
        // A hint about aiming has nothing left to teach once the player aims.
        // nor one about lowering it once it is lowered.
        if (tempoDica_ >= duracaoDica || (atual_ == Mirar && PlayerController::mira) ||
            (atual_ == Baixar && !PlayerController::mira && !PlayerController::miraF))
            Fechar();
        return;
    }
    if (espera_ > 0) {
        espera_ -= dt;
        return;
    }
    const int vistas = PlayerPrefs::GetInt(DicasKey, 0);
    for (Dica d : kOrdem)
        if (!(vistas & (1 << d)) && Importa(d)) {
            Mostrar(d);
            return;
        }
}
