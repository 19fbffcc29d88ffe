/*
 * Builds live scene objects from a template's JSON, between the engine's beginBuild and endBuild.
 * The walk goes depth first: an object is created, its keys are set, its components attached and
 * filled, then its children built. A node with a "template" key builds that other file first and
 * lays its own changes on top. References wait until the whole tree stands, since a path may name
 * an object that comes later. An error unwinds the walk by exception, and instantiate then
 * discards the partial tree and returns null.
 */
#include "platform/assets/TemplateInstantiator.h"

#include "platform/assets/AssetLoader.h"
#include "platform/assets/JsonText.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Quoted.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <typeindex>

namespace engine {

namespace {

using OJson = nlohmann::ordered_json;
using Json = nlohmann::json;

// Instances inside instances deeper than this are taken for a runaway chain.
constexpr std::size_t MaxInstanceDepth = 32;

// Carries nothing: it only unwinds the walk to instantiate, which takes the message from the
// builder.
struct BuildFailed {};

// One template file being built: its name for error lines and the object its paths start at.
struct Scope {
    std::string label;
    // Null until the file's first object exists. Reference paths written in the file are looked up
    // from here.
    SceneObject* root = nullptr;
    // Where this file was instanced from, appended to its error lines.
    std::string via;
};

// A reference put off to the end of the build. Scope and pointer are saved with it because the
// builder's current place has moved on by the time it is resolved.
struct Deferred {
    Scope* scope;
    std::string pointer;
    std::string path;
    std::function<bool(SceneObject*)> assign;
};

std::string shown(const std::string& pointer) { return pointer.empty() ? "/" : pointer; }

class Builder final : public FieldContext {
public:
    // The loader may be null: a template without instances builds all the same, and buildInstance
    // raises an error when it needs one.
    explicit Builder(Engine& engine) : engine_(engine), loader_(engine.system<AssetLoader>()) {}

    // Good for one call per Builder, since a failed build leaves files_ and names_ unpopped. The
    // outermost template is known only by its label, so that goes into both lists.
    SceneObject* build(const TemplateAsset& t, SceneObject* parent) {
        Scope& scope = scopes_.emplace_back(Scope{t.label(), nullptr, {}});
        files_.push_back(t.label());
        names_.push_back(t.label());
        SceneObject* root = buildNode(t.root(), "", parent, scope);
        files_.pop_back();
        names_.pop_back();
        resolveReferences();
        return root;
    }

    const std::optional<std::string>& error() const { return error_; }
    SceneObject* firstObject() const { return first_; }

    // The first error wins and later ones are dropped. The place comes from scope_ and pointer_,
    // so at() must have run before.
    void fail(const std::string& message) override {
        if (!error_) error_ = scope_->label + ": " + shown(pointer_) + ": " + message + scope_->via;
    }
    // Takes the current scope and pointer, so at() must already name the field being read.
    void deferReference(const std::string& path, std::function<bool(SceneObject*)> assign) override {
        deferred_.push_back({scope_, pointer_, path, std::move(assign)});
    }

    // Records the error (unless one came first) and unwinds the build.
    [[noreturn]] void raise(Scope& scope, const std::string& pointer, const std::string& message) {
        at(scope, pointer);
        fail(message);
        throw BuildFailed{};
    }
    // For exceptions that are not BuildFailed. The message names the last place set by at(), or no
    // place when the build had not reached one. Afterwards error_ is set in either case.
    void internalError(const std::string& what) {
        if (!error_ && scope_) fail("cannot be built: " + what);
        if (!error_) error_ = "template cannot be built: " + what;
    }

private:
    void at(Scope& scope, const std::string& pointer) {
        scope_ = &scope;
        pointer_ = pointer;
    }

    // Callers run this before they use the node, so a misspelled key is an error and not silently
    // ignored: "nmae" in the first child is reported at "/children/0/nmae".
    void allowKeys(const OJson& node, const std::string& ptr, Scope& scope, std::initializer_list<const char*> keys,
                   const char* what) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string& key = it.key();
            bool known = std::any_of(keys.begin(), keys.end(), [&key](const char* k) { return key == k; });
            if (!known) raise(scope, ptr + "/" + escapePointer(key), "unknown key " + inQuotes(key) + " in " + what);
        }
    }

