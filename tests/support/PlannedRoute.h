#pragma once
// A map's route planned once for a whole test run rather than once in every test process that
// climbs it: ctest starts each test in a process of its own, and planning the practice tower
// takes seconds (tens under the sanitizers). The route is kept in the build folder under the
// route cache's key, which covers the map, its pieces and this program, so a rebuilt program or
// an edited map is planned afresh. The first process to ask plans; any other asking meanwhile
// waits for it and reads what it kept.
#include "level/ClimbRoute.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace support {

inline std::optional<hopspire::level::ClimbRoute> plannedRoute(const std::string& level, std::string& error) {
    const std::filesystem::path folder = HOPSPIRE_TEST_ROUTES;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A record lock, not flock(): the planner's forked workers must not inherit it.
    const int lock = ::open((folder / "planning.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (lock >= 0)
        while (::fcntl(lock, F_SETLKW, &whole) != 0 && errno == EINTR) {
        }
    auto route = hopspire::level::planClimb(HOPSPIRE_ASSETS_DIR, "GameScene", error, level, folder);
    if (lock >= 0) ::close(lock);
    return route;
}

} // namespace support
