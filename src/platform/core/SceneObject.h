#pragma once
#include "platform/core/Component.h"
#include "platform/core/ComponentCast.h"
#include "platform/core/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

// A node of the scene: name, tag, layer, active flag, a transform and owned components.
// Children are owned by their parent; root objects by the engine.
class SceneObject : public Object {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject() override;

    Engine& engine() const { return engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // The layer index; reads as an int. Setting it tells the watches of the object's
    // transform (the physics system keeps its colliders by layer).
    class Layer {
    public:
        explicit Layer(SceneObject& owner) : owner_(owner) {}
        Layer(const Layer&) = delete;
        Layer& operator=(const Layer& other) { return *this = other.value_; }
        Layer& operator=(int value);
        operator int() const { return value_; }

    private:
        SceneObject& owner_;
        int value_ = 0;
    };

    std::string name;
    std::string tag = "Untagged";
    Layer layer{*this};

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool compareTag(std::string_view t) const { return tag == t; }
    bool destroyRequested() const { return destroyRequested_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // Adds an already constructed component (the template loader builds them by type name).
    Component& attach(std::unique_ptr<Component> component);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get()); t && !c->destroyRequested_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get()); t && !c->destroyRequested_) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked for.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    // A direct child by name, or a descendant by a "a/b/c" path.
    SceneObject* find(std::string_view path) const;
    // Names from the root object down, joined by "/".
    std::string path() const;

private:
    friend class Engine;
    friend class Transform;

    Engine& engine_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
};

} // namespace engine
