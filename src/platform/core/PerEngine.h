#pragma once
#include <memory>
#include <vector>

namespace engine {

class Engine;

// State a kind of component shares among its own in one engine, found by the engine. Slot
// has an `engine` pointer and a `keeper` reference to the component that looks after it; a
// slot whose keeper is gone (its engine with it) is cleared and handed to the next engine
// that asks, so programs that make engine after engine do not pile slots up.
template <class Slot>
Slot& perEngine(const Engine& e) {
    static std::vector<std::unique_ptr<Slot>> all;
    for (auto& s : all)
        if (s->engine == &e) return *s;
    for (auto& s : all)
        if (!s->keeper.get()) {
            *s = Slot{};
            s->engine = &e;
            return *s;
        }
    all.push_back(std::make_unique<Slot>());
    all.back()->engine = &e;
    return *all.back();
}

} // namespace engine
