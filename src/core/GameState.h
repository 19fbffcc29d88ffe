#pragma once
#include <memory>
#include <utility>
#include <vector>

namespace hopspire {

// Everything one run of the game shares in the process: the registry's managers (Game::),
// the run's flags and hooks, and the settings the app hands the start-up. Each is declared
// where it belongs as a reference into the current state,
//     static inline bool& requested = GameState::field(false);
// so it reads and is assigned like a plain static, while the state as a whole can be made
// afresh (every field at its first value), swapped with the current one and dropped. A level
// check builds its towers in a state of its own, and a test starts from a fresh one.
class GameState {
public:
    // Every field at its first value.
    GameState();
    ~GameState();
    GameState(GameState&&) noexcept;
    GameState& operator=(GameState&&) noexcept;

    // Registers a field of the game and gives the current state's; `first` is its value in
    // every state made afresh. For the declarations above: once per field, before main.
    template <class T>
    static T& field(T first);

    // The fields take this state's values, and this state the ones they had.
    void swapWithCurrent();

private:
    struct Slot {
        virtual ~Slot() = default;
        virtual std::unique_ptr<Slot> fresh() const = 0;
        virtual void swap(Slot& other) = 0;
    };
    template <class T>
    struct TypedSlot final : Slot {
        explicit TypedSlot(T v) : first(v), value(std::move(v)) {}
        std::unique_ptr<Slot> fresh() const override { return std::make_unique<TypedSlot>(first); }
        void swap(Slot& other) override {
            using std::swap;
            swap(value, static_cast<TypedSlot&>(other).value);
        }
        const T first;
        T value;
    };
    // The fields as they are now: the storage every declared reference points into.
    static std::vector<std::unique_ptr<Slot>>& current();

    std::vector<std::unique_ptr<Slot>> slots_;
};

template <class T>
T& GameState::field(T first) {
    auto slot = std::make_unique<TypedSlot<T>>(std::move(first));
    T& value = slot->value;
    current().push_back(std::move(slot));
    return value;
}

// A fresh state while the scope lasts; the one before comes back, as it was, at its end.
class GameStateScope {
public:
    GameStateScope() { outer_.swapWithCurrent(); }
    ~GameStateScope() { restore(); }
    GameStateScope(const GameStateScope&) = delete;
    GameStateScope& operator=(const GameStateScope&) = delete;

    // Ends the scope early: a test fixture does so before it tears its engine and managers
    // down, so that they see the registry empty as they go.
    void restore() {
        if (restored_) return;
        restored_ = true;
        outer_.swapWithCurrent();
    }

private:
    GameState outer_;
    bool restored_ = false;
};

} // namespace hopspire
