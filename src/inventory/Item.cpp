#include "inventory/Item.h"

#include "inventory/mover_item.h"
#include "platform/Animator.h"
#include "platform/Physics.h"
#include "platform/Reflect.h"

REGISTER_COMPONENT(Item);

void Item::Reflect(Reflector& r) { r.Field("tamanho_do_item", tamanho_do_item); }

void Item::marcar_slots(const std::vector<item::Slot>& slots) {
    for (const item::Slot& s : slots) s.slot->SetTag("slot_ocupado");
}

void Item::Update() { Alinhar(); }

Transform* Item::Sondas() {
    Alinhar();
    return transform().Find("slots");
}

void Item::Alinhar() {
    Transform* corpo = transform().GetChild(0);
    const Animator* animador = corpo ? corpo->gameObject().GetComponent<Animator>() : nullptr;
    // Flat unless the body says otherwise: a body with no "horizontal" yet lies as laid out.
    const bool agora = animador && animador->HasParameter("horizontal") && !animador->GetBool("horizontal");
    if (agora == virado) return;
    virado = agora;
    // Swapping x and z both ways is its own inverse: turned and back gives the scene layout.
    auto trocar = [](Vector3 v) { return Vector3{v.z, v.y, v.x}; };
    if (Transform* sondas = transform().Find("slots"))
        for (Transform* ponto : sondas->children()) ponto->SetLocalPosition(trocar(ponto->localPosition()));
    for (Transform* filho : transform().children()) {
        SceneObject& o = filho->gameObject();
        if (!o.GetComponent<mover_item>()) continue;
        filho->SetLocalPosition(trocar(filho->localPosition()));
        if (BoxCollider* caixa = o.GetComponent<BoxCollider>()) caixa->size = trocar(caixa->size);
    }
}

SceneObject* Item::SlotSob(const Transform& ponto, int mascara) {
    RaycastHit hit;
    if (!Physics::Raycast(ponto.position(), ponto.forward(), hit, Physics::Infinity, mascara)) return nullptr;
    return &hit.gameObject();
}

void Item::Persist(Reflector& r) {
    // Whether it holds its cells: a hidden item gave them up, and a continued case must not free
    // them again under whatever lies there now.
    r.Field("ocupaCelulas", ocupaCelulas);
    r.Field("escondido", escondido);
    Transform* corpo = transform().GetChild(0);
    Animator* anim = corpo ? corpo->gameObject().GetComponent<Animator>() : nullptr;
    if (!anim || !anim->HasParameter("horizontal")) return;
    bool horizontal = anim->GetBool("horizontal");
    r.Field("horizontal", horizontal);
    if (horizontal != anim->GetBool("horizontal")) anim->SetBool("horizontal", horizontal);
}
