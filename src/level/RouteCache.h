#pragma once
#include "level/ClimbRoute.h"

#include <filesystem>
#include <optional>
#include <string>

namespace hopspire::level {

// Routes kept between runs, one file per map version: planning the tower takes the checker
// tens of CPU seconds, and a route depends only on what it was planned from. The key covers
// all of that (the catalog, every template and map it names, the planner's settings and the
// physics constants, and the program itself), so a changed map, piece or build never meets
// a route planned for another; a file that does not read back whole is planned afresh.
class RouteCache {
public:
    explicit RouteCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // $XDG_CACHE_HOME/hopspire/routes, else ~/.cache/hopspire/routes; empty without either.
    static std::filesystem::path defaultFolder();

    // The key of the route of `towerAddress` (with `level` as its map when given), read from
    // the files under `assets`; empty when they cannot be read.
    static std::string keyFor(const std::filesystem::path& assets, const std::string& towerAddress,
                              const std::string& level);

    std::optional<ClimbRoute> find(const std::string& key) const;
    // Writes the route under the key (whole or not at all); false when it cannot.
    bool keep(const std::string& key, const ClimbRoute& route) const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path fileFor(const std::string& key) const;
    std::filesystem::path folder_;
};

} // namespace hopspire::level
