/*
 * Copies ammunition counts into the HUD labels on each update. The weapon switcher's flags pick
 * the one counter the magazine label shows, while both firearm reserves are written whatever is
 * selected. The stores are only read here, so they need not announce a change.
 */
#include "combat/GerenciadorUI.h"

#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "combat/TrocaArmas.h"

void GerenciadorUI::Reflect(Reflector& r) {
    r.Field("balasNoPenteText", balasNoPenteText);
    r.Field("balasReservaText", balasReservaText);
    r.Field("balasReservaText2", balasReservaText2);
    r.Field("balasReservaText3", balasReservaText3);
    r.Field("sistemaMunicao", sistemaMunicao);
    r.Field("sistemaMunicao2", sistemaMunicao2);
    r.Field("municaoGN1", municaoGN1);
    r.Field("municaoGN2", municaoGN2);
    r.Field("municaoGN3", municaoGN3);
    r.Field("trocaarmas", trocaarmas);
}

std::string GerenciadorUI::DoisDigitos(int n) {
    // The sign stays in front of the padded digits: -1 reads "-01".
    const long long v = n;
    // The wider type lets the lowest int be negated without overflow.
    std::string digitos = std::to_string(v < 0 ? -v : v);
    // to_string gives at least one digit, so the subtraction cannot wrap: 7 has size 1 and gets
    // one zero.
    if (digitos.size() < 2) digitos.insert(0, 2 - digitos.size(), '0');
    return v < 0 ? "-" + digitos : digitos;
}

void GerenciadorUI::Update() {
    const TrocaArmas& t = *trocaarmas;
    const int* pente = nullptr;
    // arma1 wins over arma2, and both win over grenades, which need a kind flag as well.
    if (t.arma1)
        pente = &sistemaMunicao->balasNoPente;
    else if (t.arma2)
        pente = &sistemaMunicao2->balasNoPente;
    else if (t.granada && t.granada1)
        pente = &municaoGN1->granadas;
    else if (t.granada && t.granada2)
        pente = &municaoGN2->granadas;
    else if (t.granada && t.granada3)
        pente = &municaoGN3->granadas;
    // With nothing chosen the label keeps what it showed.
    if (pente) balasNoPenteText->text = DoisDigitos(*pente);

    balasReservaText->text = std::to_string(sistemaMunicao->balasReserva);
    const std::string reserva2 = std::to_string(sistemaMunicao2->balasReserva);
    balasReservaText2->text = reserva2;
    balasReservaText3->text = reserva2;
}

REGISTER_COMPONENT(GerenciadorUI);
