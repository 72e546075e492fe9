#pragma once
// Dragging an item over the case: pressing lifts it (its slots free up), dragging slides it
// over the case surface under the finger, releasing drops it onto the slots beneath, or back
// where it last lay when any of them is taken or off the grid. Sits on the item's grab handle, a child of the
// item root; the root's child "slots" holds one probe point per cell, pointing down.
#include "platform/Behaviour.h"
#include "platform/Camera.h"

class mover_item final : public Behaviour {
public:
    // Slot colliders are on layer 6, the case surface the drag follows on layer 10.
    static constexpr int MascaraSlots = 64;
    static constexpr int MascaraSuperficie = 1024;

    bool selecionado = false;  // declared for the scene; nothing reads or writes it

    void Reflect(Reflector& r) override;
    void Start() override;
    void OnDrag(const PointerEvent& dat_) override;
    void OnPointerDown(const PointerEvent& dat_) override;
    void OnPointerUp(const PointerEvent& dat_) override;

    // A finger holds the item up (between its press and release).
    [[nodiscard]] bool Erguido() const { return erguido; }
    // The case camera, once the first frame has found it.
    [[nodiscard]] const Camera* camera() const { return cam.get(); }

    // Tags "slot_ocupado" the slot under each probe point of `slots_m`.
    void marcar_posiçao_atual(Transform& slots_m, int masc_m);
    // Tags "slot_vazio" the slot under each probe point of `slots_d`.
    void desmarcar_posiçao_atual(Transform& slots_d, int masc_d);

private:
    // The drop: onto the slots under the probe points, or back to `posiçao_atual`.
    void posicionar_item(Transform& slots_);
    [[nodiscard]] Transform& Raiz() const;
    [[nodiscard]] Transform& Sondas() const;
    // Back where it lay, on the cells it held there.
    void Voltar(Transform& slots_);

    bool erguido = false;       // a finger holds the item up
    bool tinhaCelulas = false;  // it held its cells when it was lifted

    Vector3 posiçao_atual;  // world position of the item root where it last lay legally
    Ref<Camera> cam;
};
