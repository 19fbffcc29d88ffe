#pragma once
#include "platform/input/InputActionAsset.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hopspire {

// The frog's input configuration: one map "GamePlay" with the button action "Jump" on the
// touch screen's press, and the five control schemes. Every operation forwards to the
// action asset built from the JSON text.
class PlayerInput {
public:
    // The JSON text handed to the input system.
    static const char* const Json;

    struct IGamePlayActions {
        virtual ~IGamePlayActions() = default;
        virtual void OnJump(const engine::CallbackContext& context) = 0;
    };

    // A view of the "GamePlay" map through its wrapper.
    struct GamePlayActions {
        explicit GamePlayActions(PlayerInput& wrapper) : m_Wrapper(&wrapper) {}
        engine::InputAction& Jump() const;
        engine::InputActionMap& Get() const;
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool enabled() const { return Get().enabled(); }
        operator engine::InputActionMap&() const { return Get(); }
        void AddCallbacks(IGamePlayActions* instance) const;
        void RemoveCallbacks(IGamePlayActions* instance) const;
        void SetCallbacks(IGamePlayActions* instance) const;

    private:
        void UnregisterCallbacks(IGamePlayActions* instance) const;
        PlayerInput* m_Wrapper;
    };

    PlayerInput();
    ~PlayerInput();
    PlayerInput(const PlayerInput&) = delete;
    PlayerInput& operator=(const PlayerInput&) = delete;

    // Null after Dispose.
    engine::InputActionAsset* asset() const { return asset_.get(); }
    void Dispose();

    void Enable();
    void Disable();

    std::optional<engine::InputBinding> bindingMask() const;
    void setBindingMask(std::optional<engine::InputBinding> mask);
    std::optional<std::vector<std::string>> devices() const;
    void setDevices(std::optional<std::vector<std::string>> devices);
    std::vector<engine::InputControlScheme> controlSchemes() const;
    std::vector<engine::InputBinding> bindings() const;
    bool Contains(const engine::InputAction* action) const;
    // What iterating the wrapper yields: every action of the asset.
    std::vector<engine::InputAction*> GetEnumerator() const;
    engine::InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const;
    int FindBinding(const engine::InputBinding& bindingMask, engine::InputAction** action) const;

    GamePlayActions GamePlay() { return GamePlayActions(*this); }

    // The scheme of that name, its index looked up on first use and kept.
    const engine::InputControlScheme& KeyboardMouseScheme() const;
    const engine::InputControlScheme& GamepadScheme() const;
    const engine::InputControlScheme& TouchScheme() const;
    const engine::InputControlScheme& JoystickScheme() const;
    const engine::InputControlScheme& XRScheme() const;

private:
    const engine::InputControlScheme& scheme(int& index, std::string_view name) const;

    std::unique_ptr<engine::InputActionAsset> asset_;
    engine::InputActionMap* m_GamePlay = nullptr;
    std::vector<IGamePlayActions*> m_GamePlayActionsCallbackInterfaces;
    engine::InputAction* m_GamePlay_Jump = nullptr;
    mutable int m_KeyboardMouseSchemeIndex = -1;
    mutable int m_GamepadSchemeIndex = -1;
    mutable int m_TouchSchemeIndex = -1;
    mutable int m_JoystickSchemeIndex = -1;
    mutable int m_XRSchemeIndex = -1;

    // Stand-ins handed out when the map, the action or a scheme is missing (already
    // reported), so that callers never crash; they never fire.
    std::unique_ptr<engine::InputActionMap> missingMap_;
    engine::InputControlScheme missingScheme_;
};

} // namespace hopspire
