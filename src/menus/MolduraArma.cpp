#include "menus/MolduraArma.h"

#include "combat/TrocaArmas.h"

REGISTER_COMPONENT(MolduraArma);

void MolduraArma::Reflect(Reflector& r) {
    r.Field("trocaArmas", trocaArmas);
    r.Field("linha", linha);
    r.Field("botoes", botoes);
    r.Field("fundoGranada", fundoGranada);
    r.Field("folgaFundo", folgaFundo);
    r.Field("contadores", contadores);
    r.Field("folgaContadores", folgaContadores);
    r.Field("reservaPistola", reservaPistola);
    r.Field("reservaEscopeta", reservaEscopeta);
    r.Field("barra", barra);
}

int MolduraArma::Escolhido() const {
    if (!trocaArmas) return -1;
    const TrocaArmas& t = *trocaArmas;
    if (t.arma1) return 0;
    if (t.arma2) return 1;
    if (t.granada) {
        if (t.granada1) return 2;
        if (t.granada2) return 3;
        if (t.granada3) return 4;
    }
    return -1;
}

void MolduraArma::LateUpdate() {
    const int i = Escolhido();
    if (i < 0 || i >= static_cast<int>(botoes.size()) || !botoes[i]) return;  // the last layout stays
    const Vector2 botao = botoes[i]->anchoredPosition;
    if (i >= 2 && fundoGranada) {
        fundoGranada->anchoredPosition = botao + folgaFundo;
        // The last grenade of a kind thrown, its button goes: its frame's glow goes with it
        // rather than light an empty slot (the rules' marks inside it are theirs to switch).
        if (auto* glow = fundoGranada->gameObject().GetComponent<Image>()) {
            const bool shown = botoes[i]->gameObject().activeInHierarchy();
            if (glow->enabled() != shown) glow->SetEnabled(shown);
        }
    }
    if (contadores && linha) contadores->anchoredPosition = linha->anchoredPosition + botao + folgaContadores;
    auto show = [](const Ref<SceneObject>& o, bool on) {
        if (o && o->activeSelf() != on) o->SetActive(on);
    };
    show(reservaPistola, i == 0);
    show(reservaEscopeta, i == 1);
    show(barra, i <= 1);
}
