/*
 * Ties the GamePlay action map on disk to the copy in code: the file is read whole, compared with
 * PlayerInput::Json, then built into an InputActionAsset whose map, Jump action, binding and
 * control schemes are checked.
 */
#include "gameplay/PlayerInput.h"
#include "platform/input/InputActionAsset.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

std::string readAsset(const char* relative) {
    std::ifstream in(std::string(HOPSPIRE_ASSETS_DIR) + "/" + relative, std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened adds nothing here, so the result is empty and the caller's
    // ASSERT_FALSE stops the test.
    ss << in.rdbuf();
    return ss.str();
}

// The shipped action-map file is the very text the frog's input wrapper builds from.
TEST(ActionMapFile, MatchesTheWrapperTextAndBuildsTheJumpAction) {
    const std::string text = readAsset("input/GamePlay.inputactions.json");
    ASSERT_FALSE(text.empty());
    // Comparing parsed values lets whitespace and key order differ, while a changed value, array
    // order or missing key fails.
    EXPECT_EQ(nlohmann::json::parse(text), nlohmann::json::parse(hopspire::PlayerInput::Json));

    std::string error;
    auto asset = engine::InputActionAsset::FromJson(text, error);
    ASSERT_TRUE(asset) << error;
    auto* map = asset->FindActionMap("GamePlay");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->id(), "a6aae538-15da-43d2-bbb2-0226d8573d96");
    auto* jump = asset->FindAction("GamePlay/Jump");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->id(), "40764f8f-e344-44b9-a3e5-00462837dd07");
    EXPECT_EQ(jump->type(), engine::InputActionType::Button);
    ASSERT_EQ(jump->bindings().size(), 1u);
    EXPECT_EQ(jump->bindings()[0].path, "<Touchscreen>/Press");
    EXPECT_EQ(jump->bindings()[0].id, "af40fe4a-13b0-4c4b-846c-3a1002625415");
    std::vector<std::string> schemes;
    for (auto& s : asset->controlSchemes()) schemes.push_back(s.name);
    EXPECT_EQ(schemes, (std::vector<std::string>{"Keyboard&Mouse", "Gamepad", "Touch", "Joystick", "XR"}));
}

} // namespace
