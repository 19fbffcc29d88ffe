#include "gameplay/PlayerInput.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace hopspire {

// The names here are also lookup keys: "GamePlay" and "Jump" in the constructor, the scheme names
// in the getters further down. Renaming one means changing both places.
const char* const PlayerInput::Json = R"json({
    "name": "PlayerInput",
    "maps": [
        {
            "name": "GamePlay",
            "id": "a6aae538-15da-43d2-bbb2-0226d8573d96",
            "actions": [
                {
                    "name": "Jump",
                    "type": "Button",
                    "id": "40764f8f-e344-44b9-a3e5-00462837dd07",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                }
            ],
            "bindings": [
                {
                    "name": "",
                    "id": "af40fe4a-13b0-4c4b-846c-3a1002625415",
                    "path": "<Touchscreen>/Press",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Jump",
                    "isComposite": false,
                    "isPartOfComposite": false
                }
            ]
        }
    ],
    "controlSchemes": [
        {
            "name": "Keyboard&Mouse",
            "bindingGroup": "Keyboard&Mouse",
            "devices": [
                {"devicePath": "<Keyboard>", "isOptional": false, "isOR": false},
                {"devicePath": "<Mouse>", "isOptional": false, "isOR": false}
            ]
        },
        {
            "name": "Gamepad",
            "bindingGroup": "Gamepad",
            "devices": [{"devicePath": "<Gamepad>", "isOptional": false, "isOR": false}]
        },
        {
            "name": "Touch",
            "bindingGroup": "Touch",
            "devices": [{"devicePath": "<Touchscreen>", "isOptional": false, "isOR": false}]
        },
        {
            "name": "Joystick",
            "bindingGroup": "Joystick",
            "devices": [{"devicePath": "<Joystick>", "isOptional": false, "isOR": false}]
        },
        {
            "name": "XR",
            "bindingGroup": "XR",
            "devices": [{"devicePath": "<XRController>", "isOptional": false, "isOR": false}]
        }
    ]
})json";

PlayerInput::PlayerInput() {
    asset_ = engine::InputActionAsset::FromJson(Json);
    // An empty asset keeps the lookups below from dereferencing null when the text cannot be
    // parsed.
    if (!asset_) asset_ = std::make_unique<engine::InputActionAsset>(); // reported by FromJson
    // Both pointers point into asset_ and own nothing, so they are good only as long as it lives.
    m_GamePlay = asset_->FindActionMap("GamePlay", true);
    m_GamePlay_Jump = m_GamePlay ? m_GamePlay->FindAction("Jump", true) : nullptr;
}

PlayerInput::~PlayerInput() = default;

void PlayerInput::Dispose() {
    asset_.reset();
    m_GamePlay = nullptr;
    m_GamePlay_Jump = nullptr;
    m_GamePlayActionsCallbackInterfaces.clear();
}

void PlayerInput::Enable() {
    if (asset_) asset_->Enable();
}

void PlayerInput::Disable() {
    if (asset_) asset_->Disable();
}

std::optional<engine::InputBinding> PlayerInput::bindingMask() const {
    // An empty result means either that no mask is set or that the asset is gone.
    return asset_ ? asset_->bindingMask : std::nullopt;
}

void PlayerInput::setBindingMask(std::optional<engine::InputBinding> mask) {
    if (asset_) asset_->bindingMask = std::move(mask);
}

std::optional<std::vector<std::string>> PlayerInput::devices() const {
    return asset_ ? asset_->devices : std::nullopt;
}

void PlayerInput::setDevices(std::optional<std::vector<std::string>> devices) {
    if (asset_) asset_->devices = std::move(devices);
}

std::vector<engine::InputControlScheme> PlayerInput::controlSchemes() const {
    return asset_ ? asset_->controlSchemes() : std::vector<engine::InputControlScheme>{};
}

std::vector<engine::InputBinding> PlayerInput::bindings() const {
    return asset_ ? asset_->bindings() : std::vector<engine::InputBinding>{};
}

bool PlayerInput::Contains(const engine::InputAction* action) const { return asset_ && asset_->Contains(action); }

std::vector<engine::InputAction*> PlayerInput::GetEnumerator() const {
    return asset_ ? asset_->actions() : std::vector<engine::InputAction*>{};
}

// After Dispose the result is null even when throwIfNotFound is set.
engine::InputAction* PlayerInput::FindAction(std::string_view actionNameOrId, bool throwIfNotFound) const {
    return asset_ ? asset_->FindAction(actionNameOrId, throwIfNotFound) : nullptr;
}

int PlayerInput::FindBinding(const engine::InputBinding& mask, engine::InputAction** action) const {
    if (!asset_) {
        // The out parameter is cleared too, so a caller that looks only at it does not read an old
        // action.
        if (action) *action = nullptr;
        return -1;
    }
    return asset_->FindBinding(mask, action);
}

