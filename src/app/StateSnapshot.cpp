/*
 * Collects named callbacks and, on request, calls them to build one JSON object next to the frame
 * index and engine time; writing puts that object through the private-file writer.
 */
#include "app/StateSnapshot.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFiles.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace hopspire::app {

void StateSnapshot::addSection(std::string name, Section build) { sections_.emplace_back(std::move(name), std::move(build)); }

nlohmann::json StateSnapshot::build(const engine::Engine& engine, int frame) const {
    nlohmann::json j = nlohmann::json::object();
    j["frame"] = frame;
    j["gameTime"] = engine.time();
    // Sections run here, at snapshot time, so each call reads fresh values. A name used twice, or
    // one equal to "frame" or "gameTime", replaces the earlier value.
    for (const auto& [name, section] : sections_) j[name] = section();
    return j;
}

bool StateSnapshot::write(const std::filesystem::path& file, const engine::Engine& engine, int frame) const {
    std::string why;
    if (!engine::PrivateFiles::write(file, build(engine, frame).dump(2) + "\n", why)) {
        engine::Log::error("--state: " + why);
        return false;
    }
    return true;
}

} // namespace hopspire::app
