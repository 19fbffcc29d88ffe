#include "app/StateSnapshot.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace hopspire::app {

void StateSnapshot::addSection(std::string name, Section build) { sections_.emplace_back(std::move(name), std::move(build)); }

nlohmann::json StateSnapshot::build(const engine::Engine& engine, int frame) const {
    nlohmann::json j = nlohmann::json::object();
    j["frame"] = frame;
    j["gameTime"] = engine.time();
    for (const auto& [name, section] : sections_) j[name] = section();
    return j;
}

bool StateSnapshot::write(const std::filesystem::path& file, const engine::Engine& engine, int frame) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << build(engine, frame).dump(2) << '\n';
    if (!out) {
        engine::Log::error("cannot write the state snapshot to " + file.string());
        return false;
    }
    return true;
}

} // namespace hopspire::app
