#pragma once
// The attache case: measures its slot grid and places new items by the fitting search,
// flat at every position first, then turned a quarter turn. The search logs every step.
// While the case is open it keeps the cells of its items in line with what is shown: a hidden
// item holds none; shown again, it takes its place, or the first free one the search finds.
// Scene data names the records' fields with a dot: "Inventario.Maleta",
// "verificador_do_item.item_da_memoria".
#include <vector>

#include "inventory/Slot.h"
#include "platform/Behaviour.h"

class Item;

class Maleta final : public Behaviour {
public:
    // The item being placed.
    struct verificador_item {
        Vector2 tamanho_do_item;   // the item's size minus one each way, set by the search
        Ref<SceneObject> item;     // the clone being placed
        Template item_da_memoria;  // what to place

        verificador_item() = default;
        verificador_item(Vector2 tamanho_i, SceneObject* item_, Template item_m)
            : tamanho_do_item(tamanho_i), item(item_), item_da_memoria(std::move(item_m)) {}
    };

    // The case: child i of `Maleta` is row i, child j of a row is the slot in column j.
    struct maleta {
        Ref<SceneObject> Maleta;
        Vector2 tamanho_da_maleta;  // (largest column index, largest row index)

        maleta() = default;
        explicit maleta(SceneObject* maleta_) : Maleta(maleta_) {}
    };

    std::vector<item::Slot> slots;  // not scene data; the search keeps a list of its own
    verificador_item verificador_do_item;
    maleta Inventario;

    void Reflect(Reflector& r) override;
    void Awake() override;
    void Update() override;

private:
    enum class Fim { Colocado, SemEspaco, GrandeDemais };

    void varredura_horizontal();
    void varredura_vertical();
    // Walks the windows of extent `e` in reading order; places `item` in the first free one.
    // `rastro`: the search's trace goes to the log.
    Fim Percorrer(Vector2 e, bool horizontal, SceneObject& item, bool rastro);
    void Colocar(Vector2 p, const std::vector<item::Slot>& lista, bool horizontal, SceneObject& item, bool rastro);
    // Frees the cells of items hidden since the last look and takes cells for those shown again.
    void AcompanharItens();
    // Takes the cells under a shown item's probes when all are free; otherwise places it by the
    // search, flat first, then turned. False when there is no room.
    bool Recolocar(SceneObject& objeto, Item& item);
    [[nodiscard]] SceneObject& SlotEm(int linha, int coluna) const;
};
