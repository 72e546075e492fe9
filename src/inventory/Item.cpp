#include "inventory/Item.h"

#include "platform/Animator.h"
#include "platform/Reflect.h"

REGISTER_COMPONENT(Item);

void Item::Reflect(Reflector& r) { r.Field("tamanho_do_item", tamanho_do_item); }

void Item::marcar_slots(const std::vector<item::Slot>& slots) {
    for (const item::Slot& s : slots) s.slot->SetTag("slot_ocupado");
}

void Item::Persist(Reflector& r) {
    Transform* corpo = transform().GetChild(0);
    Animator* anim = corpo ? corpo->gameObject().GetComponent<Animator>() : nullptr;
    if (!anim || !anim->HasParameter("horizontal")) return;
    bool horizontal = anim->GetBool("horizontal");
    r.Field("horizontal", horizontal);
    if (horizontal != anim->GetBool("horizontal")) anim->SetBool("horizontal", horizontal);
}
