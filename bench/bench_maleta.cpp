// The case's fitting search: an N x N case filled with 1 x 1 to 3 x 2 items, one Space
// release per search, until not even a 1 x 1 fits. Reports the time per search (one frame
// each, the search and its trace included) and how it grows with N.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "inventory/Maleta.h"
#include "platform/World.h"

namespace {

struct Molde {
    const char* nome;
    int colunas, linhas;
};
// Largest first, so the big ones go in while there is room.
const std::vector<Molde> kMoldes = {{"i32", 3, 2}, {"i22", 2, 2}, {"i31", 3, 1},
                                    {"i21", 2, 1}, {"i12", 1, 2}, {"i11", 1, 1}};

std::string CaseScene(int n) {
    std::ostringstream s;
    s << R"({"objects": [{"name": "Maleta3D", "children": [{"name": "Grade", "children": [)";
    for (int i = 0; i < n; ++i) {
        s << (i ? "," : "") << R"({"name": "l)" << i << R"(", "children": [)";
        for (int j = 0; j < n; ++j)
            s << (j ? "," : "") << R"({"name": "s)" << j << R"(", "tag": "slot_vazio", "position": [)" << j << ", 0, "
              << i << "]}";
        s << "]}";
    }
    s << R"(]}]}, {"name": "Moldes", "children": [)";
    for (size_t k = 0; k < kMoldes.size(); ++k)
        s << (k ? "," : "") << R"({"name": ")" << kMoldes[k].nome << R"(", "components": [{"type": "Item", )"
          << R"("tamanho_do_item": [)" << kMoldes[k].colunas << ", " << kMoldes[k].linhas
          << R"(]}], "children": [{"name": "corpo", "components": [{"type": "Animator"}]}]})";
    s << R"(]}, {"name": "Gerente", "components": [{"type": "Maleta", "Inventario.Maleta": {"ref": "Maleta3D/Grade"},)"
      << R"( "verificador_do_item.item_da_memoria": {"ref": "Moldes/i11"}}]}]})";
    return s.str();
}

void BM_FillCase(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    WorldConfig cfg;
    World w(cfg);
    w.MakeCurrent();
    w.log().keep = false;
    w.AddObjectsFromText(CaseScene(n), "bench");
    Maleta* maleta = w.Find("Gerente")->GetComponent<Maleta>();
    Transform& grade = w.Find("Maleta3D/Grade")->transform();
    Transform& pai = w.Find("Maleta3D")->transform();
    std::vector<Template> moldes;
    for (const Molde& m : kMoldes) moldes.emplace_back(*w.Find(std::string("Moldes/") + m.nome));
    w.Step(1.0f / 60.0f);

    long long buscas = 0, colocados = 0;
    for (auto _ : state) {
        size_t k = 0;
        while (k < moldes.size()) {
            maleta->verificador_do_item.item_da_memoria = moldes[k];
            w.input().PressKey(Key::Space);
            w.input().ReleaseKey(Key::Space);
            w.Step(1.0f / 60.0f);
            ++buscas;
            SceneObject* clone = maleta->verificador_do_item.item.get();
            if (clone && clone->transform().parent() == &pai)
                ++colocados;
            else
                ++k;  // this size no longer fits anywhere: try the next smaller one
        }
        state.PauseTiming();
        for (int i = 0; i < grade.childCount(); ++i)
            for (Transform* slot : grade.GetChild(i)->children()) slot->gameObject().SetTag("slot_vazio");
        for (int i = pai.childCount() - 1; i >= 0; --i)
            if (pai.GetChild(i) != &grade) w.Destroy(pai.GetChild(i)->gameObject());
        w.Step(1.0f / 60.0f);
        state.ResumeTiming();
    }
    state.counters["searches"] = benchmark::Counter(static_cast<double>(buscas), benchmark::Counter::kAvgIterations);
    state.counters["placed"] = benchmark::Counter(static_cast<double>(colocados), benchmark::Counter::kAvgIterations);
    state.counters["s_per_search"] =
        benchmark::Counter(static_cast<double>(buscas), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillCase)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
