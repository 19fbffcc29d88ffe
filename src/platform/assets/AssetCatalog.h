#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct CatalogEntry {
    std::string address;
    std::string kind;
    std::filesystem::path file; // absolute
};

// The map from asset addresses to files under one asset root (<root>/catalog.json):
// {"assets": {"<address>": {"file": "<path relative to the root>", "kind": "<kind>"}}}.
// Every file stays inside the root: absolute paths, ".." and symlinks that lead out are refused.
class AssetCatalog {
public:
    // Reads <root>/catalog.json; on failure nullopt and `error` = "<file>: <json path>: <reason>".
    static std::optional<AssetCatalog> load(const std::filesystem::path& root, std::string& error);
    // The same for catalog text already read; `label` names it in `error`.
    static std::optional<AssetCatalog> parse(const std::filesystem::path& root, std::string_view text,
                                             const std::string& label, std::string& error);

    const std::filesystem::path& root() const { return root_; }
    const CatalogEntry* find(std::string_view address) const; // null when unknown
    std::vector<std::string> addresses() const;               // sorted

    // The kinds a catalog may name.
    static bool isKnownKind(std::string_view kind);
    // True when `file` (absolute) is inside `root` once symlinks are followed.
    static bool staysInside(const std::filesystem::path& root, const std::filesystem::path& file);

private:
    std::filesystem::path root_;
    std::map<std::string, CatalogEntry, std::less<>> entries_;
};

} // namespace engine
