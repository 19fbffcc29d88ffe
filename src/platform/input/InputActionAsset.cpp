/*
 * Builds an asset of action maps, actions, bindings and control schemes from JSON text, and
 * answers lookups in it. FromJson parses the text, then Reader descends from asset to map to
 * action and binding, passing along the JSON path so that an error can say where it arose. The
 * first failure ends the reading, and the partly filled asset is dropped whole. Maps own their
 * actions and point back to the asset, which Contains and the actions' own binding checks rely on.
 */
#include "platform/input/InputActionAsset.h"

#include "platform/core/Log.h"
#include "platform/input/BindingText.h"

#include "platform/core/JsonReader.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {
using nlohmann::json;


// Reads the JSON text into an asset, stopping at the first problem with its JSON path.
class Reader : public JsonReader {
public:
    // Adds one action to the map. The type must be spelled exactly: "Button" is taken, "button" is
    // refused.
    bool action(const json& j, const std::string& at, InputActionMap& map) {
        if (!object(j, at)) return false;
        std::string name, id, type = "Value";
        if (!text(j, "name", at, name, true) || !text(j, "id", at, id, false) || !text(j, "type", at, type, false))
            return false;
        if (name.empty()) return fail(at + "/name", "empty");
        InputActionType t;
        if (type == "Button") t = InputActionType::Button;
        else if (type == "Value") t = InputActionType::Value;
        else if (type == "PassThrough") t = InputActionType::PassThrough;
        else return fail(at + "/type", "unknown action type \"" + type + "\" (Button, Value or PassThrough)");
        // Checked before adding, so a duplicate never enters the map.
        if (map.FindAction(name)) return fail(at + "/name", "a second action \"" + name + "\" in map \"" + map.name() + "\"");
        // The remaining fields are read straight into the stored action. If one of them fails, the
        // action stays in the map, which is harmless only because the caller gives up the whole
        // asset.
        InputAction& a = map.addAction(name, t, id);
        return text(j, "expectedControlType", at, a.expectedControlType, false) &&
               text(j, "interactions", at, a.interactions, false) &&
               text(j, "processors", at, a.processors, false) &&
               flag(j, "initialStateCheck", at, a.initialStateCheck);
    }

    // Attaches one binding to the action it names, so the map's actions must have been read
    // already.
    bool binding(const json& j, const std::string& at, InputActionMap& map) {
        if (!object(j, at)) return false;
        InputBinding b;
        if (!text(j, "name", at, b.name, false) || !text(j, "id", at, b.id, false) ||
            !text(j, "path", at, b.path, false) || !text(j, "interactions", at, b.interactions, false) ||
            !text(j, "processors", at, b.processors, false) || !text(j, "groups", at, b.groups, false) ||
            !text(j, "action", at, b.action, true) || !flag(j, "isComposite", at, b.isComposite) ||
            !flag(j, "isPartOfComposite", at, b.isPartOfComposite))
            return false;
        InputAction* a = map.FindAction(b.action);
        if (!a) return fail(at + "/action", "no action \"" + b.action + "\" in map \"" + map.name() + "\"");
        // Whatever spelling found the action, the binding is stored with the action's own name.
        b.action = a->name();
        a->addBinding(std::move(b));
        return true;
    }

    // Actions are read before bindings, whatever their order in the text, because each binding
    // looks up its action in the map.
    bool map(const json& j, const std::string& at, InputActionAsset& asset) {
        if (!object(j, at)) return false;
        std::string name, id;
        if (!text(j, "name", at, name, true) || !text(j, "id", at, id, false)) return false;
        if (name.empty()) return fail(at + "/name", "empty");
        if (asset.FindActionMap(name)) return fail(at + "/name", "a second map \"" + name + "\"");
        InputActionMap& m = asset.addMap(name, id);
        // A null from array is not a failure by itself: the section is then skipped, and ok tells
        // whether there was a problem.
        bool ok = true;
        // Indexes count from 0, so a bad type in the third action of the first map is reported at
        // "/maps/0/actions/2/type".
        if (const json* actions = array(j, "actions", at, ok))
            for (std::size_t i = 0; i < actions->size(); ++i)
                if (!action((*actions)[i], at + "/actions/" + std::to_string(i), m)) return false;
        if (!ok) return false;
        if (const json* bindings = array(j, "bindings", at, ok))
            for (std::size_t i = 0; i < bindings->size(); ++i)
                if (!binding((*bindings)[i], at + "/bindings/" + std::to_string(i), m)) return false;
        return ok;
    }

