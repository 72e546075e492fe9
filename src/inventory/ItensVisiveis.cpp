/*
 * Copies one control's own active flag onto a list of objects, touching only those that differ.
 */
#include "inventory/ItensVisiveis.h"

REGISTER_COMPONENT(ItensVisiveis);

void ItensVisiveis::Reflect(Reflector& r) {
    r.Field("origem", origem);
    r.Field("itens", itens);
}

void ItensVisiveis::Update() {
    // A missing control counts as not held, which hides the items.
    const bool held = origem && origem->activeSelf();
    for (Ref<SceneObject>& item : itens)
        if (SceneObject* o = item.get(); o && o->activeSelf() != held) o->SetActive(held);
}
