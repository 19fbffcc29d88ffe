/*
 * Turns catalog.json into a checked map from asset addresses to absolute file paths. load reads
 * the text and passes it to parse, which refuses the whole catalog at the first bad entry and
 * names its place as a JSON pointer. An entry's path is first checked as written, then with
 * symlinks followed through a Resolver that lives for one parse. The public staysInside does the
 * same check without a cache, for callers that test a single file later.
 */
#include "platform/assets/AssetCatalog.h"

#include "platform/assets/JsonText.h"
#include "platform/core/BoundedFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace engine {

namespace fs = std::filesystem;

namespace {
// Where the catalog's files really are, worked out folder by folder: entries share a few
// folders, so each folder is resolved once instead of every path component of every entry.
class Resolver {
public:
    explicit Resolver(const fs::path& root) {
        std::error_code ec;
        // weakly_canonical follows the links in the part of the path that exists and accepts a
        // missing tail, so a root or file that is not there yet is no error by itself.
        base_ = fs::weakly_canonical(root, ec);
        ok_ = !ec;
    }
    bool staysInside(const fs::path& file) {
        // With no resolved root there is nothing to compare against, so every file is refused.
        if (!ok_) return false;
        std::error_code ec;
        fs::path target;
        // A link as the file itself is resolved whole; otherwise the folder's answer is reused.
        if (fs::is_symlink(fs::symlink_status(file, ec))) {
            target = fs::weakly_canonical(file, ec);
            if (ec) return false;
        } else {
            // For "ui/a.png" and "ui/b.png" the folder "ui" is resolved for the first and found
            // here for the second.
            const std::string folder = file.parent_path().string();
            auto it = folders_.find(folder);
            if (it == folders_.end()) {
                fs::path real = fs::weakly_canonical(file.parent_path(), ec);
                if (ec) return false;
                it = folders_.emplace(folder, std::move(real)).first;
            }
            // The file name is known not to be a link here, so joining it to the resolved folder
            // gives the same path as resolving the whole.
            target = it->second / file.filename();
        }
        // With the base "/r", the target "/r/ui/a.png" gives "ui/a.png" and passes, "/x/a.png"
        // gives "../x/a.png" and fails, and "/r" itself gives "." and fails. An empty result means
        // no relative path exists, as between different drives.
        fs::path rel = target.lexically_relative(base_);
        return !rel.empty() && *rel.begin() != ".." && rel != ".";
    }

private:
    fs::path base_;
    bool ok_ = false;
    std::unordered_map<std::string, fs::path> folders_;
};

// The error for an unknown kind lists these in this order.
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
    std::string text;
    if (std::error_code ec; !std::filesystem::exists(file, ec)) {
        error = label + ": /: cannot open the file";
        return std::nullopt;
    }
    if (!BoundedFile::read(file, BoundedFile::CatalogLimit, text, error, label)) return std::nullopt;
    return parse(root, text, label, error);
}

std::optional<AssetCatalog> AssetCatalog::parse(const fs::path& root, std::string_view text, const std::string& label,
                                                std::string& error) {
    nlohmann::json doc;
    std::string parseError;
    if (!parseJsonText(text, doc, parseError)) {
        error = label + ": " + parseError;
        return std::nullopt;
    }
    // Returns nullopt so that each check can set the error and leave parse in one statement.
    auto fail = [&](const std::string& pointer, const std::string& reason) {
        error = label + ": " + pointer + ": " + reason;
        return std::nullopt;
    };
    if (!doc.is_object()) return fail("/", "expected an object, got " + std::string(doc.type_name()));
    // Unknown keys are looked for before "assets" is, so a misspelt "asset" is reported by its own
    // name and not as a missing key.
    for (auto& [key, value] : doc.items())
        if (key != "assets") return fail("/" + escapePointer(key), "unknown key \"" + key + "\"");
    auto assets = doc.find("assets");
    if (assets == doc.end()) return fail("/assets", "missing");
    if (!assets->is_object()) return fail("/assets", "expected an object, got " + std::string(assets->type_name()));

    AssetCatalog catalog;
    std::error_code ec;
    // Only the text of the path is tidied here; links in the root stay as they are, and the
    // Resolver follows them on its own side of the comparison.
    catalog.root_ = fs::absolute(root, ec).lexically_normal();
    if (ec) catalog.root_ = root;
    Resolver resolver(catalog.root_);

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
        // The three tests differ on Windows: "C:a.png" has a root name and "/a.png" a root
        // directory, yet neither is absolute there, and joining either to the root would discard
        // part of it.
        if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
            return fail(at + "/file", "\"" + written + "\" is absolute; files are given relative to the asset root");
        // Whole components are compared, so "a..b.png" passes, while "ui/../a.png" is refused
        // although it would end up inside the root.
        for (const auto& part : relative)
            if (part == "..") return fail(at + "/file", "\"" + written + "\" leaves the asset root (\"..\")");
        // Normalising drops "." parts, so "./ui/a.png" is stored as the root followed by
        // "ui/a.png".
        fs::path absolute = (catalog.root_ / relative).lexically_normal();
        if (!resolver.staysInside(absolute))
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
    // The map is ordered by key, which is what makes the result sorted.
    for (auto& [address, entry] : entries_) out.push_back(address);
    return out;
}

} // namespace engine
