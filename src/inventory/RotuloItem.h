#pragma once
// The name and count of a case item, shown in a label near it while a finger holds it and for a
// moment after it lets go, so the player knows what they touched and how many they have. It
// watches the item's grab handle (the mover_item does the dragging) from beside the case screen,
// so the case template stays free of the village's links. The count is read from the store it
// names: a weapon's loaded rounds or its reserve, a grenade kind's counter, or the herbs held.
// While held, the item's picture (its body's child "Icone") stands a little higher, nearer the
// case camera: a lifted item is drawn over the ones it is dragged across.
#include <string>

#include "platform/Behaviour.h"

class Camera;
class Text;
class mover_item;
class SistemaMunicao;
class MunicaoGN;
class VidaJogador;

class RotuloItem final : public Behaviour {
public:
    static constexpr float Demora = 1.5f;   // real seconds the label stays after the release
    static constexpr float Erguer = 0.25f;  // how far a held item's picture rises

    Ref<mover_item> item;       // the item's grab handle
    std::string nome;           // the item's name as the label shows it
    Ref<Text> rotulo;           // the case screen's label, shared by its items
    Ref<SistemaMunicao> armas;  // a weapon's rounds
    bool reserva = false;       // with `armas`: its reserve, not its magazine
    Ref<MunicaoGN> granadas;
    Ref<VidaJogador> ervas;

    void Reflect(Reflector& r) override;
    void Update() override;

    // What the label says for this item now: its name and count ("Pistola: 10").
    [[nodiscard]] std::string Texto() const;
    [[nodiscard]] int Contagem() const;

private:
    void Mostrar();
    void Esconder();
    void Posicionar();
    void ErguerIcone(bool erguido);
    // The label is this item's while it names it: another item touched since wrote its own.
    [[nodiscard]] bool RotuloMeu() const;

    bool segurado = false;
    float ateQuando = -1.0f;  // unscaled time the label goes; below zero: not shown by this item
};
