#pragma once
#include "platform/assets/Asset.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ComponentRegistry;

// A parsed template file (a JSON prefab). Parsing only checks that the text is JSON with an
// object at its root; the tree is checked against the component registry when it is built.
class TemplateAsset : public Asset {
public:
    // `label` names the file in error lines (the catalog path, e.g. "templates/Foo.json").
    static std::shared_ptr<TemplateAsset> parse(std::string label, std::string_view json, std::string& error);
    static std::shared_ptr<TemplateAsset> parseFile(const std::filesystem::path& file, std::string& error);
    // A template of a tree made in code (a tower map's pieces), as parse would give it.
    static std::shared_ptr<TemplateAsset> fromTree(std::string label, nlohmann::ordered_json root, std::string& error);

    ~TemplateAsset() override;
    const std::string& label() const { return label_; }
    // The root node, with keys in the order they were written.
    const nlohmann::ordered_json& root() const;
    // False with `error` = "<label>: <JSON path>: unknown component type "X"" for the first
    // component the registry does not know, in the tree or in an instance's overrides: a
    // template that is never built whole (a layer opened late) would otherwise fail only then.
    // Other faults are left to the build, which reports them.
    bool namesKnownComponents(const ComponentRegistry& registry, std::string& error) const;

private:
    struct Data;
    TemplateAsset(std::string label, std::unique_ptr<Data> data);
    std::string label_;
    std::unique_ptr<Data> data_;
};

} // namespace engine
