/*
 * Checks how values declared through GameState::field follow a swap of the whole state. The
 * namespace-scope references are written by one helper and compared by two others, so the tests
 * share them, and each opens a GameStateScope first to keep its writes from reaching the next
 * test. The references are never rebound; a swap changes the values seen through them.
 */
#include "core/GameState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hopspire {
namespace {

// Fields declared as the game's are: references into the current state.
int& counter = GameState::field(7);
std::string& name = GameState::field(std::string("first"));
std::vector<int>& list = GameState::field(std::vector<int>{1, 2});
std::function<int()>& hook = GameState::field(std::function<int()>());

void changeEveryField() {
    counter = 42;
    name = "changed";
    list.push_back(3);
    hook = [] { return 5; };
}

void expectFirstValues() {
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(name, "first");
    EXPECT_EQ(list, (std::vector<int>{1, 2}));
    EXPECT_FALSE(hook);
}

void expectChangedValues() {
    EXPECT_EQ(counter, 42);
    EXPECT_EQ(name, "changed");
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook(), 5);
}

TEST(GameState, AFreshStateSwapsInWholeAndBackAgain) {
    GameStateScope isolated;
    changeEveryField();
    GameState fresh;
    fresh.swapWithCurrent();
    expectFirstValues();
    counter = 1; // belongs to the state now current, not to the one swapped out
    // fresh now takes the state whose counter is 1, which the third swap brings back.
    fresh.swapWithCurrent();
    expectChangedValues();
    fresh.swapWithCurrent();
    EXPECT_EQ(counter, 1);
}

TEST(GameState, AScopeStartsFreshAndLeavesTheOuterStateAsItWas) {
    GameStateScope outer;
    changeEveryField();
    {
        GameStateScope inner;
        expectFirstValues();
        changeEveryField();
        counter = 99;
        inner.restore();
        expectChangedValues(); // restored early
        counter = 43;          // now the outer's own, which the scope's end leaves alone
    }
    EXPECT_EQ(counter, 43);
    EXPECT_EQ(name, "changed");
}

TEST(GameState, DroppingASwappedOutStateDropsItsValues) {
    GameStateScope isolated;
    auto owned = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owned;
    hook = [owned] { return *owned; };
    // The hook's captured copy is now the sole owner, so watch expires exactly when the hook is
    // destroyed.
    owned.reset();
    ASSERT_FALSE(watch.expired());
    // The temporary receives the current state and dies at the end of this statement, hook
    // included.
    GameState().swapWithCurrent();
    EXPECT_TRUE(watch.expired()) << "the hook went with the state it was part of";
    EXPECT_FALSE(hook);
}

} // namespace
} // namespace hopspire