    // Reads one control scheme with its device requirements into a local value, which joins the
    // asset only once everything in it has been read.
    bool scheme(const json& j, const std::string& at, InputActionAsset& asset) {
        if (!object(j, at)) return false;
        InputControlScheme s;
        if (!text(j, "name", at, s.name, true) || !text(j, "bindingGroup", at, s.bindingGroup, false)) return false;
        if (s.name.empty()) return fail(at + "/name", "empty");
        // A scheme without a binding group uses its own name as the group.
        if (s.bindingGroup.empty()) s.bindingGroup = s.name;
        bool ok = true;
        if (const json* devices = array(j, "devices", at, ok)) {
            for (std::size_t i = 0; i < devices->size(); ++i) {
                const std::string dat = at + "/devices/" + std::to_string(i);
                const json& d = (*devices)[i];
                if (!object(d, dat)) return false;
                InputControlScheme::DeviceRequirement r;
                if (!text(d, "devicePath", dat, r.controlPath, true) || !flag(d, "isOptional", dat, r.isOptional) ||
                    !flag(d, "isOR", dat, r.isOR))
                    return false;
                s.deviceRequirements.push_back(std::move(r));
            }
        }
        if (!ok) return false;
        asset.controlSchemes().push_back(std::move(s));
        return true;
    }

    // The root path is empty, so each path below it starts with a slash. Maps come first, then
    // schemes; neither reading depends on the other.
    bool asset(const json& j, InputActionAsset& out) {
        if (!object(j, "")) return false;
        if (!text(j, "name", "", out.name, false)) return false;
        bool ok = true;
        if (const json* maps = array(j, "maps", "", ok))
            for (std::size_t i = 0; i < maps->size(); ++i)
                if (!map((*maps)[i], "/maps/" + std::to_string(i), out)) return false;
        if (!ok) return false;
        if (const json* schemes = array(j, "controlSchemes", "", ok))
            for (std::size_t i = 0; i < schemes->size(); ++i)
                if (!scheme((*schemes)[i], "/controlSchemes/" + std::to_string(i), out)) return false;
        return ok;
    }
};
} // namespace

// The maps are cleared in the body, while the asset's other members still exist.
InputActionAsset::~InputActionAsset() {
    // Actions leave the input system as they go. They are not disabled first: that would
    // send canceled to handlers whose owners may already be half torn down.
    maps_.clear();
}

// Returns null and sets the error text on failure; on success the error text is left untouched.
std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text, std::string& error) {
    // With exceptions switched off, bad text gives a discarded value instead of a throw.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        error = "input actions: not valid JSON";
        return nullptr;
    }
    auto asset = std::make_unique<InputActionAsset>();
    Reader r;
    if (!r.asset(j, *asset)) {
        error = "input actions: " + r.error;
        return nullptr;
    }
    return asset;
}

// For callers that need no error text: the reason goes to the log, and the result is still null.
std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text) {
    std::string error;
    auto asset = FromJson(text, error);
    if (!asset) Log::error(error);
    return asset;
}

// The map is held through a pointer, so the returned reference stays good when more maps are
// added.
InputActionMap& InputActionAsset::addMap(std::string mapName, std::string id) {
    maps_.push_back(std::make_unique<InputActionMap>(std::move(mapName), std::move(id)));
    // Without this link the map's actions would count as outside any asset, and the binding mask
    // and device list would not apply to them.
    maps_.back()->asset_ = this;
    return *maps_.back();
}

