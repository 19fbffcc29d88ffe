#pragma once
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace hopspire::app {

// The --state snapshot: frame and game time, then one section per feature, in the order
// they were added. Data for tests and bug reports; it never holds a secret.
class StateSnapshot {
public:
    using Section = std::function<nlohmann::json()>;
    void addSection(std::string name, Section build);

    // `frame` is the index of the last frame that ran.
    nlohmann::json build(const engine::Engine& engine, int frame) const;
    // Pretty-printed with a trailing newline; false (and an error line) when it cannot be written.
    bool write(const std::filesystem::path& file, const engine::Engine& engine, int frame) const;

private:
    std::vector<std::pair<std::string, Section>> sections_;
};

} // namespace hopspire::app
