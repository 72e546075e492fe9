/*
 * Moves an item's root over the case and settles it on slots, with occupancy kept solely as tags
 * on the slot objects. A press clears the tags under the probe points, a drag moves the root, and
 * a release either snaps it or sends it back. Both outcomes end by tagging the slots now
 * underneath and rely on posiçao_atual, which Start seeds and a successful drop updates.
 */
#include "inventory/mover_item.h"

#include "platform/Physics.h"
#include "platform/Services.h"
#include "platform/UI.h"

REGISTER_COMPONENT(mover_item);

namespace {
// The slot under a probe point: the first slot-layer collider its downward ray meets.
SceneObject* Sondar(const Transform& ponto, int mascara) {
    RaycastHit hit;
    // The ray follows the probe's forward axis, so a probe must be turned to face the slots; a
    // miss gives null, which callers have to handle.
    if (!Physics::Raycast(ponto.position(), ponto.forward(), hit, Physics::Infinity, mascara)) return nullptr;
    return &hit.gameObject();
}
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
    if (!c) throw SceneDataError(gameObject().path() + ": mover_item: no camera on an object named \"camera_da_maleta\"");
    cam = c;
}

Transform& mover_item::Raiz() const {
    Transform* raiz = transform().parent();
    if (!raiz) throw SceneDataError(gameObject().path() + ": mover_item: the grab handle must be a child of the item");
    return *raiz;
}

Transform& mover_item::Sondas() const {
    Transform* sondas = Raiz().Find("slots");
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

// Freeing comes before the drag because the drop test would otherwise take the item's own old
// slots as occupied.
void mover_item::OnPointerDown(const PointerEvent& dat_) { desmarcar_posiçao_atual(Sondas(), MascaraSlots); }

void mover_item::OnPointerUp(const PointerEvent& dat_) { posicionar_item(Sondas()); }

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
    Transform& raiz = Raiz();
    // Until probe point 0 finds a slot, the anchor is the probe point itself.
    Transform* ancora = slots_.GetChild(0);
    for (int k = 0; k < n; ++k) {
        SceneObject* slot = Sondar(*slots_.GetChild(k), MascaraSlots);
        if (!slot) {
            Debug::Log("slots não atingidos pelos gatilhos");
            continue;
        }
        // The root snaps to the slot under probe 0, so that probe's place within the item decides
        // how the whole item lines up.
        if (k == 0) ancora = &slot->transform();
        // This test precedes the placement below, so an occupied slot under the last probe still
        // sends the item back.
        if (slot->CompareTag("slot_ocupado")) {
            raiz.SetPosition(posiçao_atual);
            // The probes are children of the root and have moved with it, so this tags the slots
            // at the old place again, undoing the press.
            marcar_posiçao_atual(slots_, MascaraSlots);
            Debug::Log("item não compativel com o espaço, retornando a posição inicial anterior");
            return;
        }
        // With four probes, placement happens at k = 3, after probes 0 to 2 have met no occupied
        // slot.
        if (k == n - 1) {
            raiz.SetPosition(ancora->position());
            marcar_posiçao_atual(slots_, MascaraSlots);
            posiçao_atual = ancora->position();
            Debug::Log("item posicionado");
            return;
        }
    }
    // The last probe point missed the grid: the item stays loose where it was dropped.
}
