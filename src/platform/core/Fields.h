#pragma once
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Vec.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
class SceneObject;

// What a field reader needs from the template being loaded: where it is (for error lines)
// and a way to resolve object paths once the whole tree exists.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // Records an error at the current JSON path; the load fails.
    virtual void fail(const std::string& message) = 0;
    // Resolves `path` (relative to the template's root object) after the tree is built and
    // calls `assign` with the object; `assign` returns false when the object does not fit
    // (for instance lacks the component the field wants), which is a bad reference.
    virtual void deferReference(const std::string& path, std::function<bool(SceneObject*)> assign) = 0;
};

// Readers for the field types components may expose to templates. Each reports through the
// context and returns false on a value of the wrong type.
bool readField(const nlohmann::json& j, bool& out, FieldContext& ctx);
bool readField(const nlohmann::json& j, int& out, FieldContext& ctx);
bool readField(const nlohmann::json& j, float& out, FieldContext& ctx);
bool readField(const nlohmann::json& j, double& out, FieldContext& ctx);
bool readField(const nlohmann::json& j, std::string& out, FieldContext& ctx);
bool readField(const nlohmann::json& j, Vec2& out, FieldContext& ctx);
bool readField(const nlohmann::json& j, Vec3& out, FieldContext& ctx);
bool readField(const nlohmann::json& j, Color& out, FieldContext& ctx);
bool readField(const nlohmann::json& j, std::vector<float>& out, FieldContext& ctx);
bool readField(const nlohmann::json& j, std::vector<std::string>& out, FieldContext& ctx);
bool readField(const nlohmann::json& j, std::vector<Vec2>& out, FieldContext& ctx);
bool readField(const nlohmann::json& j, std::vector<Vec3>& out, FieldContext& ctx);
// A reference field holds a path string (or null); it is resolved after the tree exists.
bool readReference(const nlohmann::json& j, FieldContext& ctx, std::function<bool(SceneObject*)> assign);
// Enumerations are written as their whole-number value.
bool readEnumValue(const nlohmann::json& j, int& out, FieldContext& ctx);

// A list of references: a JSON array of paths.
bool readReferenceList(const nlohmann::json& j, FieldContext& ctx, std::function<void(std::size_t)> resize,
                       std::function<bool(std::size_t, SceneObject*)> assign);

// Points `out` at `o` (or the component T on it); false when `o` lacks that component.
template <class T>
bool assignReference(Ref<T>& out, SceneObject* o) {
    if constexpr (std::is_same_v<T, SceneObject>) {
        out = o;
        return true;
    } else {
        out = o ? o->getComponent<T>() : nullptr;
        return o == nullptr || out.get() != nullptr;
    }
}

template <class T>
bool readField(const nlohmann::json& j, Ref<T>& out, FieldContext& ctx) {
    return readReference(j, ctx, [&out](SceneObject* o) { return assignReference(out, o); });
}

template <class T>
bool readField(const nlohmann::json& j, std::vector<Ref<T>>& out, FieldContext& ctx) {
    return readReferenceList(
        j, ctx, [&out](std::size_t n) { out.assign(n, Ref<T>{}); },
        [&out](std::size_t i, SceneObject* o) { return assignReference(out[i], o); });
}

// One settable field of a component type.
struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const nlohmann::json&, FieldContext&)> read;
};

// Handed to a component type's static describe(); each call exposes one member to templates.
template <class C>
class Fields {
public:
    explicit Fields(std::vector<FieldInfo>& out) : out_(out) {}

    template <class M>
    Fields& operator()(const char* name, M C::*member) {
        out_.push_back({name, [member](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                            M& field = static_cast<C&>(c).*member;
                            if constexpr (std::is_enum_v<M>) {
                                int v = static_cast<int>(field);
                                if (!readEnumValue(j, v, ctx)) return false;
                                field = static_cast<M>(v);
                                return true;
                            } else {
                                return readField(j, field, ctx);
                            }
                        }});
        return *this;
    }

private:
    std::vector<FieldInfo>& out_;
};

} // namespace engine
