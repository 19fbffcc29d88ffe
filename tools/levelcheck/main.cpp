// levelcheck: tries every charge to both sides from every resting place of a tower, proves
// the goal can be reached from the start and from every place the start leads to, and prints
// the shortest route. Exit code 0 when the tower passes, 1 when it does not, 2 on bad input.
#include "level/LevelCheck.h"
#include "level/LevelReport.h"
#include "level/JumpSimulator.h"
#include "platform/core/BoundedFile.h"
#include "platform/core/Log.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>

// The tower is loaded from a file or the catalog, checked once, and that one result then feeds the
// report, the optional trace, the JSON, the picture and the exit code. The extra outputs are made
// even for a tower that does not pass, but failing to write one returns 2 before the verdict is
// reached.
int main(int argc, char** argv) {
    CLI::App app{"Proves a tower can be climbed with the game's own jump physics"};
    std::string assets = HOPSPIRE_ASSETS_DIR;
    std::string tower = "GameScene";
    std::string towerFile, level, png, json;
    float slot = 1.0f, chargeStep = 1.0f;
    int workers = 0;
    // Jumps count from 0, so -1 stands for no trace.
    int traceRoute = -1;
    app.add_option("--assets", assets, "the assets folder");
    app.add_option("--tower", tower, "the catalog template of the tower");
    app.add_option("--tower-file", towerFile, "a tower template file instead of a catalog template");
    app.add_option("--level", level, "the map (catalog address) the tower's TowerMap reads instead of its own");
    app.add_option("--workers", workers, "worker processes (0: one per core this process may use)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--slot", slot, "width of a resting place in world units")->check(CLI::PositiveNumber);
    app.add_option("--charge-step", chargeStep, "step between the charges tried (0.5 .. 31)")
        ->check(CLI::Range(0.5f, 31.0f));
    app.add_option("--png", png, "draw the tower, its resting places and the route");
    app.add_option("--json", json, "write the places and the route as JSON");
    app.add_option("--trace-route", traceRoute,
                   "after the check, log every step of this jump of the route (0: the first)");
    // This macro returns from main itself on --help or a rejected option, so the code below can
    // rely on the ranges checked above, such as a charge step within 0.5 to 31.
    CLI11_PARSE(app, argc, argv);

    engine::Log::setConsole(false);
    // A developer tool: the wall time of the check is one of its figures.
    const auto began = std::chrono::steady_clock::now();
    std::string error;
    std::unique_ptr<hopspire::level::JumpSimulator> world;
    // A tower file takes precedence: when one is given, --tower is not read at all.
    if (!towerFile.empty()) {
        std::string text;
        if (!engine::BoundedFile::read(towerFile, engine::BoundedFile::AssetLimit, text, error)) {
            std::cerr << "levelcheck: --tower-file: " << error << "\n";
            return 2;
        }
        // With exceptions turned off by the last argument, malformed text gives a discarded value,
        // which the next test turns into exit code 2.
        nlohmann::json t = nlohmann::json::parse(text, nullptr, false);
        if (t.is_discarded()) {
            std::cerr << "levelcheck: " << towerFile << ": cannot be read as JSON\n";
            return 2;
        }
        if (!level.empty()) {
            std::cerr << "levelcheck: --level needs a catalog tower, not --tower-file\n";
            return 2;
        }
        world = hopspire::level::JumpSimulator::create(assets, t, error);
    } else {
        world = hopspire::level::JumpSimulator::fromCatalog(assets, tower, error, level);
    }
    // Both ways of loading meet here: a null world means failure, with the reason in error.
    if (!world) {
        std::cerr << "levelcheck: " << error << "\n";
        return 2;
    }
    hopspire::level::CheckOptions options;
    options.slotWidth = slot;
    options.chargeStep = chargeStep;
    options.workers = workers;
    auto result = hopspire::level::checkLevel(*world, hopspire::level::kFrogStart, options);
    std::cout << hopspire::level::describe(result);
    // The clock started before the tower was loaded, so the figure covers loading, checking and
    // printing the description.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::cout << "jumps run again on a wider part of the tower: " << world->widened() << "\n";
    // A count of 0 is shown as 1.
    std::cout << "worker processes: " << std::max(1, world->workers()) << "\n";
    std::cout << "wall time: " << std::fixed << std::setprecision(1) << seconds << " s\n";
    // The number must index both the route and its starts. For a route of 5 jumps with as many
    // starts, 0 to 4 are traced; 5, or any number on an empty route, is passed over without a
    // message.
    if (traceRoute >= 0 && traceRoute < static_cast<int>(result.route.size()) &&
        traceRoute < static_cast<int>(result.routeStarts.size())) {
        engine::LogCapture capture;
        const auto& from = result.routeStarts[static_cast<std::size_t>(traceRoute)];
        // The fixed format set for the wall time still holds on this stream, so with precision 4 a
        // coordinate of 1.5 prints as 1.5000.
        std::cout << "route jump " << traceRoute << " from step " << from.step << "\n" << std::setprecision(4);
        for (std::size_t i = 0; i < result.routeStarts.size(); ++i)
            std::cout << "route start " << i << " (" << result.routeStarts[i].frog.x << ", "
                      << result.routeStarts[i].frog.y << ") step " << result.routeStarts[i].step << "\n";
        // Tracing is on for this single repeated jump, which starts from the state kept in the
        // result. The capture has to exist before the jump, as its lines are printed afterwards.
        world->setTrace(true);
        world->jump(from, result.route[static_cast<std::size_t>(traceRoute)]);
        world->setTrace(false);
        for (const auto& line : capture.lines()) std::cout << line.text << "\n";
    }
    if (!json.empty()) {
        std::ofstream out(json);
        out << hopspire::level::toJson(result, options).dump(1) << "\n";
        if (!out) {
            std::cerr << "levelcheck: cannot write " << json << "\n";
            return 2;
        }
    }
    // The path is tested first, so nothing is drawn unless --png was given.
    if (!png.empty() && !hopspire::level::drawPng(*world, result, png, error)) {
        std::cerr << "levelcheck: " << error << "\n";
        return 2;
    }
    return hopspire::level::passes(result) ? 0 : 1;
}
