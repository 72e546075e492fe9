/*
 * Turns names into int hashes and finds a controller's parameters, layers, states and clips by
 * index, giving -1 when there is no match. Finish builds the parameter hash table and per-state
 * exit-time flags from the loaded lists, so it must run again if those lists change. Until then,
 * FindParam scans the parameters in order.
 */
#include "engine/animation/ControllerAsset.h"

int HashName(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) {
        // The unsigned cast keeps bytes above 127 hashing alike whether char is signed or not.
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

int ControllerAsset::FindParam(int hash) const {
    if (paramTable.empty()) {
        // While the loader is still reading the parameters.
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].hash == hash) return static_cast<int>(i);
        return -1;
    }
    const size_t mask = paramTable.size() - 1;
    // Linear probing with wrap-around; it ends because Finish leaves empty slots.
    for (size_t at = static_cast<uint32_t>(hash) & mask;; at = (at + 1) & mask) {
        const int i = paramTable[at];
        if (i < 0) return -1;
        if (params[static_cast<size_t>(i)].hash == hash) return i;
    }
}

void ControllerAsset::Finish() {
    // A power of two, so the mask works, and over half empty: 3 parameters need 7, giving 8 slots.
    size_t size = 4;
    while (size < params.size() * 2 + 1) size *= 2;
    paramTable.assign(size, -1);
    const size_t mask = size - 1;
    for (size_t i = 0; i < params.size(); ++i) {
        // With equal hashes the lower index sits earlier in the probe and wins.
        size_t at = static_cast<uint32_t>(params[i].hash) & mask;
        while (paramTable[at] >= 0) at = (at + 1) & mask;
        paramTable[at] = static_cast<int32_t>(i);
    }
    for (LayerDef& l : layers) {
        bool anyTimed = false;
        for (int t : l.anyState) anyTimed = anyTimed || l.transitions[static_cast<size_t>(t)].hasExitTime;
        // Any-state transitions apply in every state, so one with an exit time flags them all.
        l.timedChecks.assign(l.states.size(), anyTimed ? 1 : 0);
        for (size_t s = 0; s < l.states.size(); ++s)
            for (int t : l.states[s].transitions)
                if (l.transitions[static_cast<size_t>(t)].hasExitTime) l.timedChecks[s] = 1;
    }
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