    const OJson* member(const OJson& node, const char* key) const {
        auto it = node.find(key);
        return it == node.end() ? nullptr : &*it;
    }

    // The result refers into the template's tree and is not a copy, so it must not outlive the
    // asset.
    const std::string& needString(const OJson& v, const std::string& ptr, Scope& scope) {
        if (!v.is_string()) raise(scope, ptr, std::string("expected string, got ") + v.type_name());
        return v.get_ref<const std::string&>();
    }

    SceneObject* buildNode(const OJson& node, const std::string& ptr, SceneObject* parent, Scope& scope) {
        if (!node.is_object()) raise(scope, ptr, std::string("expected an object, got ") + node.type_name());
        if (node.contains("template")) return buildInstance(node, ptr, parent, scope);

        allowKeys(node, ptr, scope, {"name", "tag", "layer", "active", "transform", "components", "children"},
                  "an object");
        std::string name = "Object";
        if (auto* n = member(node, "name")) name = needString(*n, ptr + "/name", scope);
        SceneObject& o = engine_.createObject(name, parent);
        // Parents are created before their children, so this is the top of everything built,
        // whichever file it came from. The cleanup after a failure starts from it.
        if (!first_) first_ = &o;
        // Set before the children are built, so the file's top object takes the place.
        if (!scope.root) scope.root = &o;
        applyObjectKeys(o, node, ptr, scope);
        if (auto* list = member(node, "components")) {
            forArray(*list, ptr + "/components", scope, [&](const OJson& entry, const std::string& at) {
                // No merging here: two entries of the same type give the object two components.
                applyComponent(o, entry, at, scope, false);
            });
        }
        buildChildren(o, node, ptr, scope);
        return &o;
    }

    // Builds the named template as a finished tree, then applies this node's keys, components,
    // overrides and extra children to it, in that order.
    SceneObject* buildInstance(const OJson& node, const std::string& ptr, SceneObject* parent, Scope& scope) {
        allowKeys(node, ptr, scope,
                  {"template", "name", "tag", "layer", "active", "transform", "components", "overrides", "children"},
                  "an instance");
        const std::string tptr = ptr + "/template";
        const std::string& address = needString(node["template"], tptr, scope);
        if (!loader_) raise(scope, tptr, "no asset loader to look up the template " + inQuotes(address));
        const CatalogEntry* entry = loader_->catalog().find(address);
        if (!entry) raise(scope, tptr, "unknown template address " + inQuotes(address));
        if (entry->kind != "template")
            raise(scope, tptr, inQuotes(address) + " is a " + entry->kind + " asset, not a template");
        // Cycles are found by file and not by address, so two addresses of one file cannot hide
        // one.
        const std::string label = entry->file.lexically_relative(loader_->catalog().root()).generic_string();
        if (std::find(files_.begin(), files_.end(), label) != files_.end()) {
            std::string chain;
            // When a file instances "b" and "b" instances the first file as "a", the chain reads
            // "<label> -> b -> a", the outermost file shown by its label.
            for (auto& n : names_) chain += n + " -> ";
            raise(scope, tptr, "template cycle: " + chain + address);
        }
        // files_ also counts the outermost file, so 32 instances may be open inside each other and
        // the 33rd is refused.
        if (files_.size() > MaxInstanceDepth) raise(scope, tptr, "templates nested too deeply");

        // A template instanced many times in one build is loaded once. The lookup leaves a null
        // entry for a new address, which is filled below.
        auto asset = loaded_[address];
        if (!asset) {
            std::string why;
            auto loaded = loader_->loadNow(address, why);
            asset = std::dynamic_pointer_cast<TemplateAsset>(loaded);
            // Two failures end here: the asset loaded but is of another class, or nothing loaded
            // and `why` holds the reason.
            if (!asset) raise(scope, tptr, loaded ? inQuotes(address) + " did not decode to a template" : why);
            loaded_[address] = asset;
        }

        // The outer scope's own `via` goes last, so an error deep inside lists the instances from
        // the innermost outwards.
        Scope& inner = scopes_.emplace_back(
            Scope{asset->label(), nullptr, " (in the instance at " + scope.label + ": " + shown(ptr) + ")" + scope.via});
        files_.push_back(asset->label());
        names_.push_back(address);
        // The inner file is built under its own scope, so its error lines name that file and its
        // references start at its own root.
        SceneObject* inst = buildNode(asset->root(), "", parent, inner);
        files_.pop_back();
        names_.pop_back();
        // When the outer file's top node is itself an instance, the instance's root is also the
        // root of the outer file.
        if (!scope.root) scope.root = inst;

        // What the outer file says about the instance; its references start at the outer root.
        if (auto* n = member(node, "name")) inst->name = needString(*n, ptr + "/name", scope);
        applyObjectKeys(*inst, node, ptr, scope);
        if (auto* list = member(node, "components")) {
            forArray(*list, ptr + "/components", scope, [&](const OJson& entry, const std::string& at) {
                applyComponent(*inst, entry, at, scope, true);
            });
        }
        // Applied before this node's own children exist, so an override path can only reach
        // objects of the instanced template.
        if (auto* overrides = member(node, "overrides")) applyOverrides(*inst, *overrides, ptr + "/overrides", scope, address);
        buildChildren(*inst, node, ptr, scope);
        return inst;
    }

