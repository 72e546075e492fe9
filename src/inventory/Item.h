#pragma once
// An item of the attache case: its footprint and the marking of the slots it covers.
#include <vector>

#include "inventory/Slot.h"
#include "platform/Behaviour.h"
#include "platform/SaveGame.h"

class Item final : public Behaviour, public Persistent {
public:
    // Columns (x) and rows (y) covered when lying flat; whole numbers of at least 1.
    Vector2 tamanho_do_item;

    void Reflect(Reflector& r) override;
    // Whether it lies flat or turned, which its body's animator shows: a saved case keeps it.
    void Persist(Reflector& r) override;

    // Tags every listed slot "slot_ocupado", in list order.
    void marcar_slots(const std::vector<item::Slot>& slots);
};
