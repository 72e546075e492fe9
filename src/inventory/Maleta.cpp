/*
 * Finds room for items in a grid of slots and keeps the slots' tags in step as items are hidden
 * and shown. A scan slides the item's footprint over the grid, first lying flat and then turned,
 * and the first window of free cells takes the item. Which cells are taken is recorded in the slot
 * tags, which both the scans and the per-frame upkeep read and write. Awake has to measure the
 * grid before a scan, and sizes are held as last indices, one less than the count.
 */
#include "inventory/Maleta.h"

#include <cmath>
#include <string>

#include "inventory/Item.h"
#include "inventory/mover_item.h"
#include "platform/Animator.h"
#include "platform/Services.h"

REGISTER_COMPONENT(Maleta);

namespace {
// Vector equality as the engine compares them: squared distance below the square of 0.00001.
bool Iguais(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 9.9999994e-11f; }

// Zero passes, so callers that need at least one cell test for that too; a NaN fails the first
// comparison.
bool Inteiro(float v) { return v >= 0.0f && std::floor(v) == v; }
}  // namespace

// Awake overwrites tamanho_da_maleta, and varredura_horizontal overwrites the checker's
// tamanho_do_item and item, so values loaded for these do not last.
void Maleta::Reflect(Reflector& r) {
    r.Field("verificador_do_item.tamanho_do_item", verificador_do_item.tamanho_do_item);
    r.Field("verificador_do_item.item", verificador_do_item.item);
    r.Field("verificador_do_item.item_da_memoria", verificador_do_item.item_da_memoria);
    r.Field("Inventario.Maleta", Inventario.Maleta);
    r.Field("Inventario.tamanho_da_maleta", Inventario.tamanho_da_maleta);
}

// Rows are the children of the case object and columns the children of row 0, which stands for all
// rows. Ten slots in each of six rows give (9, 5).
void Maleta::Awake() {
    Transform& grade = Inventario.Maleta->transform();
    Transform* linha0 = grade.GetChild(0);
    if (!linha0)
        throw SceneDataError(gameObject().path() + ": Maleta: the case object '" + grade.gameObject().path() +
                             "' has no rows");
    const int colunas = linha0->childCount();
    const int linhas = grade.childCount();
    Inventario.tamanho_da_maleta = {static_cast<float>(colunas - 1), static_cast<float>(linhas - 1)};
}

void Maleta::Update() {
    // Runs before the key is looked at, so cells given up by an item hidden since the last frame
    // are open to a scan started in this one.
    AcompanharItens();
    if (Input::GetKeyUp(Key::Space)) varredura_horizontal();
    if (Input::GetKeyUp(Key::Backspace))
        Debug::Log("o numero de filhos da sua maleta é: " +
                   std::to_string(Inventario.Maleta->transform().childCount() - 1));
}

void Maleta::varredura_horizontal() {
    Transform& grade = Inventario.Maleta->transform();
    SceneObject& clone = Instantiate(verificador_do_item.item_da_memoria, grade.position(), grade.rotation());
    // varredura_vertical takes the clone and its extent from these fields, so both must be set
    // before it is called.
    verificador_do_item.item = &clone;

    Item* it = clone.GetComponent<Item>();
    if (!it) throw SceneDataError(gameObject().path() + ": Maleta: the item template has no Item");
    Vector2 tamanho = it->tamanho_do_item;
    // A footprint that is not whole cells would never reach its last cell: refuse it plainly.
    if (!Inteiro(tamanho.x) || !Inteiro(tamanho.y) || tamanho.x < 1.0f || tamanho.y < 1.0f)
        throw SceneDataError(clone.path() + ": Item: tamanho_do_item must be whole numbers of at least 1, got " +
                             tamanho.ToString());
    // The extent is the step from the first cell to the last: a 2 by 1 item gives (1, 0), and a 1
    // by 1 item (0, 0).
    verificador_do_item.tamanho_do_item = tamanho - Vector2{1, 1};
    const Vector2 e = verificador_do_item.tamanho_do_item;

    Debug::Log("varredura horizontal iniciada, exibindo parametros:");
    Debug::Log("posiçao atual do item na maleta: " + Vector2{0, 0}.ToString());
    Debug::Log("posiçao do limite de verificaçao do item: " + e.ToString());
    Debug::Log("tamanho da maleta: " + Inventario.tamanho_da_maleta.ToString());

    if (Percorrer(e, true, clone, true) == Fim::SemEspaco) varredura_vertical();
}

