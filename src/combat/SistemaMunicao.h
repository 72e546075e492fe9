#pragma once
// The ammunition store of one firearm: a magazine and a reserve, with the reload arithmetic.
#include "platform/Behaviour.h"

class SistemaMunicao final : public Behaviour {
public:
    int balasPorPente = 10;        // magazine capacity
    int balasReservaInicial = 50;  // reserve given on the first frame
    int balasNoPente = 0;
    int balasReserva = 0;
    bool ativado = false;  // this store's counts travel between scenes in the carried-data holder

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // Tops the magazine up from the reserve as far as the reserve allows.
    void Recarregar();
    // Adds rounds to the reserve.
    void ColetarBalas(int quantidade);
    // Spends one round; with an empty (or negative) magazine it reloads instead.
    void Disparar();
    [[nodiscard]] bool PodeDisparar() const;
    [[nodiscard]] bool PodeRecarregar() const;

    // The reload arithmetic on bare counts (the firing system and the reload key share it).
    static void Recarga(int balasPorPente, int& balasNoPente, int& balasReserva);
};
