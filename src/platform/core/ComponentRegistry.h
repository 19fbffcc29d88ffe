#pragma once
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A component type known to templates: its name, how to make one, its settable fields.
struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;

    const FieldInfo* field(std::string_view fieldName) const {
        for (const auto& f : fields)
            if (f.name == fieldName) return &f;
        return nullptr;
    }
};

// Every component type a template may name. Each type registers once, with a name and its
// static describe(Fields<T>&) (types without settable fields may leave it out).
class ComponentRegistry {
public:
    template <class T>
    void add(const std::string& name) {
        ComponentType type;
        type.name = name;
        type.create = [] { return std::make_unique<T>(); };
        if constexpr (requires(Fields<T>& f) { T::describe(f); }) {
            Fields<T> f(type.fields);
            T::describe(f);
        }
        types_[name] = std::move(type);
    }
    const ComponentType* find(std::string_view name) const {
        auto it = types_.find(std::string(name));
        return it == types_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, ComponentType> types_;
};

} // namespace engine