// Names match without regard to case, ids exactly and with the braces of the searched text
// removed: "{ab12}" looks for the id ab12. The first match in map order wins. A map without an id
// is skipped in the id test, or an empty search text would find it.
InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId, bool throwIfNotFound) const {
    std::string_view id = stripBraces(nameOrId);
    for (auto& m : maps_)
        if (equalNoCase(m->name(), nameOrId) || (!m->id().empty() && m->id() == id)) return m.get();
    // The flag asks for a log entry; null is returned either way.
    if (throwIfNotFound) Log::error("input: no action map \"" + std::string(nameOrId) + "\" in \"" + name + "\"");
    return nullptr;
}

// "Player/Jump" is split at the first slash and looks for Jump in the map Player alone. Without a
// slash the maps are tried in order and the first hit wins, so an action name used in two maps
// needs the map in front.
InputAction* InputActionAsset::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    InputAction* found = nullptr;
    if (auto slash = nameOrId.find('/'); slash != std::string_view::npos) {
        // The flag is not passed on, so a missing map gives one log entry, with the full text
        // searched for.
        if (InputActionMap* m = FindActionMap(nameOrId.substr(0, slash)))
            found = m->FindAction(nameOrId.substr(slash + 1));
    } else {
        for (auto& m : maps_)
            if ((found = m->FindAction(nameOrId))) break;
    }
    if (!found && throwIfNotFound)
        Log::error("input: no action \"" + std::string(nameOrId) + "\" in \"" + name + "\"");
    return found;
}

// The index counts within the found action's own bindings, not across the asset, so it is of use
// only together with the action handed out. No match gives -1 and a null action.
int InputActionAsset::FindBinding(const InputBinding& mask, InputAction** action) const {
    for (auto& m : maps_)
        for (auto& a : m->actions())
            for (std::size_t i = 0; i < a->bindings().size(); ++i)
                if (a->bindings()[i].matches(mask)) {
                    if (action) *action = a.get();
                    return static_cast<int>(i);
                }
    if (action) *action = nullptr;
    return -1;
}

int InputActionAsset::FindControlSchemeIndex(std::string_view schemeName) const {
    for (std::size_t i = 0; i < schemes_.size(); ++i)
        if (equalNoCase(schemes_[i].name, schemeName)) return static_cast<int>(i);
    return -1;
}

// Returns a copy; changing it does not change the asset's scheme.
std::optional<InputControlScheme> InputActionAsset::FindControlScheme(std::string_view schemeName) const {
    int i = FindControlSchemeIndex(schemeName);
    if (i < 0) return std::nullopt;
    return schemes_[static_cast<std::size_t>(i)];
}

// Follows the links from action to map to asset instead of searching. A null action, or one
// without a map, belongs to no asset.
bool InputActionAsset::Contains(const InputAction* action) const {
    return action && action->actionMap() && action->actionMap()->asset() == this;
}

// Gathers copies, map by map, so edits to the result do not reach the actions.
std::vector<InputBinding> InputActionAsset::bindings() const {
    std::vector<InputBinding> out;
    for (auto& m : maps_) {
        auto b = m->bindings();
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// The pointers are borrowed: the maps keep the actions, and the pointers die with them.
std::vector<InputAction*> InputActionAsset::actions() const {
    std::vector<InputAction*> out;
    for (auto& m : maps_)
        for (auto& a : m->actions()) out.push_back(a.get());
    return out;
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}

// One enabled map is enough, so true does not mean that Enable reached them all; an asset without
// maps gives false.
bool InputActionAsset::enabled() const {
    return std::any_of(maps_.begin(), maps_.end(), [](auto& m) { return m->enabled(); });
}

} // namespace engine
