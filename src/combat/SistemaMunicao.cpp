/*
 * Holds a firearm's magazine and reserve and does the arithmetic of spending and reloading. Start
 * fills both from the initial values or, for a store with ativado set, from the carried-data
 * holder. Update then writes them back to the holder on every frame, so it keeps the latest counts
 * when the scene ends.
 */
#include "combat/SistemaMunicao.h"

#include "menus/TempDataManager.h"
#include "platform/Services.h"

void SistemaMunicao::Reflect(Reflector& r) {
    r.Field("balasPorPente", balasPorPente);
    r.Field("balasReservaInicial", balasReservaInicial);
    r.Field("balasNoPente", balasNoPente);
    r.Field("balasReserva", balasReserva);
    r.Field("ativado", ativado);
    r.Method("Recarregar", &SistemaMunicao::Recarregar);
    r.Method("ColetarBalas", &SistemaMunicao::ColetarBalas);
    r.Method("Disparar", &SistemaMunicao::Disparar);
}

void SistemaMunicao::Start() {
    balasNoPente = balasPorPente;
    balasReserva = balasReservaInicial;
    // The carried store takes over what the previous scene left in the holder.
    if (ativado && TempDataManager::instance) {
        balasNoPente = TempDataManager::instance->_balasNoPente;
        balasReserva = TempDataManager::instance->_balaReserva;
    }
}

void SistemaMunicao::Update() {
    // Desktop test control: reload with no sound, animation or lock.
    if (Input::GetKeyDown(Key::R)) Recarregar();
    // Written after the reload key is handled, so the holder receives this frame's reload too.
    if (ativado && TempDataManager::instance) {
        TempDataManager::instance->_balasNoPente = balasNoPente;
        TempDataManager::instance->_balaReserva = balasReserva;
    }
}

// Moves rounds without changing their total. With capacity 10, a magazine of 3 and a reserve of
// 50, necessario is 7 and the result is 10 and 43; with a reserve of 4 it is 7 and 0. A full
// magazine changes nothing.
void SistemaMunicao::Recarga(int porPente, int& noPente, int& reserva) {
    const int necessario = porPente - noPente;
    if (necessario <= 0) return;
    if (reserva >= necessario) {
        noPente = porPente;
        reserva -= necessario;
    } else {
        noPente += reserva;
        reserva = 0;
    }
}

void SistemaMunicao::Recarregar() { Recarga(balasPorPente, balasNoPente, balasReserva); }

void SistemaMunicao::ColetarBalas(int quantidade) { balasReserva += quantidade; }

void SistemaMunicao::Disparar() {
    if (balasNoPente >= 1) {
        balasNoPente -= 1;
        return;
    }
    // An empty (or negative) magazine spends nothing: it is refilled instead.
    Recarregar();
}

// An empty magazine with a reserve still answers true, because Disparar then refills it; a
// negative one answers false whatever the reserve.
bool SistemaMunicao::PodeDisparar() const { return balasNoPente > 0 || (balasNoPente == 0 && balasReserva > 0); }

bool SistemaMunicao::PodeRecarregar() const { return balasNoPente < balasPorPente && balasReserva > 0; }

REGISTER_COMPONENT(SistemaMunicao);
