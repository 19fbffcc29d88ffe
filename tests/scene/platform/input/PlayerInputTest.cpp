/*
 * Checks the PlayerInput wrapper from three sides: the asset it builds, the calls it passes on to
 * that asset, and the handlers registered on its GamePlay map. In the last case a touch goes
 * through the touch screen and the input system to the Jump action, which calls the registered
 * handlers. The input system has to be in an engine before the actions are enabled, so the tests
 * add it ahead of Enable.
 */
#include "gameplay/PlayerInput.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using hopspire::PlayerInput;

namespace {

TEST(PlayerInputTest, TheActionAssetIsTheFrogsOneMapWithItsFiveSchemes) {
    // Capturing starts before the constructor runs so that an error logged while the asset is
    // built is counted.
    LogCapture log;
    PlayerInput input;
    EXPECT_EQ(log.errorCount(), 0);
    InputActionAsset* asset = input.asset();
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->actionMaps().size(), 1u);
    const InputActionMap& map = *asset->actionMaps()[0];
    EXPECT_EQ(map.name(), "GamePlay");
    EXPECT_EQ(map.id(), "a6aae538-15da-43d2-bbb2-0226d8573d96");
    ASSERT_EQ(map.actions().size(), 1u);
    const InputAction& jump = *map.actions()[0];
    // Addresses are compared: the typed accessor has to give the asset's own action, not a copy.
    EXPECT_EQ(&jump, &input.GamePlay().Jump());
    EXPECT_EQ(jump.name(), "Jump");
    EXPECT_EQ(jump.id(), "40764f8f-e344-44b9-a3e5-00462837dd07");
    EXPECT_EQ(jump.type(), InputActionType::Button);
    EXPECT_EQ(jump.expectedControlType, "Button");
    EXPECT_FALSE(jump.initialStateCheck);
    EXPECT_EQ(jump.interactions, "");
    EXPECT_EQ(jump.processors, "");
    ASSERT_EQ(jump.bindings().size(), 1u);
    const InputBinding& b = jump.bindings()[0];
    EXPECT_EQ(b.path, "<Touchscreen>/Press");
    EXPECT_EQ(b.id, "af40fe4a-13b0-4c4b-846c-3a1002625415");
    EXPECT_EQ(b.groups, "");
    EXPECT_EQ(b.interactions, "");
    EXPECT_FALSE(b.isComposite);
    EXPECT_FALSE(b.isPartOfComposite);

    struct Scheme {
        // Pointer to the getter, called below as (input.*s.get)(), so that one loop covers all
        // five schemes.
        const InputControlScheme& (PlayerInput::*get)() const;
        const char* name;
        std::vector<std::string> devices;
    };
    const std::vector<Scheme> schemes = {
        {&PlayerInput::KeyboardMouseScheme, "Keyboard&Mouse", {"<Keyboard>", "<Mouse>"}},
        {&PlayerInput::GamepadScheme, "Gamepad", {"<Gamepad>"}},
        {&PlayerInput::TouchScheme, "Touch", {"<Touchscreen>"}},
        {&PlayerInput::JoystickScheme, "Joystick", {"<Joystick>"}},
        {&PlayerInput::XRScheme, "XR", {"<XRController>"}},
    };
    EXPECT_EQ(input.controlSchemes().size(), schemes.size());
    for (const auto& s : schemes) {
        const InputControlScheme& got = (input.*s.get)();
        EXPECT_EQ(got.name, s.name);
        EXPECT_EQ(got.bindingGroup, s.name);
        std::vector<std::string> devices;
        for (const auto& d : got.deviceRequirements) {
            devices.push_back(d.controlPath);
            EXPECT_FALSE(d.isOptional) << s.name;
            EXPECT_FALSE(d.isOR) << s.name;
        }
        EXPECT_EQ(devices, s.devices);
        EXPECT_EQ(&(input.*s.get)(), &got); // the index is kept
    }
}