// The index belongs to the calling getter and starts at -1, meaning not looked up yet. A found
// index is reused by later calls; if the lookup leaves it at -1, the next call searches and
// reports again.
const engine::InputControlScheme& PlayerInput::scheme(int& index, std::string_view name) const {
    if (!asset_) return missingScheme_;
    if (index == -1) index = asset_->FindControlSchemeIndex(name);
    // The kept index is checked against the current list on every call, not only after the lookup.
    if (index < 0 || index >= static_cast<int>(asset_->controlSchemes().size())) {
        engine::Log::error("input: no control scheme \"" + std::string(name) + "\"");
        return missingScheme_;
    }
    return asset_->controlSchemes()[static_cast<std::size_t>(index)];
}

const engine::InputControlScheme& PlayerInput::KeyboardMouseScheme() const {
    return scheme(m_KeyboardMouseSchemeIndex, "Keyboard&Mouse");
}
const engine::InputControlScheme& PlayerInput::GamepadScheme() const {
    return scheme(m_GamepadSchemeIndex, "Gamepad");
}
const engine::InputControlScheme& PlayerInput::TouchScheme() const { return scheme(m_TouchSchemeIndex, "Touch"); }
const engine::InputControlScheme& PlayerInput::JoystickScheme() const {
    return scheme(m_JoystickSchemeIndex, "Joystick");
}
const engine::InputControlScheme& PlayerInput::XRScheme() const { return scheme(m_XRSchemeIndex, "XR"); }

// ---------------------------------------------------------------- GamePlayActions

engine::InputActionMap& PlayerInput::GamePlayActions::Get() const {
    if (m_Wrapper->m_GamePlay) return *m_Wrapper->m_GamePlay;
    // Made on first need and then kept, so repeated calls return the same map and what a caller
    // sets on it is not lost.
    if (!m_Wrapper->missingMap_) m_Wrapper->missingMap_ = std::make_unique<engine::InputActionMap>("GamePlay");
    return *m_Wrapper->missingMap_;
}

engine::InputAction& PlayerInput::GamePlayActions::Jump() const {
    if (m_Wrapper->m_GamePlay_Jump) return *m_Wrapper->m_GamePlay_Jump;
    if (!m_Wrapper->missingMap_) m_Wrapper->missingMap_ = std::make_unique<engine::InputActionMap>("GamePlay");
    engine::InputActionMap& standIn = *m_Wrapper->missingMap_;
    if (engine::InputAction* a = standIn.FindAction("Jump")) return *a;
    return standIn.addAction("Jump");
}

void PlayerInput::GamePlayActions::AddCallbacks(IGamePlayActions* instance) const {
    auto& list = m_Wrapper->m_GamePlayActionsCallbackInterfaces;
    // Null is ignored, and so is an object already in the list, which would otherwise hear each
    // phase twice.
    if (!instance || std::find(list.begin(), list.end(), instance) != list.end()) return;
    list.push_back(instance);
    // The object is captured as a bare pointer, so it must be removed before it is destroyed. One
    // handler serves all three phases; OnJump tells them apart by the context.
    auto onJump = [instance](const engine::CallbackContext& c) { instance->OnJump(c); };
    engine::InputAction& jump = Jump();
    // The object's address is the key under which UnregisterCallbacks later removes the handler.
    jump.started.add(instance, onJump);
    jump.performed.add(instance, onJump);
    jump.canceled.add(instance, onJump);
}

// Leaves the list alone; the callers keep it in step, which lets SetCallbacks call this while
// walking it.
void PlayerInput::GamePlayActions::UnregisterCallbacks(IGamePlayActions* instance) const {
    engine::InputAction& jump = Jump();
    jump.started.remove(instance);
    jump.performed.remove(instance);
    jump.canceled.remove(instance);
}

void PlayerInput::GamePlayActions::RemoveCallbacks(IGamePlayActions* instance) const {
    auto& list = m_Wrapper->m_GamePlayActionsCallbackInterfaces;
    auto it = std::find(list.begin(), list.end(), instance);
    // An object that was not added through AddCallbacks is left untouched.
    if (it == list.end()) return;
    list.erase(it);
    UnregisterCallbacks(instance);
}

// Replaces all registered objects with one. Passing null just removes them all, since AddCallbacks
// ignores null.
void PlayerInput::GamePlayActions::SetCallbacks(IGamePlayActions* instance) const {
    auto& list = m_Wrapper->m_GamePlayActionsCallbackInterfaces;
    // RemoveCallbacks would erase from the list during this loop and invalidate the iteration.
    for (IGamePlayActions* old : list) UnregisterCallbacks(old);
    list.clear();
    AddCallbacks(instance);
}

} // namespace hopspire
