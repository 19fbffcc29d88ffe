/*
 * Parses input action assets from JSON text and checks how maps, actions and bindings are found,
 * how bad text is reported, and when a binding takes part. FromJson gives back a whole asset or
 * null with an error that starts at the JSON path of the fault. The pointers the look-ups return
 * belong to that asset, so the tests compare them by address. Look-ups that miss are silent unless
 * asked to log, which LogCapture counts.
 */
#include "platform/core/Log.h"
#include "platform/input/InputActionAsset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Both maps have a Jump, so a bare name is ambiguous and the order of maps matters. One binding
// names its action by name and the other by id, to cover both ways.
const char* const TwoMaps = R"({
  "name": "Controls",
  "maps": [
    {"name": "GamePlay", "id": "map-1",
     "actions": [{"name": "Jump", "type": "Button", "id": "act-1", "expectedControlType": "Button"},
                 {"name": "Aim", "type": "Value", "id": "act-2", "expectedControlType": "Vector2"}],
     "bindings": [{"id": "b-1", "path": "<Touchscreen>/Press", "action": "Jump", "groups": "Touch"},
                  {"id": "b-2", "path": "<Touchscreen>/primaryTouch/position", "action": "act-2", "groups": "Touch;XR"}]},
    {"name": "Menu", "id": "map-2",
     "actions": [{"name": "Jump", "type": "PassThrough", "id": "act-3"}]}
  ],
  "controlSchemes": [{"name": "Touch", "bindingGroup": "Touch", "devices": [{"devicePath": "<Touchscreen>"}]}]
})";