    // Changes objects inside an instance, each found by its path from the instance's root. Entries
    // are applied in the order they were written.
    void applyOverrides(SceneObject& inst, const OJson& overrides, const std::string& ptr, Scope& scope,
                        const std::string& address) {
        if (!overrides.is_object()) raise(scope, ptr, std::string("expected an object, got ") + overrides.type_name());
        for (auto& [path, change] : overrides.items()) {
            const std::string at = ptr + "/" + escapePointer(path);
            // Leading "./" parts are dropped: "././Arm" looks for "Arm", while "", "." and "./"
            // mean the instance itself. Error lines keep the path as written.
            std::string p = path;
            while (p.starts_with("./")) p.erase(0, 2);
            SceneObject* target = (p.empty() || p == ".") ? &inst : inst.find(p);
            if (!target) raise(scope, at, "no object " + inQuotes(path) + " in the instance of " + inQuotes(address));
            if (!change.is_object()) raise(scope, at, std::string("expected an object, got ") + change.type_name());
            // An override may change an object but not add children or instances below it.
            allowKeys(change, at, scope, {"name", "tag", "layer", "active", "transform", "components"}, "an override");
            if (auto* n = member(change, "name")) target->name = needString(*n, at + "/name", scope);
            applyObjectKeys(*target, change, at, scope);
            if (auto* list = member(change, "components")) {
                forArray(*list, at + "/components", scope, [&](const OJson& entry, const std::string& cat) {
                    applyComponent(*target, entry, cat, scope, true);
                });
            }
        }
    }

    template <class F>
    void forArray(const OJson& list, const std::string& ptr, Scope& scope, F&& each) {
        if (!list.is_array()) raise(scope, ptr, std::string("expected an array, got ") + list.type_name());
        // The index becomes the last pointer segment, so the second child of the root is
        // "/children/1".
        for (std::size_t i = 0; i < list.size(); ++i) each(list[i], ptr + "/" + std::to_string(i));
    }

    void buildChildren(SceneObject& o, const OJson& node, const std::string& ptr, Scope& scope) {
        if (auto* children = member(node, "children")) {
            forArray(*children, ptr + "/children", scope,
                     [&](const OJson& child, const std::string& at) { buildNode(child, at, &o, scope); });
        }
    }

