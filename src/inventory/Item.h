#pragma once
// An item of the attache case: its footprint, the marking of the slots it covers, and the parts
// that must cover what the item shows: its probe points (one per covered cell, under the child
// "slots") and its grab handle (the child with a mover_item and a box collider).
#include <vector>

#include "inventory/Slot.h"
#include "platform/Behaviour.h"
#include "platform/SaveGame.h"

class Item final : public Behaviour, public Persistent {
public:
    // Columns (x) and rows (y) covered when lying flat; whole numbers of at least 1.
    Vector2 tamanho_do_item;

    void Reflect(Reflector& r) override;
    void Update() override;
    // Whether it lies flat or turned, which its body's animator shows: a saved case keeps it.
    void Persist(Reflector& r) override;

    // Tags every listed slot "slot_ocupado", in list order.
    void marcar_slots(const std::vector<item::Slot>& slots);

    // The child "slots" with its probe points laid over the cells the item covers as shown.
    // Null without "slots".
    [[nodiscard]] Transform* Sondas();
    // Lays the probe points and the grab handle over the cells the body covers: turned (its
    // animator's "horizontal" false) it covers h columns and w rows, so they then stand
    // transposed, probe point 0 staying on the item's own cell.
    void Alinhar();

    // Whether the slots under the probes are this item's. A case laid out in the scene tags the
    // cells of every item in it, shown or not; the case frees them while the item is hidden.
    bool ocupaCelulas = true;
    // Set while the item is hidden and its cells freed for that; the case takes cells for it
    // again once it is shown.
    bool escondido = false;

    // The slot under a probe point: the first collider on `mascara`'s layers met by the ray down
    // its forward axis, or null when it meets none.
    [[nodiscard]] static SceneObject* SlotSob(const Transform& ponto, int mascara);

private:
    bool virado = false;  // probes and handle stand transposed from their scene layout
};
