/*
 * Keeps a fixed table of layer names, filled with defaults on construction and changeable through
 * define, and searches it to turn names into indices and masks.
 */
#include "platform/core/LayerNames.h"

namespace engine {

LayerNames::LayerNames() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
    // The game's own layers.
    names_[6] = "Ground";
    names_[7] = "Player";
    names_[8] = "Wall";
    names_[9] = "Trigger";
}

int LayerNames::nameToLayer(std::string_view name) const {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < Count; ++i)
        if (names_[i] == name) return i;
    return -1;
}

const std::string& LayerNames::layerToName(int layer) const {
    // Static, so the returned reference stays valid.
    static const std::string none;
    return layer >= 0 && layer < Count ? names_[layer] : none;
}

unsigned LayerNames::mask(std::initializer_list<std::string_view> names) const {
    unsigned m = 0;
    for (auto n : names)
        if (int l = nameToLayer(n); l >= 0) m |= 1u << l;
    return m;
}

void LayerNames::define(int layer, std::string name) {
    if (layer >= 0 && layer < Count) names_[layer] = std::move(name);
}

} // namespace engine