    // tag, layer, active and transform; a transform replaces the whole local pose.
    void applyObjectKeys(SceneObject& o, const OJson& node, const std::string& ptr, Scope& scope) {
        // A key that is absent leaves the object as it is, which lets an instance or override
        // change only what it mentions.
        if (auto* tag = member(node, "tag")) o.tag = needString(*tag, ptr + "/tag", scope);
        if (auto* layer = member(node, "layer")) {
            const std::string& name = needString(*layer, ptr + "/layer", scope);
            int index = engine_.layers().nameToLayer(name);
            if (index < 0) raise(scope, ptr + "/layer", "unknown layer " + inQuotes(name));
            o.layer = index;
        }
        if (auto* active = member(node, "active")) {
            if (!active->is_boolean())
                raise(scope, ptr + "/active", std::string("expected boolean, got ") + active->type_name());
            o.setActive(active->get<bool>());
        }
        if (auto* t = member(node, "transform")) applyTransform(o, *t, ptr + "/transform", scope);
    }

    void applyTransform(SceneObject& o, const OJson& t, const std::string& ptr, Scope& scope) {
        if (!t.is_object()) raise(scope, ptr, std::string("expected an object, got ") + t.type_name());
        allowKeys(t, ptr, scope, {"position", "rotation", "scale"}, "a transform");
        // Parts left out get these defaults, not the object's present values: {"position":[1,2]}
        // on an instance also resets its rotation to 0 and its scale to 1.
        Vec3 position{}, scale{1, 1, 1};
        float rotation = 0;
        if (auto* p = member(t, "position")) readValue(*p, position, ptr + "/position", scope);
        if (auto* r = member(t, "rotation")) readValue(*r, rotation, ptr + "/rotation", scope);
        if (auto* s = member(t, "scale")) {
            readValue(*s, scale, ptr + "/scale", scope);
            // A scale of two numbers says nothing about z, and a z of 0 would flatten the object:
            // [2,3] becomes (2,3,1).
            if (s->size() == 2) scale.z = 1;
        }
        // The pose is set only after all three parts have been read.
        o.transform().setLocalPosition(position);
        o.transform().setLocalRotation(rotation);
        o.transform().setLocalScale(scale);
    }

    template <class T>
    void readValue(const OJson& v, T& out, const std::string& ptr, Scope& scope) {
        // Must come before the read, because readField reports its errors through this builder's
        // fail().
        at(scope, ptr);
        // The reader takes plain nlohmann::json, hence the conversion. error_ is tested as well,
        // so a reader that calls fail() but returns true still stops the build.
        if (!readField(Json(v), out, *this) || error_) throw BuildFailed{};
    }

    // The C++ class behind a registered type is learned by creating one component and throwing it
    // away. The result is cached by type name, so this happens once per type in a build.
    std::type_index typeOf(const ComponentType& type) {
        auto it = typeIds_.find(type.name);
        if (it == typeIds_.end()) {
            auto probe = type.create();
            // typeid of a reference to a polymorphic object gives its dynamic class, not
            // Component.
            const Component& made = *probe;
            // emplace is needed because std::type_index has no default constructor for operator[]
            // to use.
            it = typeIds_.emplace(type.name, std::type_index(typeid(made))).first;
        }
        return it->second;
    }