TEST(PlayerInputTest, OperationsForwardToTheAsset) {
    PlayerInput input;
    InputAction* jump = &input.GamePlay().Jump();
    EXPECT_EQ(input.FindAction("GamePlay/Jump"), jump);
    EXPECT_EQ(input.FindAction("40764f8f-e344-44b9-a3e5-00462837dd07"), jump);
    EXPECT_TRUE(input.Contains(jump));
    EXPECT_EQ(input.GetEnumerator(), (std::vector<InputAction*>{jump}));
    EXPECT_EQ(input.bindings().size(), 1u);
    InputBinding mask;
    mask.path = "<Touchscreen>/Press";
    InputAction* found = nullptr;
    // 0 is the index of the first binding, not a failure; the action that owns it comes back
    // through found.
    EXPECT_EQ(input.FindBinding(mask, &found), 0);
    EXPECT_EQ(found, jump);
    EXPECT_EQ(&input.GamePlay().Get(), static_cast<InputActionMap*>(&static_cast<InputActionMap&>(input.GamePlay())));

    input.setBindingMask(mask);
    EXPECT_EQ(input.asset()->bindingMask->path, mask.path);
    input.setDevices(std::vector<std::string>{"<Touchscreen>"});
    ASSERT_TRUE(input.devices());
    EXPECT_EQ(input.devices()->size(), 1u);

    Engine engine{EngineConfig{}};
    auto& touch = engine.addSystem<Touchscreen>();
    engine.addSystem<InputSystem>(touch);
    EXPECT_FALSE(input.GamePlay().enabled());
    input.Enable();
    EXPECT_TRUE(input.GamePlay().enabled());
    EXPECT_TRUE(input.asset()->enabled());
    input.GamePlay().Disable();
    // With a single map, disabling that map leaves nothing enabled, so the asset itself reports
    // disabled.
    EXPECT_FALSE(input.asset()->enabled());
    input.GamePlay().Enable();
    EXPECT_TRUE(jump->enabled());
    input.Disable();
    EXPECT_FALSE(jump->enabled());

    // Dispose drops the asset, and jump must not be used past this point; the calls below have to
    // cope with having no asset.
    input.Dispose();
    EXPECT_EQ(input.asset(), nullptr);
    EXPECT_EQ(input.FindAction("Jump"), nullptr);
    input.Enable(); // nothing left to enable, and no crash
}

struct Handler : PlayerInput::IGamePlayActions {
    std::vector<std::string> heard;
    void OnJump(const CallbackContext& c) override {
        heard.push_back(c.started() ? "started" : c.performed() ? "performed" : "canceled");
    }
};

TEST(PlayerInputTest, CallbackInterfacesHearStartedPerformedAndCanceled) {
    Engine engine{EngineConfig{}};
    auto& touch = engine.addSystem<Touchscreen>();
    engine.addSystem<InputSystem>(touch);
    PlayerInput input;
    input.Enable();
    Handler a, b;
    // Press and release get a frame each, so one tap gives a handler exactly one started, one
    // performed and one canceled.
    auto tap = [&] {
        touch.press({100, 100});
        engine.runFrame(1.0f / 60);
        touch.release();
        engine.runFrame(1.0f / 60);
    };
    const std::vector<std::string> once = {"started", "performed", "canceled"};

    input.GamePlay().AddCallbacks(&a);
    input.GamePlay().AddCallbacks(&a); // already there: ignored
    input.GamePlay().AddCallbacks(nullptr);
    tap();
    // Had the second AddCallbacks registered the handler again, this would hold six entries, not
    // three.
    EXPECT_EQ(a.heard, once);

    input.GamePlay().AddCallbacks(&b);
    // b is added before a is removed, so the removal also has to leave the other handler in place.
    input.GamePlay().RemoveCallbacks(&a);
    input.GamePlay().RemoveCallbacks(&a); // gone already: ignored
    a.heard.clear();
    tap();
    EXPECT_TRUE(a.heard.empty());
    EXPECT_EQ(b.heard, once);

    // SetCallbacks drops every recorded handler before adding the new one.
    input.GamePlay().AddCallbacks(&a);
    // a is already recorded when it is set again: it has to be heard once, neither twice nor not
    // at all, while b falls silent.
    input.GamePlay().SetCallbacks(&a);
    a.heard.clear();
    b.heard.clear();
    tap();
    EXPECT_EQ(a.heard, once);
    EXPECT_TRUE(b.heard.empty());

    // The controller's own subscriptions sit beside the handlers and are not touched by them.
    int started = 0;
    // Subscribed on the action itself under its own owner key, so SetCallbacks, which replaces
    // recorded handlers, does not reach it.
    input.GamePlay().Jump().started.add(&started, [&](const CallbackContext&) { ++started; });
    input.GamePlay().SetCallbacks(&b);
    tap();
    EXPECT_EQ(started, 1);
}

} // namespace
