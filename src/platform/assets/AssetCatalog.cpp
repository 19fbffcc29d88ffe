#include "platform/assets/AssetCatalog.h"

#include "platform/assets/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {
constexpr std::array<std::string_view, 7> Kinds = {"template", "clip", "sprite", "animation", "json", "text", "font"};
} // namespace

bool AssetCatalog::isKnownKind(std::string_view kind) {
    return std::find(Kinds.begin(), Kinds.end(), kind) != Kinds.end();
}

bool AssetCatalog::staysInside(const fs::path& root, const fs::path& file) {
    std::error_code ec;
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) return false;
    fs::path target = fs::weakly_canonical(file, ec);
    if (ec) return false;
    fs::path rel = target.lexically_relative(base);
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

std::optional<AssetCatalog> AssetCatalog::load(const fs::path& root, std::string& error) {
    const fs::path file = root / "catalog.json";
    const std::string label = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = label + ": /: cannot open the file";
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();

    nlohmann::json doc;
    std::string parseError;
    if (!parseJsonText(buffer.str(), doc, parseError)) {
        error = label + ": " + parseError;
        return std::nullopt;
    }
    auto fail = [&](const std::string& pointer, const std::string& reason) {
        error = label + ": " + pointer + ": " + reason;
        return std::nullopt;
    };
    if (!doc.is_object()) return fail("/", "expected an object, got " + std::string(doc.type_name()));
    for (auto& [key, value] : doc.items())
        if (key != "assets") return fail("/" + escapePointer(key), "unknown key \"" + key + "\"");
    auto assets = doc.find("assets");
    if (assets == doc.end()) return fail("/assets", "missing");
    if (!assets->is_object()) return fail("/assets", "expected an object, got " + std::string(assets->type_name()));

    AssetCatalog catalog;
    std::error_code ec;
    catalog.root_ = fs::absolute(root, ec).lexically_normal();
    if (ec) catalog.root_ = root;

    for (auto& [address, entry] : assets->items()) {
        const std::string at = "/assets/" + escapePointer(address);
        if (address.empty()) return fail(at, "empty address");
        if (!entry.is_object()) return fail(at, "expected an object, got " + std::string(entry.type_name()));
        for (auto& [key, value] : entry.items())
            if (key != "file" && key != "kind") return fail(at + "/" + escapePointer(key), "unknown key \"" + key + "\"");
        auto f = entry.find("file");
        auto k = entry.find("kind");
        if (f == entry.end()) return fail(at + "/file", "missing");
        if (!f->is_string()) return fail(at + "/file", "expected a string, got " + std::string(f->type_name()));
        if (k == entry.end()) return fail(at + "/kind", "missing");
        if (!k->is_string()) return fail(at + "/kind", "expected a string, got " + std::string(k->type_name()));
        const std::string kind = k->get<std::string>();
        if (!isKnownKind(kind)) {
            std::string known;
            for (auto name : Kinds) known += (known.empty() ? "" : ", ") + std::string(name);
            return fail(at + "/kind", "unknown kind \"" + kind + "\" (one of " + known + ")");
        }

        const std::string written = f->get<std::string>();
        const fs::path relative(written);
        if (written.empty()) return fail(at + "/file", "empty path");
        if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
            return fail(at + "/file", "\"" + written + "\" is absolute; files are given relative to the asset root");
        for (const auto& part : relative)
            if (part == "..") return fail(at + "/file", "\"" + written + "\" leaves the asset root (\"..\")");
        fs::path absolute = (catalog.root_ / relative).lexically_normal();
        if (!staysInside(catalog.root_, absolute))
            return fail(at + "/file", "\"" + written + "\" leads out of the asset root");

        catalog.entries_[address] = CatalogEntry{address, kind, std::move(absolute)};
    }
    return catalog;
}

const CatalogEntry* AssetCatalog::find(std::string_view address) const {
    auto it = entries_.find(address);
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> AssetCatalog::addresses() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (auto& [address, entry] : entries_) out.push_back(address);
    return out;
}

} // namespace engine
