/*
 * Builds a tower from its template tree and plays single jumps on it to see where the frog ends
 * up. build puts the maps into the tree, makes the simulated tower and builds it once whole, so
 * errors show before the first jump. settle and jump both go through run, which picks the parts
 * near the start and repeats runIn until no further part is needed. jumps does the same for many
 * starts, in worker processes when there are some, and falls back to this process when they fail.
 */
#include "level/JumpSimulator.h"

#include "level/JumpWire.h"
#include "level/SimulatedJump.h"
#include "level/SimulatedTower.h"
#include "level/WorkerPool.h"
#include "gameplay/tower/TowerMapReader.h"

#include "gameplay/MovablePlatform.h"
#include "gameplay/PlayerController.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/JsonText.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/core/BoundedFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace hopspire::level {

// With the start of 5 and step of 0.5 given in the header, a hold of 10 steps makes 5 + 10 * 0.5 =
// 10, before the limits are applied.
float Jump::charge() const {
    return std::clamp(PlayerController::kStartForce + PlayerController::kForceStep * static_cast<float>(holdSteps),
                      PlayerController::kMinForce, PlayerController::kMaxForce);
}

namespace {

// Most jumps end on the ledge they start from or one or two above or below it.
constexpr float kBelow = 16, kAbove = 22;

// Puts the map of every node with a TowerMap component under that node, as a template of
// its own, and drops the component: the checker builds the tower without the game around it.
bool expandMaps(nlohmann::json& node, const engine::AssetCatalog& catalog, const std::string& level,
                std::vector<std::size_t>& at, std::vector<MapNode>& maps, std::string& error) {
    // Works through the node's own components first, then its children. On false, `error` is set
    // and the tree may be half changed, so the caller has to throw it away.
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        for (auto it = comps->begin(); it != comps->end();) {
            if (!it->is_object() || it->value("type", "") != "TowerMap") {
                ++it;
                continue;
            }
            // A given level replaces the address of every TowerMap, and the component's own "map"
            // is then not even looked at.
            std::string address = level;
            if (address.empty()) {
                auto m = it->find("map");
                if (m == it->end() || !m->is_string()) {
                    error = "a TowerMap component has no map address";
                    return false;
                }
                address = m->get<std::string>();
            }
            const engine::CatalogEntry* entry = catalog.find(address);
            if (!entry) {
                error = "no map \"" + address + "\" in the catalog";
                return false;
            }
            if (entry->kind != "text") {
                error = "map \"" + address + "\": the catalog has it as " + entry->kind + ", not text";
                return false;
            }
            std::string text, why;
            if (!engine::BoundedFile::read(entry->file, engine::BoundedFile::AssetLimit, text, why)) {
                error = "map \"" + address + "\": " + why;
                return false;
            }
            auto tree = tower::readTowerMap(text, address, why);
            if (!tree) {
                error = why.empty() ? "map \"" + address + "\" cannot be read" : why;
                return false;
            }
            auto t = engine::TemplateAsset::fromTree(address, engine::toOrderedJson(*tree), why);
            if (!t) {
                error = why;
                return false;
            }
            // The node is named by the child indices leading to it from the root: {2, 0} is the
            // first child of the root's third child. Erasing a component moves no child, so the
            // path stays true.
            maps.push_back({at, t});
            // erase returns the component after the removed one, so the loop must not step on here
            // as well.
            it = comps->erase(it);
        }
    }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array()) {
        // Counts every child, skipped ones too, so that the recorded indices fit the full child
        // list.
        for (std::size_t i = 0; i < kids->size(); ++i) {
            // Instances of other templates are built as they are.
            if (!(*kids)[i].is_object() || (*kids)[i].contains("template")) continue;
            at.push_back(i);
            const bool ok = expandMaps((*kids)[i], catalog, level, at, maps, error);
            at.pop_back();
            if (!ok) return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<JumpSimulator> JumpSimulator::create(const std::filesystem::path& assets, const nlohmann::json& tower,
                                               std::string& error) {
    return build(assets, tower, {}, error);
}

std::unique_ptr<JumpSimulator> JumpSimulator::build(const std::filesystem::path& assets, const nlohmann::json& tower,
                                              const std::string& level, std::string& error) {
    if (!tower.is_object()) {
        error = "the tower is not a JSON object";
        return nullptr;
    }
    auto catalog = engine::AssetCatalog::load(assets, error);
    if (!catalog) return nullptr;
    std::unique_ptr<JumpSimulator> w(new JumpSimulator());
    w->catalog_ = std::make_unique<engine::AssetCatalog>(std::move(*catalog));
    nlohmann::json tree = tower;
    // The root's components go before the maps are looked for, so a TowerMap on the root itself is
    // not expanded.
    tree.erase("components");
    std::vector<std::size_t> at;
    std::vector<MapNode> maps;
    if (!expandMaps(tree, *w->catalog_, level, at, maps, error)) return nullptr;
    // Without this check the level asked for would be ignored without a word and the bare tower
    // checked in its place.
    if (!level.empty() && maps.empty()) {
        error = "the tower has no TowerMap node to read \"" + level + "\" into";
        return nullptr;
    }
    w->tower_ = engine::TemplateAsset::fromTree("tower", engine::toOrderedJson(tree), error);
    if (!w->tower_) return nullptr;
    // Has to come before the simulated tower is made, as there can be only one engine in a
    // process.
    if (engine::Engine::exists()) {
        error = "another engine is running; the tower can only be simulated on its own";
        return nullptr;
    }
    w->simulated_ = std::make_unique<SimulatedTower>(*w->catalog_, *w->tower_, maps);
    // Built once whole to see that it builds, and to learn its boxes and goal.
    JumpScope whole;
    // Every part is switched on, whatever its height, so that no goal or box is missed.
    whole.parts.assign(w->simulated_->parts.size(), 1);
    SimulatedJump sim(*w->simulated_, whole);
    if (!sim.error.empty()) {
        error = sim.error;
        return nullptr;
    }
    w->towerName_ = sim.tower->name;
    if (w->simulated_->goals.empty()) {
        error = "the tower has no goal area";
        return nullptr;
    }
    if (w->simulated_->goalColliders.empty()) {
        error = "the tower's goal area is part of something that moves; the checker needs a still one";
        return nullptr;
    }
    // Collects the boxes for drawing: colliders of active objects, leaving out triggers that are
    // not a goal. A collider counts as moving when its object or one above it has a
    // MovablePlatform.
    forEachObject(*sim.tower, [&](engine::SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto* c : o.getComponents<engine::Collider2D>()) {
            const bool goal = w->simulated_->isGoal(o);
            if (c->isTrigger && !goal) continue;
            engine::Bounds2D b = c->bounds();
            w->boxes_.push_back({b.min, b.max, c->isTrigger, o.getComponentInParent<MovablePlatform>() != nullptr});
        }
    });
    return w;
}

std::unique_ptr<JumpSimulator> JumpSimulator::fromCatalog(const std::filesystem::path& assets, const std::string& address,
                                                    std::string& error, const std::string& level) {
    auto catalog = engine::AssetCatalog::load(assets, error);
    if (!catalog) return nullptr;
    const engine::CatalogEntry* entry = catalog->find(address);
    if (!entry) {
        error = "no template \"" + address + "\" in the catalog";
        return nullptr;
    }
    std::string text;
    if (!engine::BoundedFile::read(entry->file, engine::BoundedFile::AssetLimit, text, error)) {
        error = "template \"" + address + "\": " + error;
        return nullptr;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which is tested next.
    nlohmann::json tower = nlohmann::json::parse(text, nullptr, false);
    if (tower.is_discarded()) {
        error = entry->file.string() + ": not valid JSON";
        return nullptr;
    }
    return build(assets, tower, level, error);
}

JumpSimulator::~JumpSimulator() {
    // The workers go before the world they copied.
    pool_.reset();
}

// The frog starts at step 0 with no mover or crumble states given and no press made; run only
// waits for it to come to rest.
Landing JumpSimulator::settle(engine::Vec3 frog) {
    RestState s;
    s.frog = frog;
    return run(s, nullptr);
}

Landing JumpSimulator::jump(const RestState& from, Jump j) { return run(from, &j); }

// A changed count drops the old pool, and the next batch of more than one task makes a new one.
// Negative counts become 0; an unchanged count keeps the running pool.
void JumpSimulator::setWorkers(int workers) {
    if (workers == workers_) return;
    pool_.reset();
    workers_ = std::max(0, workers);
}

std::vector<Landing> JumpSimulator::jumps(const std::vector<Task>& tasks) {
    std::vector<Landing> out;
    if (workers_ > 1 && !pool_ && tasks.size() > 1) {
        // Runs in a worker, on that worker's copy of this object. Counters changed there do not
        // reach the parent, so the answer carries the difference: 7 before and 9 after sends 2.
        pool_ = std::make_unique<WorkerPool>(workers_, [this](const std::string& request) {
            RestState from;
            Jump j;
            if (!decodeJumpTask(request, from, j)) return std::string();
            const int widenedBefore = widened_;
            Landing l = run(from, &j);
            return encodeLanding(l, widened_ - widenedBefore);
        });
    }
    if (pool_ && pool_->size() > 0 && tasks.size() > 1) {
        std::vector<std::string> requests, answers;
        requests.reserve(tasks.size());
        for (const auto& [from, j] : tasks) requests.push_back(encodeJumpTask(from, j));
        std::string error;
        if (pool_->run(requests, answers, error)) {
            for (const std::string& a : answers) {
                Landing l;
                int widened = 0;
                decodeLanding(a, l, widened);
                widened_ += widened;
                out.push_back(std::move(l));
            }
            // The workers' own simulation counts are not sent back, so the tasks are counted here,
            // one each.
            simulations_ += static_cast<int>(tasks.size());
            return out;
        }
        // `out` is still empty at this point, so the loop below runs the whole batch again from
        // its first task. Setting workers_ to 0 keeps later batches from starting a pool until
        // setWorkers asks for one.
        engine::Log::error("level check: " + error + "; the jumps run here instead");
        pool_.reset();
        workers_ = 0;
    }
    for (const auto& [from, j] : tasks) out.push_back(jump(from, j));
    return out;
}

Landing JumpSimulator::run(const RestState& from, const Jump* jump) {
    // Counted once per jump asked for; repeats with a wider scope are counted in widened_ instead.
    ++simulations_;
    JumpScope scope;
    scope.parts.assign(simulated_->parts.size(), 1);
    if (!whole_) {
        // A frog starting at y 100 gets the band from 84 to 122, and the parts whose sweep reaches
        // into it. With whole_ set, every part stays on.
        scope.lo = from.frog.y - kBelow;
        scope.hi = from.frog.y + kAbove;
        for (std::size_t i = 0; i < simulated_->parts.size(); ++i)
            scope.parts[i] = reachesInto(simulated_->parts[i].sweep, scope.lo, scope.hi);
    }
    // The scope is handed on by reference and kept between rounds, so a repeat starts from the
    // scope the last run left. The jump itself starts over from `from`, and the landing of a run
    // that needed more is thrown away.
    for (;;) {
        bool wider = false;
        Landing out = runIn(from, jump, scope, wider);
        if (!wider) return out;
        ++widened_;
    }
}

// Plays one attempt on a freshly built scene: wait, press, hold, release, then watch the flight.
// When `wider` comes back true the landing means nothing and the caller has to run again.
Landing JumpSimulator::runIn(const RestState& from, const Jump* jump, JumpScope& scope, bool& wider) {
    Landing out;
    SimulatedJump sim(*simulated_, scope, &from);
    // A scene that fails to build gives the default landing, which is Lost.
    if (!sim.error.empty()) return out;
    sim.setUp(from);

    int steps = 0;
    if (jump) {
        // The world runs on while the frog waits, so a moving ledge has moved by the time of the
        // press.
        for (int i = 0; i < jump->waitSteps; ++i, ++steps) {
            sim.step();
            if (sim.wider) {
                wider = true;
                return out;
            }
        }
        if (trace_) {
            const engine::Vec3 p = sim.frog->transform().position();
            engine::Log::info(fmt::format("trace: press {} hold {} at ({:.4f}, {:.4f}) vel ({:.4f}, {:.4f})",
                                          jump->right ? "right" : "left", jump->holdSteps, p.x, p.y,
                                          sim.rb->velocity().x, sim.rb->velocity().y));
        }
        sim.touch->press(jump->right ? kRightTouch : kLeftTouch);
        for (int i = 0; i < jump->holdSteps; ++i, ++steps) {
            sim.step();
            if (trace_) sim.trace(0, 1);
        }
        sim.touch->release();
    }
    // After a press the frog may still stand for a moment, which must not pass for a landing, so
    // resting counts only once it has been seen jumping. A frog that was only set down has no jump
    // to wait for.
    bool airborne = !jump;
    int still = 0;
    for (int i = 0; i < kMaxFlightSteps; ++i) {
        sim.step();
        ++steps;
        if (trace_) sim.trace(jump ? 1 : 0, 1);
        // Checked before goal and rest, since a result reached with a part missing cannot be
        // relied on.
        if (sim.wider) {
            wider = true;
            return out;
        }
        if (sim.inGoal()) {
            out.kind = Landing::Kind::Goal;
            // The step count runs on from the start's: from step 200, waiting 10, holding 20 and
            // flying 45 gives 275.
            out.at = sim.capture(from, from.step + steps);
            return out;
        }
        // Any step spent jumping sets the count back to 0, so kRestSteps (5) steps in a row
        // without jumping are needed, and the fifth ends the run.
        if (sim.pc->isJumping()) {
            airborne = true;
            still = 0;
        } else if (airborne && ++still >= kRestSteps) {
            out.kind = Landing::Kind::Rest;
            out.at = sim.capture(from, from.step + steps);
            sim.support(out);
            // Looking for the support can itself ask for more parts. `out` is partly filled by
            // then, so an empty landing is returned instead.
            if (sim.wider) {
                wider = true;
                return Landing{};
            }
            // At rest but with no object found beneath it: there is no ledge to name, so the
            // landing counts as Lost although `at` is filled in.
            if (out.support.empty()) out.kind = Landing::Kind::Lost;
            return out;
        }
    }
    // Neither goal nor rest within kMaxFlightSteps: `out` keeps its default kind, Lost. A press
    // that never makes the frog jump ends here too, unless it is in the goal.
    wider = sim.wider;
    return out;
}

} // namespace hopspire::level
