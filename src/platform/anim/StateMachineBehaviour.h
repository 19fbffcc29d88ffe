#pragma once
#include "platform/core/Fields.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator;

// Where the animator is within a state, as handed to behaviours.
struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0; // 1.0 per pass through the state's clip
    float length = 0;         // seconds of one pass
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

// Code attached to a state of an animator's state machine. Each animator gets its own
// instances, made from the type registered under the name the controller's JSON uses.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& info, int layerIndex) {}
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& info, int layerIndex) {}
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& info, int layerIndex) {}
};

// Fields a behaviour type exposes to the controller's JSON; same readers as components.
template <class B>
class BehaviourFields {
public:
    using Reader = std::function<bool(B&, const nlohmann::json&, FieldContext&)>;
    explicit BehaviourFields(std::vector<std::pair<std::string, Reader>>& out) : out_(out) {}
    template <class M>
    BehaviourFields& operator()(const char* name, M B::*member) {
        out_.emplace_back(name, [member](B& b, const nlohmann::json& j, FieldContext& ctx) {
            return readField(j, b.*member, ctx);
        });
        return *this;
    }

private:
    std::vector<std::pair<std::string, Reader>>& out_;
};

// The behaviour types a controller may name. Process-wide: types register once at start.
class StateMachineBehaviourRegistry {
public:
    using Configure = std::function<bool(StateMachineBehaviour&, const nlohmann::json& fields, std::string& error)>;
    struct Type {
        std::function<std::unique_ptr<StateMachineBehaviour>()> create;
        Configure configure; // sets fields from a JSON object; false + error on a bad one
    };

    static StateMachineBehaviourRegistry& instance();

    template <class B>
    void add(const std::string& name) {
        std::vector<std::pair<std::string, typename BehaviourFields<B>::Reader>> fields;
        if constexpr (requires(BehaviourFields<B>& f) { B::describe(f); }) {
            BehaviourFields<B> f(fields);
            B::describe(f);
        }
        Type t;
        t.create = [] { return std::make_unique<B>(); };
        t.configure = [fields = std::move(fields)](StateMachineBehaviour& b, const nlohmann::json& j,
                                                   std::string& error) {
            return configureFields(j, error, [&](std::string_view key, const nlohmann::json& v, FieldContext& ctx) {
                for (auto& [n, read] : fields)
                    if (n == key) return read(static_cast<B&>(b), v, ctx) ? 1 : 0;
                return -1;
            });
        };
        types_[name] = std::move(t);
    }
    const Type* find(std::string_view name) const;

private:
    // Walks a fields object; `apply` returns 1 when set, 0 on a bad value, -1 for an unknown key.
    static bool configureFields(const nlohmann::json& j, std::string& error,
                                const std::function<int(std::string_view, const nlohmann::json&, FieldContext&)>& apply);
    struct Less {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    };
    std::map<std::string, Type, Less> types_;
};

} // namespace engine
