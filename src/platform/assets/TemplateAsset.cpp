#include "platform/assets/TemplateAsset.h"

#include "platform/assets/JsonText.h"
#include "platform/core/BoundedFile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace engine {

struct TemplateAsset::Data {
    nlohmann::ordered_json root;
};

TemplateAsset::TemplateAsset(std::string label, std::unique_ptr<Data> data)
    : label_(std::move(label)), data_(std::move(data)) {}

TemplateAsset::~TemplateAsset() = default;

const nlohmann::ordered_json& TemplateAsset::root() const { return data_->root; }

std::shared_ptr<TemplateAsset> TemplateAsset::parse(std::string label, std::string_view json, std::string& error) {
    auto data = std::make_unique<Data>();
    std::string why;
    if (!parseJsonText(json, data->root, why)) {
        error = label + ": " + why;
        return nullptr;
    }
    if (!data->root.is_object()) {
        error = label + ": /: expected an object, got " + data->root.type_name();
        return nullptr;
    }
    return std::shared_ptr<TemplateAsset>(new TemplateAsset(std::move(label), std::move(data)));
}

std::shared_ptr<TemplateAsset> TemplateAsset::parseFile(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (std::error_code ec; !std::filesystem::exists(file, ec)) {
        error = file.string() + ": cannot open the file";
        return nullptr;
    }
    if (!BoundedFile::read(file, BoundedFile::AssetLimit, text, error)) return nullptr;
    return parse(file.string(), text, error);
}

} // namespace engine