// Second try with the extent's axes swapped, (1, 0) becoming (0, 1). A failed search has tagged no
// slot and not moved the clone, so destroying it is all the undoing there is.
void Maleta::varredura_vertical() {
    const Vector2 e = verificador_do_item.tamanho_do_item;
    const Vector2 virado{e.y, e.x};

    Debug::Log("varredura vertical iniciada, exibindo parametros:");
    Debug::Log("posiçao atual do item na maleta: " + Vector2{0, 0}.ToString());
    Debug::Log("posiçao do limite de verificaçao do item: " + virado.ToString());
    Debug::Log("tamanho da maleta: " + Inventario.tamanho_da_maleta.ToString());

    SceneObject* clone = verificador_do_item.item.get();
    if (clone && Percorrer(virado, false, *clone, true) == Fim::SemEspaco) {
        Destroy(*clone);
        Debug::Log("varredura concluida sem pareamento compativel");
    }
}

// Slides a window with inclusive corners `p` and `l` (x the column, y the row) along each row,
// then up a row. In a case of 4 columns and 3 rows `m` is (3, 2); an item with extent (1, 0) is
// tried at columns 0 to 2 of each row, nine windows in all. Tags and item change only once a
// window is wholly free. `rastro` switches the log and nothing else.
Maleta::Fim Maleta::Percorrer(Vector2 e, bool horizontal, SceneObject& item, bool rastro) {
    auto log = [rastro](const std::string& linha) {
        if (rastro) Debug::Log(linha);
    };
    const Vector2 m = Inventario.tamanho_da_maleta;
    Vector2 p{0, 0};
    Vector2 l = p + e;
    std::vector<item::Slot> lista;

    for (;;) {
        // Decides on the first pass: the moves below keep `l` within `m`, as both hold whole
        // numbers.
        if (l.x > m.x || l.y > m.y) return Fim::GrandeDemais;
        log("nova verificaçao iniciada");
        log("posiçao atual do item: " + p.ToString());
        log("limite de verificaçao atual: " + l.ToString());

        const int j0 = static_cast<int>(p.x), j1 = static_cast<int>(l.x);
        const int i0 = static_cast<int>(p.y), i1 = static_cast<int>(l.y);
        for (int j = j0; j <= j1; ++j) {
            log("slot atual verificado: " + std::to_string(j));
            bool ocupado = false;
            for (int i = i0; i <= i1; ++i) {
                log("linha atual verificada: " + std::to_string(i));
                SceneObject& s = SlotEm(i, j);
                if (s.CompareTag("slot_ocupado")) {
                    ocupado = true;
                    break;
                }
                lista.emplace_back(true, &s);
                // An occupied cell leaves both loops, so reaching the far corner proves the whole
                // window free and `lista` complete.
                if (j == j1 && i == i1) {
                    Colocar(p, lista, horizontal, item, rastro);
                    return Fim::Colocado;
                }
            }
            if (ocupado) break;
        }

        // An occupied cell: the window moves one column right, or to the start of the next row.
        lista.clear();
        // The corner is kept from before the move, because the end test must concern the window
        // just searched. Testing the moved `l` would give up on the last window without looking at
        // it. Once `l` equals `m` neither branch moves it, and the search ends.
        const Vector2 l0 = l;
        if (l.x < m.x) {
            p.x += 1;
            l = p + e;
            log("verificação quebrada, mudando posição do item para: " + p.ToString());
            log("mudando posiçao do limite de verificaçao no item para: " + l.ToString());
        } else if (l.y < m.y) {
            // With `m` (3, 2) and extent (1, 0), a window ending at (3, 0) is followed by `p` (0,
            // 1) and `l` (1, 1).
            p = {0, p.y + 1};
            l = {e.x, p.y + e.y};
            log("verificação quebrada, mudando posição do item para: " + p.ToString());
            log("mudando posiçao do limite de verificaçao no item para: " + l.ToString());
        }
        if (Iguais(l0, m)) return Fim::SemEspaco;
    }
}

