/*
 * Exposes the footprint to scene data and tags covered slots as occupied.
 */
#include "inventory/Item.h"

REGISTER_COMPONENT(Item);

void Item::Reflect(Reflector& r) { r.Field("tamanho_do_item", tamanho_do_item); }

void Item::marcar_slots(const std::vector<item::Slot>& slots) {
    for (const item::Slot& s : slots) s.slot->SetTag("slot_ocupado");
}
