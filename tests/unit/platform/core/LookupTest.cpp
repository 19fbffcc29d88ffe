// Engine::system<T>() and SceneObject::getComponent<T>() keep what they found; these check
// that what they hand back is always what a fresh search would find.
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

struct Clock : EngineSystem {};
struct Input : EngineSystem {};
struct FancyInput : Input {};
// Not a system: asked for across the hierarchy, as code does for a service a system offers.
struct Service {
    virtual ~Service() = default;
    int id = 7;
};
struct ServingClock : Clock, Service {};

TEST(SystemLookup, AnAnswerChangesWhenASystemIsAdded) {
    Engine e;
    EXPECT_EQ(e.system<Input>(), nullptr); // kept as "none"...
    auto& fancy = e.addSystem<FancyInput>();
    EXPECT_EQ(e.system<Input>(), &fancy); // ...until the list changes
    auto& plain = e.addSystem<Input>();
    EXPECT_EQ(e.system<Input>(), &fancy) << "the first system that is one, as before";
    EXPECT_EQ(e.system<FancyInput>(), &fancy);
    (void)plain;
    EXPECT_EQ(e.system<Service>(), nullptr);
    auto& serving = e.addSystem<ServingClock>();
    ASSERT_EQ(e.system<Service>(), static_cast<Service*>(&serving));
    EXPECT_EQ(e.system<Service>()->id, 7);
    EXPECT_EQ(e.system<Clock>(), &serving);
}

TEST(SystemLookup, EachEngineHasItsOwnAnswers) {
    Clock* first = nullptr;
    {
        Engine a;
        first = &a.addSystem<Clock>();
        EXPECT_EQ(a.system<Clock>(), first);
    }
    Engine b;
    EXPECT_EQ(b.system<Clock>(), nullptr);
    auto& second = b.addSystem<Clock>();
    EXPECT_EQ(b.system<Clock>(), &second);
}

// Systems go last first; one that asks for another as it goes finds only those still there,
// even when it had found the gone one before.
struct Asking {
    Engine* engine = nullptr;
    std::vector<std::string>* seen = nullptr;
    std::string name;
    void ask() const {
        seen->push_back(name + (engine->system<Clock>() ? " sees the clock" : " sees no clock"));
        seen->push_back(name + (engine->system<Input>() ? " sees the input" : " sees no input"));
    }
};
struct AskingClock : Clock {
    Asking asking;
    ~AskingClock() override { asking.ask(); }
};
struct AskingLast : EngineSystem {
    Asking asking;
    ~AskingLast() override { asking.ask(); }
};

TEST(SystemLookup, ASystemGoingFindsOnlyThoseStillThere) {
    std::vector<std::string> seen;
    {
        Engine e;
        e.addSystem<AskingClock>().asking = {&e, &seen, "clock"};
        e.addSystem<Input>();
        e.addSystem<AskingLast>().asking = {&e, &seen, "last"};
        // Both answers are known before the engine goes.
        ASSERT_NE(e.system<Clock>(), nullptr);
        ASSERT_NE(e.system<Input>(), nullptr);
    }
    const std::vector<std::string> expected = {"last sees the clock", "last sees the input", "clock sees no clock",
                                               "clock sees no input"};
    EXPECT_EQ(seen, expected);
}

struct Plain : Component {};
struct Other : Component {};
struct Drawn {
    virtual ~Drawn() = default;
    int layer = 3;
};
// A second base after Component: the component's Drawn part is not at its start.
struct Sprite : Component, Drawn {
    int frames = 0;
};
struct AnimatedSprite : Sprite {};
// Many types, so that some share a slot of the table the look-ups keep.
template <int N>
struct Numbered : Component {
    static constexpr int number = N;
};

template <int... N>
void addNumbered(SceneObject& o, std::integer_sequence<int, N...>) {
    (o.addComponent<Numbered<N>>(), ...);
}

template <int N>
void expectNumber(SceneObject& o) {
    EXPECT_EQ(o.getComponent<Numbered<N>>(), dynamic_cast<Numbered<N>*>(o.components()[N + 2].get())) << N;
}

template <int... N>
void expectNumbered(SceneObject& o, std::integer_sequence<int, N...>) {
    (expectNumber<N>(o), ...);
}

TEST(ComponentLookup, FindsWhatACastWouldAcrossTypesAndBases) {
    Engine e;
    SceneObject& o = e.createObject("o");
    auto& plain = o.addComponent<Plain>();
    auto& sprite = o.addComponent<AnimatedSprite>();
    addNumbered(o, std::make_integer_sequence<int, 40>());
    SceneObject& p = e.createObject("p");
    auto& lone = p.addComponent<Sprite>();
    for (int round = 0; round < 3; ++round) { // the first round finds, the later ones remember
        EXPECT_EQ(o.getComponent<Plain>(), &plain);
        EXPECT_EQ(o.getComponent<Other>(), nullptr);
        EXPECT_EQ(o.getComponent<Sprite>(), &sprite);
        EXPECT_EQ(o.getComponent<AnimatedSprite>(), &sprite);
        ASSERT_EQ(o.getComponent<Drawn>(), static_cast<Drawn*>(&sprite));
        EXPECT_EQ(o.getComponent<Drawn>()->layer, 3);
        EXPECT_EQ(o.getComponent<Component>(), &plain);
        EXPECT_EQ(p.getComponent<Drawn>(), static_cast<Drawn*>(&lone));
        EXPECT_EQ(p.getComponent<AnimatedSprite>(), nullptr) << "a Sprite is not an AnimatedSprite";
        expectNumbered(o, std::make_integer_sequence<int, 40>());
        EXPECT_EQ(o.getComponents<Drawn>(), std::vector<Drawn*>{&sprite});
    }
}

TEST(ComponentLookup, AComponentAskedToGoIsNotFound) {
    Engine e;
    SceneObject& o = e.createObject("o");
    auto& first = o.addComponent<Sprite>();
    auto& second = o.addComponent<Sprite>();
    EXPECT_EQ(o.getComponent<Drawn>(), static_cast<Drawn*>(&first));
    e.destroy(first);
    EXPECT_EQ(o.getComponent<Drawn>(), static_cast<Drawn*>(&second));
    EXPECT_EQ(o.getComponents<Sprite>(), std::vector<Sprite*>{&second});
}

} // namespace
