/*
 * Implements a scene node's ownership of components and children, its active flag, its layer and
 * its lookup by path. Changes are passed on as they happen: layer changes to the transform's
 * watches, activation and new components to the engine. Adding a component also raises the
 * engine's hierarchy version.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Engine.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string n) : name(std::move(n)), engine_(engine), transform_(*this) {}

SceneObject::Layer& SceneObject::Layer::operator=(int value) {
    // Setting the same layer again tells no one.
    if (value == value_) return *this;
    value_ = value;
    owner_.transform_.tellLayerChanged();
    return *this;
}

SceneObject::~SceneObject() {
    // Weak references must read as null before the teardown starts; the base class would clear
    // them only after it.
    markGone();
    // Children first, then our own components, in reverse order of creation.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // While the engine is building, only the flag is recorded.
    if (engine_.isBuilding()) return;
    // A root counts as having an active parent.
    engine_.syncActive(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

Component& SceneObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    ++engine_.hierarchyVersion_;
    // Comes last, so the engine sees a component that already has its object and its place in the
    // list.
    engine_.registerComponent(c);
    return c;
}

// An empty path gives this object itself. Each step takes the first child of that name not marked
// for destruction and never goes back to try a namesake.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& ch : at->children_)
            if (ch->name == part && !ch->destroyRequested_) {
                next = ch.get();
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

std::string SceneObject::path() const {
    std::string p = name;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
    return p;
}

} // namespace engine
