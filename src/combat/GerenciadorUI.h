#pragma once
// HUD counters: the selected weapon's magazine (or grenade count) and the two reserves.
#include <string>

#include "platform/Behaviour.h"
#include "platform/UI.h"

class SistemaMunicao;
class MunicaoGN;
class TrocaArmas;

class GerenciadorUI final : public Behaviour {
public:
    Ref<Text> balasNoPenteText;
    Ref<Text> balasReservaText;   // handgun reserve
    Ref<Text> balasReservaText2;  // shotgun reserve
    Ref<Text> balasReservaText3;  // shotgun reserve, second place
    Ref<SistemaMunicao> sistemaMunicao;
    Ref<SistemaMunicao> sistemaMunicao2;
    Ref<MunicaoGN> municaoGN1;
    Ref<MunicaoGN> municaoGN2;
    Ref<MunicaoGN> municaoGN3;
    Ref<TrocaArmas> trocaarmas;

    void Reflect(Reflector& r) override;
    void Update() override;

    // A count with at least two digits, sign kept: 7 -> "07", -1 -> "-01", 123 -> "123".
    [[nodiscard]] static std::string DoisDigitos(int n);
};
