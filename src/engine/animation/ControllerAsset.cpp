#include "engine/animation/ControllerAsset.h"

int HashName(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

int ControllerAsset::FindParam(int hash) const {
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].hash == hash) return static_cast<int>(i);
    return -1;
}

int ControllerAsset::FindLayer(int hash) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].hash == hash) return static_cast<int>(i);
    return -1;
}

int ControllerAsset::FindState(int layer, int hash) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash) return static_cast<int>(i);
    return -1;
}

int ControllerAsset::FindClip(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}
