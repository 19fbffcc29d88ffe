#pragma once
#include <array>
#include <string>
#include <string_view>

namespace engine {

// The 32 object layers by name; physics masks and the collision matrix use their indices.
class LayerNames {
public:
    static constexpr int Count = 32;
    LayerNames();
    // -1 for a name that is not a layer.
    int nameToLayer(std::string_view name) const;
    const std::string& layerToName(int layer) const;
    // Bit mask of the named layers; unknown names add nothing.
    unsigned mask(std::initializer_list<std::string_view> names) const;
    void define(int layer, std::string name);

private:
    std::array<std::string, Count> names_;
};

} // namespace engine
