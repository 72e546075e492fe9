#include "inventory/mover_item.h"

#include "inventory/Item.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "platform/UI.h"

REGISTER_COMPONENT(mover_item);

namespace {
SceneObject* Sondar(const Transform& ponto, int mascara) { return Item::SlotSob(ponto, mascara); }
}  // namespace

void mover_item::Reflect(Reflector& r) {
    r.Field("posiçao_atual", posiçao_atual);
    r.Field("selecionado", selecionado);
    r.Field("cam", cam);
}

void mover_item::Start() {
    posiçao_atual = Raiz().position();
    SceneObject* camera = Find("camera_da_maleta");
    Camera* c = camera ? camera->GetComponent<Camera>() : nullptr;
    if (!c)
        throw SceneDataError(gameObject().path() + ": mover_item: no camera on an object named \"camera_da_maleta\"");
    cam = c;
}

Transform& mover_item::Raiz() const {
    Transform* raiz = transform().parent();
    if (!raiz) throw SceneDataError(gameObject().path() + ": mover_item: the grab handle must be a child of the item");
    return *raiz;
}

Transform& mover_item::Sondas() const {
    // Through the Item, so the probes stand over the cells the item covers as it is shown.
    Item* item = Raiz().gameObject().GetComponent<Item>();
    Transform* sondas = item ? item->Sondas() : Raiz().Find("slots");
    if (!sondas) throw SceneDataError(Raiz().gameObject().path() + ": mover_item: the item has no child \"slots\"");
    return *sondas;
}

void mover_item::OnDrag(const PointerEvent& dat_) {
    RaycastHit hit;
    if (Physics::Raycast(cam->ScreenPointToRay(dat_.position), hit, Physics::Infinity, MascaraSuperficie)) {
        Debug::Log(hit.gameObject().name());
        Transform& raiz = Raiz();
        // Only x and z follow the hit, so the item keeps its height: a hit at (2, 0, 3) with the
        // root at y 1.2 gives (2, 1.2, 3).
        raiz.SetPosition({hit.point.x, raiz.position().y, hit.point.z});
    } else {
        Debug::Log("maleta não encontrada");
    }
}

void mover_item::OnPointerDown(const PointerEvent& dat_) {
    if (erguido) return;  // a second finger on an item already up
    erguido = true;
    // Where it lies now is where it last lay legally: the case may have moved it since.
    posiçao_atual = Raiz().position();
    Item* item = Raiz().gameObject().GetComponent<Item>();
    // An item holding no cells (shown with no room for it) frees nobody's.
    tinhaCelulas = !item || item->ocupaCelulas;
    if (tinhaCelulas) desmarcar_posiçao_atual(Sondas(), MascaraSlots);
    if (item) item->ocupaCelulas = false;
}

void mover_item::OnPointerUp(const PointerEvent& dat_) {
    if (!erguido) return;
    erguido = false;
    posicionar_item(Sondas());
}

void mover_item::marcar_posiçao_atual(Transform& slots_m, int masc_m) {
    for (Transform* ponto : slots_m.children())
        if (SceneObject* slot = Sondar(*ponto, masc_m)) slot->SetTag("slot_ocupado");
}

void mover_item::desmarcar_posiçao_atual(Transform& slots_d, int masc_d) {
    for (Transform* ponto : slots_d.children())
        if (SceneObject* slot = Sondar(*ponto, masc_d)) slot->SetTag("slot_vazio");
}

void mover_item::posicionar_item(Transform& slots_) {
    const int n = slots_.childCount();
    if (n == 0) return;
    // The anchor is the slot under probe point 0; the item lands only where every probe point
    // finds a free slot, so no cell is ever covered without being held.
    Transform* ancora = nullptr;
    bool inteiro = true;
    for (int k = 0; k < n; ++k) {
        SceneObject* slot = Sondar(*slots_.GetChild(k), MascaraSlots);
        if (!slot) {
            Debug::Log("slots não atingidos pelos gatilhos");
            inteiro = false;
            continue;
        }
        if (k == 0) ancora = &slot->transform();
        if (slot->CompareTag("slot_ocupado")) {
            Voltar(slots_);
            return;
        }
    }
    if (!inteiro) {
        Voltar(slots_);
        return;
    }
    Raiz().SetPosition(ancora->position());
    marcar_posiçao_atual(slots_, MascaraSlots);
    posiçao_atual = ancora->position();
    if (Item* item = Raiz().gameObject().GetComponent<Item>()) item->ocupaCelulas = true;
    Debug::Log("item posicionado");
}

void mover_item::Voltar(Transform& slots_) {
    Raiz().SetPosition(posiçao_atual);
    if (tinhaCelulas) {
        marcar_posiçao_atual(slots_, MascaraSlots);
        if (Item* item = Raiz().gameObject().GetComponent<Item>()) item->ocupaCelulas = true;
    }
    Debug::Log("item não compativel com o espaço, retornando a posição inicial anterior");
}
