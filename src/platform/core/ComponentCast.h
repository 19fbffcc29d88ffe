#pragma once
#include "platform/core/Component.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace engine {

// dynamic_cast<T*> of a component, remembered per concrete type. Whether a component of a
// given most-derived type is a T, and where its T part sits, depends on the type alone, so
// each thread keeps the answer per (T, concrete type) in a small table and the cast itself
// (a walk of the class hierarchy comparing type names) runs once per pair instead of on
// every look-up: getComponent asks every component of an object in turn, many times a frame.
template <class T>
T* componentCast(Component* c) {
    if (!c) return nullptr;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool isT = false;
    };
    // Two ways per slot: a look-up over an object's components alternates between its types.
    constexpr std::size_t Slots = 32;
    thread_local Entry table[Slots];
    const std::type_info* type = &typeid(*c);
    const std::size_t slot = ((reinterpret_cast<std::uintptr_t>(type) >> 3) * 0x9e3779b97f4a7c15ull >> 59) & ~std::size_t{1};
    Entry* e = &table[slot];
    if (e->type != type) {
        if (table[slot + 1].type == type) {
            e = &table[slot + 1];
        } else {
            T* t = dynamic_cast<T*>(c);
            table[slot + 1] = table[slot];
            e->type = type;
            e->isT = t != nullptr;
            e->offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0;
            return t;
        }
    }
    return e->isT ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e->offset) : nullptr;
}

} // namespace engine
