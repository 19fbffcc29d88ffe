/*
 * Looks up behaviour types by registered name and sets a behaviour's fields from a JSON object.
 * The configure function that the registry's add builds for a type calls configureFields, which
 * hands each key to a callback over that type's readers and stops at the first failure.
 */
#include "platform/anim/StateMachineBehaviour.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
class BehaviourFieldContext : public FieldContext {
public:
    std::string error;
    void fail(const std::string& message) override {
        // The first message is kept, so a later failure in the same field cannot hide the cause.
        if (error.empty()) error = message;
    }
    void deferReference(const std::string& path, std::function<bool(SceneObject*)>) override {
        fail("state behaviours cannot refer to objects (\"" + path + "\")");
    }
};
} // namespace

StateMachineBehaviourRegistry& StateMachineBehaviourRegistry::instance() {
    static StateMachineBehaviourRegistry registry;
    return registry;
}

const StateMachineBehaviourRegistry::Type* StateMachineBehaviourRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

bool StateMachineBehaviourRegistry::configureFields(
    const nlohmann::json& j, std::string& error,
    const std::function<int(std::string_view, const nlohmann::json&, FieldContext&)>& apply) {
    if (j.is_null()) return true;
    if (!j.is_object()) {
        error = std::string("expected an object of fields, got ") + j.type_name();
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A new context for each field keeps one field's error from being charged to the next.
        BehaviourFieldContext ctx;
        int r = apply(it.key(), it.value(), ctx);
        if (r < 0) {
            error = "/" + it.key() + ": unknown field";
            return false;
        }
        // deferReference returns nothing to the reader, which may still report success, so the
        // context's error is checked too.
        if (r == 0 || !ctx.error.empty()) {
            error = "/" + it.key() + ": " + (ctx.error.empty() ? "bad value" : ctx.error);
            return false;
        }
    }
    return true;
}

} // namespace engine
