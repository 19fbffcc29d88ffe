#pragma once
#include "platform/assets/Asset.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A parsed template file (a JSON prefab). Parsing only checks that the text is JSON with an
// object at its root; the tree is checked against the component registry when it is built.
class TemplateAsset : public Asset {
public:
    // `label` names the file in error lines (the catalog path, e.g. "templates/Foo.json").
    static std::shared_ptr<TemplateAsset> parse(std::string label, std::string_view json, std::string& error);
    static std::shared_ptr<TemplateAsset> parseFile(const std::filesystem::path& file, std::string& error);

    ~TemplateAsset() override;
    const std::string& label() const { return label_; }
    // The root node, with keys in the order they were written.
    const nlohmann::ordered_json& root() const;

private:
    struct Data;
    TemplateAsset(std::string label, std::unique_ptr<Data> data);
    std::string label_;
    std::unique_ptr<Data> data_;
};

} // namespace engine