    // One "components" entry. When merging, the object's first component of that exact type
    // takes the fields; a type the object lacks is added.
    void applyComponent(SceneObject& o, const OJson& entry, const std::string& ptr, Scope& scope, bool merge) {
        if (!entry.is_object()) raise(scope, ptr, std::string("expected an object, got ") + entry.type_name());
        auto* typeName = member(entry, "type");
        if (!typeName) raise(scope, ptr, "missing \"type\"");
        const std::string& name = needString(*typeName, ptr + "/type", scope);
        const ComponentType* type = engine_.registry().find(name);
        if (!type) raise(scope, ptr + "/type", "unknown component type " + inQuotes(name));

        Component* component = nullptr;
        if (merge) {
            const std::type_index wanted = typeOf(*type);
            for (auto& c : o.components())
                if (const Component& have = *c; std::type_index(typeid(have)) == wanted) {
                    component = c.get();
                    break;
                }
        }
        // Null when not merging, and also when the object lacks the type.
        if (!component) {
            auto made = type->create();
            if (!made) raise(scope, ptr + "/type", "component type " + inQuotes(name) + " made nothing");
            component = &o.attach(std::move(made));
        }
        for (auto& [key, value] : entry.items()) {
            // Already used above to choose the component.
            if (key == "type") continue;
            const std::string at = ptr + "/" + escapePointer(key);
            // A piece may start with a component switched off until play turns it on.
            if (key == "enabled") {
                if (!value.is_boolean()) raise(scope, at, std::string("expected boolean, got ") + value.type_name());
                component->setEnabled(value.get<bool>());
                continue;
            }
            const FieldInfo* field = type->field(key);
            if (!field) raise(scope, at, "unknown field " + inQuotes(key) + " of component type " + inQuotes(name));
            // Sets the place for both fail() and deferReference() during the read. `this->` is
            // needed because the local string `at` hides the method.
            this->at(scope, at);
            if (!field->read(*component, Json(value), *this) || error_) {
                // Has an effect only when the reader gave no message of its own, since the first
                // error stays.
                fail("cannot be set");
                throw BuildFailed{};
            }
        }
    }

    // Runs once, after all files are built and the outer files have made their changes. `assign`
    // must not defer another reference, as the loop is walking deferred_.
    void resolveReferences() {
        for (auto& d : deferred_) {
            // An empty path means the root of the file the reference was written in; other paths
            // start from that root, so a template's references work wherever it is instanced.
            SceneObject* target = d.path.empty() ? d.scope->root : d.scope->root->find(d.path);
            if (!target) raise(*d.scope, d.pointer, "bad reference: no object at " + inQuotes(d.path));
            if (!d.assign(target))
                raise(*d.scope, d.pointer,
                      "bad reference: the object at " + inQuotes(d.path) + " lacks the component this field wants");
        }
    }

    Engine& engine_;
    AssetLoader* loader_;
    std::deque<Scope> scopes_; // stable addresses: deferred references point into it
    std::vector<std::string> files_; // files being built, outermost first
    std::vector<std::string> names_; // the same by address, for the cycle message
    // Besides saving loads, this keeps the instanced templates alive until the builder is gone.
    std::map<std::string, std::shared_ptr<TemplateAsset>> loaded_;
    std::map<std::string, std::type_index> typeIds_;
    std::vector<Deferred> deferred_;
    // With pointer_, the place being worked on, as last set by at(). Null until the first such
    // call.
    Scope* scope_ = nullptr;
    std::string pointer_;
    std::optional<std::string> error_;
    SceneObject* first_ = nullptr;
};

} // namespace

// Each beginBuild is matched by one endBuild, on success and on failure. `error` may be null; the
// message is logged either way.
SceneObject* instantiate(Engine& engine, const TemplateAsset& t, SceneObject* parent, std::string* error) {
    Builder builder(engine);
    engine.beginBuild();
    SceneObject* root = nullptr;
    try {
        root = builder.build(t, parent);
    } catch (const BuildFailed&) {
    } catch (const std::exception& e) {
        // Leaves an error in the builder, so the failure path below is taken.
        builder.internalError(e.what());
    }
    if (!builder.error()) {
        engine.endBuild(*root);
        return root;
    }
    // Keep the partial tree inactive so ending the build runs no hook on it, then let it go.
    SceneObject* partial = builder.firstObject();
    // Nothing was created before the failure, but endBuild needs an object, so an empty one stands
    // in and is destroyed with the rest of the cleanup.
    if (!partial) partial = &engine.createObject("(failed template)", parent);
    partial->setActive(false);
    // The build must be ended before the partial tree is destroyed, so that the engine is out of
    // its build state on this path too.
    engine.endBuild(*partial);
    engine.destroy(*partial);
    Log::error(*builder.error());
    if (error) *error = *builder.error();
    return nullptr;
}

} // namespace engine
