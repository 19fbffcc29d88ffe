#pragma once

namespace engine {

// Anything the asset loader hands out; the kinds derive from it.
struct Asset {
    virtual ~Asset() = default;
};

} // namespace engine