TEST(InputActionAssetTest, FindsMapsActionsAndBindingsByNameIdAndPath) {
    std::string error;
    auto asset = InputActionAsset::FromJson(TwoMaps, error);
    ASSERT_TRUE(asset) << error;
    InputActionMap* gameplay = asset->FindActionMap("GamePlay");
    ASSERT_TRUE(gameplay);
    InputAction* jump = gameplay->FindAction("Jump");
    ASSERT_TRUE(jump);

    struct Case {
        const char* query;
        InputAction* expected;
    };
    InputAction* menuJump = asset->FindActionMap("map-2")->FindAction("Jump");
    InputAction* aim = gameplay->FindAction("Aim");
    // A query may be a name, an id with or without braces, or map/action. Once a map is named the
    // search stays inside it, so Menu/Aim finds nothing although GamePlay has an Aim.
    const std::vector<Case> cases = {
        {"Jump", jump},          // first map that has it
        {"GamePlay/Jump", jump}, {"Menu/Jump", menuJump}, {"act-3", menuJump},
        {"{act-2}", aim},        {"gameplay/aim", aim},   // names ignore case
        {"Menu/Aim", nullptr},   {"Nope/Jump", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(asset->FindAction(c.query), c.expected) << c.query;

    // A binding naming its action by id lands on that action, under the action's name.
    ASSERT_EQ(aim->bindings().size(), 1u);
    EXPECT_EQ(aim->bindings()[0].action, "Aim");
    EXPECT_TRUE(aim->bindings()[0].inGroup("XR"));
    // Groups are compared as whole entries of the list Touch;XR, so the start of a name is not a
    // match.
    EXPECT_FALSE(aim->bindings()[0].inGroup("Touc"));
    EXPECT_EQ(menuJump->type(), InputActionType::PassThrough);

    InputAction* owner = nullptr;
    InputBinding byGroup;
    // The binding serves as a pattern: just the fields that are filled in have to match.
    byGroup.groups = "XR";
    // The index counts within the owning action. b-2 is the second binding of the asset but the
    // first of Aim, so the answer is 0.
    EXPECT_EQ(asset->FindBinding(byGroup, &owner), 0);
    EXPECT_EQ(owner, aim);
    InputBinding byPath;
    byPath.path = "<touchscreen>/press";
    EXPECT_EQ(asset->FindBinding(byPath, &owner), 0);
    EXPECT_EQ(owner, jump);
    InputBinding none;
    none.id = "b-9";
    EXPECT_EQ(asset->FindBinding(none, &owner), -1);
    // The earlier search left jump in owner. A miss has to overwrite it with null, so a caller
    // can't go on with a stale action.
    EXPECT_EQ(owner, nullptr);

    EXPECT_TRUE(asset->Contains(jump));
    auto other = InputActionAsset::FromJson(TwoMaps, error);
    // The second asset has the same names and ids, but Contains goes by the action object itself.
    EXPECT_FALSE(asset->Contains(other->FindAction("Jump")));
    EXPECT_EQ(asset->actions().size(), 3u);
    EXPECT_EQ(asset->bindings().size(), 2u);
}

TEST(InputActionAssetTest, MissingMapOrActionIsAnErrorLineOnlyWhenAskedFor) {
    std::string error;
    auto asset = InputActionAsset::FromJson(TwoMaps, error);
    ASSERT_TRUE(asset);
    LogCapture log;
    Log::setConsole(false);
    EXPECT_EQ(asset->FindActionMap("Driving"), nullptr);
    EXPECT_EQ(log.errorCount(), 0);
    EXPECT_EQ(asset->FindActionMap("Driving", true), nullptr);
    EXPECT_EQ(asset->FindAction("GamePlay/Fire", true), nullptr);
    EXPECT_EQ(asset->FindActionMap("GamePlay")->FindAction("Fire", true), nullptr);
    Log::setConsole(true);
    // One line for each of the three calls that passed true; the first look-up, without it, added
    // none.
    EXPECT_EQ(log.errorCount(), 3);
    EXPECT_TRUE(log.contains("\"Driving\""));
    EXPECT_TRUE(log.contains("\"GamePlay/Fire\""));
}

TEST(InputActionAssetTest, BadTextNamesWhereItWentWrong) {
    struct Case {
        const char* text;
        const char* expected; // part of the error
    };
    // Positions in the expected paths count from 0, so /maps/1/name is the second map, the one
    // that repeats the name.
    const std::vector<Case> cases = {
        {"{\"maps\": [", "not valid JSON"},
        {"[]", "/: expected an object"},
        {R"({"maps": {}})", "/maps: expected an array"},
        {R"({"maps": [{"id": "x"}]})", "/maps/0/name: missing"},
        {R"({"maps": [{"name": "A"}, {"name": "A"}]})", "/maps/1/name: a second map"},
        {R"({"maps": [{"name": "A", "actions": [{"name": "J", "type": "Trigger"}]}]})",
         "/maps/0/actions/0/type: unknown action type \"Trigger\""},
        {R"({"maps": [{"name": "A", "actions": [{"name": "J", "initialStateCheck": 1}]}]})",
         "/maps/0/actions/0/initialStateCheck: expected true or false"},
        {R"({"maps": [{"name": "A", "actions": [{"name": "J"}], "bindings": [{"path": "<Mouse>/leftButton", "action": "K"}]}]})",
         "/maps/0/bindings/0/action: no action \"K\""},
        {R"({"maps": [{"name": "A", "bindings": [{"path": 3, "action": "K"}]}]})",
         "/maps/0/bindings/0/path: expected a string"},
        {R"({"controlSchemes": [{"name": "Touch", "devices": [{"isOptional": false}]}]})",
         "/controlSchemes/0/devices/0/devicePath: missing"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(InputActionAsset::FromJson(c.text, error), nullptr) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
    }

    LogCapture log;
    Log::setConsole(false);
    // Without an error string to fill, a failed parse goes to the log instead, as a single error
    // line.
    EXPECT_EQ(InputActionAsset::FromJson("nonsense"), nullptr);
    Log::setConsole(true);
    EXPECT_EQ(log.errorCount(), 1);
}

TEST(InputActionAssetTest, BindingMaskAndDeviceListDecideWhichBindingsTakePart) {
    std::string error;
    auto asset = InputActionAsset::FromJson(TwoMaps, error);
    ASSERT_TRUE(asset);
    InputAction& jump = *asset->FindAction("GamePlay/Jump");
    const InputBinding& b = jump.bindings()[0];
    // With neither a mask nor a device list set, nothing holds the binding back.
    EXPECT_TRUE(jump.bindingActive(b));

    InputBinding mask;
    mask.groups = "Gamepad";
    asset->bindingMask = mask;
    EXPECT_FALSE(jump.bindingActive(b));
    // One shared group is enough: the mask lists Gamepad and Touch, the binding has Touch.
    mask.groups = "Gamepad;Touch";
    asset->bindingMask = mask;
    EXPECT_TRUE(jump.bindingActive(b));
    // The mask is cleared so that the results below depend on the device list alone.
    asset->bindingMask.reset();

    asset->devices = std::vector<std::string>{"<Mouse>"};
    EXPECT_FALSE(jump.bindingActive(b));
    // A device may be listed with or without angle brackets: Touchscreen matches the <Touchscreen>
    // at the start of the binding's path.
    asset->devices = std::vector<std::string>{"<Mouse>", "Touchscreen"};
    EXPECT_TRUE(jump.bindingActive(b));
}

} // namespace
