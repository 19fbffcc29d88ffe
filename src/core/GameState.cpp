#include "core/GameState.h"

namespace hopspire {

std::vector<std::unique_ptr<GameState::Slot>>& GameState::current() {
    // Never destroyed: the declared references stay valid while other statics go at exit.
    static auto* slots = new std::vector<std::unique_ptr<Slot>>();
    return *slots;
}

GameState::GameState() {
    const auto& now = current();
    slots_.reserve(now.size());
    for (const auto& slot : now) slots_.push_back(slot->fresh());
}

GameState::~GameState() = default;
GameState::GameState(GameState&&) noexcept = default;
GameState& GameState::operator=(GameState&&) noexcept = default;

void GameState::swapWithCurrent() {
    auto& now = current();
    // A state made while fields were still being declared (before main) lacks the later ones.
    for (std::size_t i = slots_.size(); i < now.size(); ++i) slots_.push_back(now[i]->fresh());
    for (std::size_t i = 0; i < now.size(); ++i) now[i]->swap(*slots_[i]);
}

} // namespace hopspire