void Maleta::Colocar(Vector2 p, const std::vector<item::Slot>& lista, bool horizontal, SceneObject& clone,
                     bool rastro) {
    // The animator is looked up before anything changes, so a failure leaves the item's place and
    // the tags alone. Its "horizontal" flag is also what Item::Alinhar reads to turn the probe
    // points.
    Transform* visual = clone.transform().GetChild(0);
    Animator* animador = visual ? visual->gameObject().GetComponent<Animator>() : nullptr;
    if (!animador) throw SceneDataError(clone.path() + ": Maleta: the item's first child has no Animator");
    animador->SetBool("horizontal", horizontal);

    // Under the case's parent the item is among the children AcompanharItens walks. The local
    // position is read after this, since it is relative to the new parent.
    clone.transform().SetParent(Inventario.Maleta->transform().parent(), true);
    const Vector3 local = clone.transform().localPosition();
    // One local unit is one cell: column 2, row 1 becomes x 2, z 1, with the height kept.
    clone.transform().SetLocalPosition({p.x, local.y, p.y});
    clone.GetComponent<Item>()->marcar_slots(lista);
    if (rastro) Debug::Log("seu item encontrou uma posiçao compativel");
}

void Maleta::AcompanharItens() {
    Transform* caixa = Inventario.Maleta->transform().parent();
    if (!caixa) return;
    // A copy: the search may move an item within the list it walks.
    const std::vector<Transform*> filhos = caixa->children();
    for (Transform* t : filhos) {
        SceneObject& objeto = t->gameObject();
        Item* item = objeto.GetComponent<Item>();
        if (!item) continue;
        // The item's own flag counts, so closing the case through a parent object does not free
        // its cells.
        if (!objeto.activeSelf()) {
            // Cells are freed once per hiding; repeating it each frame would clear tags that now
            // belong to another item. An item hidden from the start passes here too, as its cells
            // count as held until freed.
            if (!item->ocupaCelulas) continue;
            if (Transform* sondas = item->Sondas())
                for (Transform* ponto : sondas->children())
                    if (SceneObject* slot = Item::SlotSob(*ponto, mover_item::MascaraSlots)) slot->SetTag("slot_vazio");
            item->ocupaCelulas = false;
            item->escondido = true;
        } else if (item->escondido) {
            // Cleared whatever the outcome, so a search that finds no room is not repeated each
            // frame while the item is shown.
            item->escondido = false;
            item->ocupaCelulas = Recolocar(objeto, *item);
            if (!item->ocupaCelulas)
                Debug::LogWarning(objeto.path() + ": sem espaço na maleta; o item fica onde estava, sem ocupar slots");
        }
    }
}

// Tries the cells the item already lies over, in its present orientation, then searches the case
// flat and, if that finds no space, turned. False means it was neither moved nor given cells.
bool Maleta::Recolocar(SceneObject& objeto, Item& item) {
    if (Transform* sondas = item.Sondas(); sondas && sondas->childCount() > 0) {
        std::vector<SceneObject*> sob;
        for (Transform* ponto : sondas->children()) {
            SceneObject* slot = Item::SlotSob(*ponto, mover_item::MascaraSlots);
            // One probe over no slot or over a taken one rejects the whole place. Tagging waits
            // for the full list, so a partial fit marks nothing.
            if (!slot || slot->CompareTag("slot_ocupado")) {
                sob.clear();
                break;
            }
            sob.push_back(slot);
        }
        if (!sob.empty()) {
            for (SceneObject* slot : sob) slot->SetTag("slot_ocupado");
            return true;
        }
    }
    const Vector2 e = item.tamanho_do_item - Vector2{1, 1};
    const Fim deitado = Percorrer(e, true, objeto, false);
    if (deitado == Fim::Colocado) return true;
    return deitado == Fim::SemEspaco && Percorrer({e.y, e.x}, false, objeto, false) == Fim::Colocado;
}

// Takes the row first, while the search's vectors hold the column in x: the cell (2, 1) is
// SlotEm(1, 2). A row shorter than row 0 is found out here, when a scan reaches the gap.
SceneObject& Maleta::SlotEm(int linha, int coluna) const {
    Transform& grade = Inventario.Maleta->transform();
    Transform* l = grade.GetChild(linha);
    Transform* s = l ? l->GetChild(coluna) : nullptr;
    if (!s)
        throw SceneDataError(gameObject().path() + ": Maleta: no slot at row " + std::to_string(linha) + ", column " +
                             std::to_string(coluna) + " (every row needs as many slots as row 0)");
    return s->gameObject();
}
