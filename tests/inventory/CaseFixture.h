#pragma once
// Builds attache-case scenes as JSON text: the case parent, the grid of slots (rows of
// '.' free and '#' taken), the manager and the item templates.
#include <sstream>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace casefx {

struct Molde {
    std::string nome;
    int colunas = 1, linhas = 1;  // footprint lying flat
};

struct Layout {
    std::vector<std::string> linhas;  // one string per row, one char per slot
    Vector3 origem{0, 0, 0};          // world position of the case parent
    float giro = 0;                   // yaw of the case parent, degrees
    std::vector<Molde> moldes{{"item", 1, 1}};
    bool fisica = false;  // slot colliders on layer 6, the surface on layer 10, the camera
};

inline std::string V3(Vector3 v) {
    std::ostringstream s;
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}

// An item: the root with Item, the animated body, the grab handle and one probe point per cell.
inline std::string ItemJson(const Molde& m, bool ativo, Vector3 pos, bool fisica) {
    std::ostringstream s;
    s << R"({"name": ")" << m.nome << R"(", "active": )" << (ativo ? "true" : "false") << R"(, "position": )" << V3(pos)
      << R"(, "components": [{"type": "Item", "tamanho_do_item": [)" << m.colunas << ", " << m.linhas << "]}]"
      << R"(, "children": [{"name": "corpo", "components": [{"type": "Animator"}]})";
    if (fisica) {
        s << R"(, {"name": "pega", "position": [)" << (m.colunas - 1) * 0.5f << ", 0.3, " << (m.linhas - 1) * 0.5f
          << R"(], "components": [{"type": "BoxCollider", "size": [)" << m.colunas << ", 0.2, " << m.linhas
          << R"(]}, {"type": "mover_item"}]})";
        s << R"(, {"name": "slots", "children": [)";
        int k = 0;
        for (int i = 0; i < m.linhas; ++i)
            for (int j = 0; j < m.colunas; ++j, ++k)
                s << (k ? ", " : "") << R"({"name": "p)" << k << R"(", "position": [)" << j << ", 0.5, " << i
                  << R"(], "rotation": [90, 0, 0]})";
        s << "]}";
    }
    s << "]}";
    return s.str();
}

inline std::string SceneJson(const Layout& l) {
    std::ostringstream s;
    s << R"({"objects": [{"name": "Maleta3D", "position": )" << V3(l.origem) << R"(, "rotation": [0, )" << l.giro
      << R"(, 0], "children": [{"name": "Grade", "children": [)";
    for (size_t i = 0; i < l.linhas.size(); ++i) {
        s << (i ? ", " : "") << R"({"name": "linha)" << i << R"(", "children": [)";
        for (size_t j = 0; j < l.linhas[i].size(); ++j) {
            s << (j ? ", " : "") << R"({"name": "slot)" << j << R"(", "tag": ")"
              << (l.linhas[i][j] == '#' ? "slot_ocupado" : "slot_vazio") << R"(", "position": [)" << j << ", 0, " << i
              << "]";
            if (l.fisica) s << R"(, "layer": 6, "components": [{"type": "BoxCollider", "size": [0.95, 0.1, 0.95]}])";
            s << "}";
        }
        s << "]}";
    }
    s << "]}";
    if (l.fisica) {
        // The surface the drag ray follows, under the slots, and the camera looking straight down.
        float w = l.linhas.empty() ? 1.0f : static_cast<float>(l.linhas[0].size());
        float h = static_cast<float>(l.linhas.size());
        s << R"(, {"name": "superficie", "layer": 10, "position": [)" << (w - 1) * 0.5f << ", -0.2, " << (h - 1) * 0.5f
          << R"(], "components": [{"type": "BoxCollider", "size": [)" << w + 2 << ", 0.1, " << h + 2 << "]}]}";
    }
    s << "]}";
    if (l.fisica)
        s << R"(, {"name": "camera_da_maleta", "position": [0, 10, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}, {"type": "PhysicsRaycaster"}]})";
    s << R"(, {"name": "Gerente", "components": [{"type": "Maleta", "Inventario.Maleta": {"ref": "Maleta3D/Grade"}, )"
      << R"("verificador_do_item.item_da_memoria": {"ref": "Moldes/)" << l.moldes.front().nome << R"("}}]})";
    s << R"(, {"name": "Moldes", "position": [100, 0, 100], "children": [)";
    for (size_t k = 0; k < l.moldes.size(); ++k)
        s << (k ? ", " : "") << ItemJson(l.moldes[k], true, {0, 0, 0}, l.fisica);
    s << "]}]}";
    return s.str();
}

}  // namespace casefx
