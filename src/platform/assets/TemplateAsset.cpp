/*
 * Holds a JSON tree whose root is known to be an object and can search it for component types a
 * registry lacks. A file is read to text, the text is parsed, and the tree is wrapped; a tree made
 * in code enters at the last step. A failure on the way gives a null pointer and an error line.
 * The search stays inside this tree and does not open the templates its instances name.
 */
#include "platform/assets/TemplateAsset.h"

#include "platform/assets/JsonText.h"
#include "platform/core/BoundedFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Quoted.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace engine {

// Kept out of the header so that its users need only the forward declaration of the JSON type.
struct TemplateAsset::Data {
    nlohmann::ordered_json root;
};

TemplateAsset::TemplateAsset(std::string label, std::unique_ptr<Data> data)
    : label_(std::move(label)), data_(std::move(data)) {}

// Defined here because destroying the unique_ptr needs the complete Data.
TemplateAsset::~TemplateAsset() = default;

const nlohmann::ordered_json& TemplateAsset::root() const { return data_->root; }

namespace {
using TemplateJson = nlohmann::ordered_json;

// A node that is not an object gives null just like a missing key, so the search can call this on
// malformed nodes.
const TemplateJson* templateMember(const TemplateJson& node, const char* key) {
    if (!node.is_object()) return nullptr;
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// The path of the first unknown type under `node`, empty when there is none.
std::string firstUnknownType(const TemplateJson& node, const std::string& ptr, const ComponentRegistry& registry,
                             std::string& type) {
    if (const TemplateJson* list = templateMember(node, "components"); list && list->is_array()) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const TemplateJson* t = templateMember((*list)[i], "type");
            // Skips known types, and also entries whose "type" is missing or not a string.
            if (!t || !t->is_string() || registry.find(t->get_ref<const std::string&>())) continue;
            type = t->get<std::string>();
            return ptr + "/components/" + std::to_string(i) + "/type";
        }
    }
    if (const TemplateJson* overrides = templateMember(node, "overrides"); overrides && overrides->is_object()) {
        for (auto& [path, change] : overrides->items()) {
            // An override has its own "components" list, so it is searched like a node. Its key is
            // one pointer segment: "Body/Arm" gives "/overrides/Body~1Arm/components/0/type".
            if (auto at = firstUnknownType(change, ptr + "/overrides/" + escapePointer(path), registry, type);
                !at.empty())
                return at;
        }
    }
    if (const TemplateJson* children = templateMember(node, "children"); children && children->is_array()) {
        for (std::size_t i = 0; i < children->size(); ++i)
            if (auto at = firstUnknownType((*children)[i], ptr + "/children/" + std::to_string(i), registry, type);
                !at.empty())
                return at;
    }
    return {};
}
} // namespace

bool TemplateAsset::namesKnownComponents(const ComponentRegistry& registry, std::string& error) const {
    std::string type;
    const std::string at = firstUnknownType(data_->root, "", registry, type);
    // A hit ends in "/type", so an empty path can only mean that nothing was found.
    if (at.empty()) return true;
    error = label_ + ": " + at + ": unknown component type " + inQuotes(type);
    return false;
}

std::shared_ptr<TemplateAsset> TemplateAsset::parse(std::string label, std::string_view json, std::string& error) {
    auto data = std::make_unique<Data>();
    std::string why;
    // Parsing straight into the new Data is fine, as it is dropped when the parse fails.
    if (!parseJsonText(json, data->root, why)) {
        error = label + ": " + why;
        return nullptr;
    }
    if (!data->root.is_object()) {
        error = label + ": /: expected an object, got " + data->root.type_name();
        return nullptr;
    }
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<TemplateAsset>(new TemplateAsset(std::move(label), std::move(data)));
}

std::shared_ptr<TemplateAsset> TemplateAsset::fromTree(std::string label, nlohmann::ordered_json root,
                                                       std::string& error) {
    // The same root check as in parse, so both ways in keep the rule that root() is an object.
    if (!root.is_object()) {
        error = label + ": /: expected an object, got " + root.type_name();
        return nullptr;
    }
    auto data = std::make_unique<Data>();
    data->root = std::move(root);
    return std::shared_ptr<TemplateAsset>(new TemplateAsset(std::move(label), std::move(data)));
}

std::shared_ptr<TemplateAsset> TemplateAsset::parseFile(const std::filesystem::path& file, std::string& error) {
    std::string text;
    // The error_code overload does not throw; a failed query counts as a missing file.
    if (std::error_code ec; !std::filesystem::exists(file, ec)) {
        error = file.string() + ": cannot open the file";
        return nullptr;
    }
    if (!BoundedFile::read(file, BoundedFile::AssetLimit, text, error)) return nullptr;
    // The file's path becomes the label, so later error lines start with it.
    return parse(file.string(), text, error);
}

} // namespace engine
