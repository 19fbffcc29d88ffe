#pragma once
#include "level/JumpSimulator.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Bounds2D.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class AssetCatalog;
class AssetLoader;
class Collider2D;
class Engine;
class TemplateAsset;
class Touchscreen;
} // namespace engine

namespace hopspire::level {

// What a jump is simulated with. The still pieces that reach into a band of heights around
// the start are there from the start, and the others are switched on as the frog comes near
// them: they hold no state, so that is as good as having them all along. The moving parts
// are built only when chosen: one the frog comes near while it is left out makes the jump run
// again with it, built from the start, since its place depends on the time.
struct JumpScope {
    float lo = -std::numeric_limits<float>::infinity();
    float hi = std::numeric_limits<float>::infinity();
    std::vector<char> parts;
};

// A map read for a TowerMap node: `at` is the node's place in the tower (child indices).
struct MapNode {
    std::vector<std::size_t> at;
    std::shared_ptr<engine::TemplateAsset> map;
};

template <class F>
void forEachObject(engine::SceneObject& o, F&& f) {
    f(o);
    for (auto& ch : o.children()) forEachObject(*ch, f);
}

inline bool boxesMeet(const engine::Bounds2D& a, const engine::Bounds2D& b) {
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y;
}
inline bool reachesInto(const engine::Bounds2D& a, float lo, float hi) { return a.max.y >= lo && a.min.y <= hi; }

// The engine the simulations run in, with the still part of the tower built once: reading
// the level pieces costs far more than a jump. The parts with a state of their own (moving
// and crumbling ledges, the lift) are built afresh for every jump that comes near them, and
// so is the frog.
struct SimulatedTower {
    struct Part {
        engine::SceneObject* parent = nullptr;
        std::shared_ptr<engine::TemplateAsset> node;
        engine::SceneObject* built = nullptr;
        // Where its colliders and areas are; a part the frog never came near keeps its state.
        engine::Bounds2D area{};
        // Everywhere it may be: a moving ledge's area stretched by its leg both ways.
        engine::Bounds2D sweep{};
        bool moves = false;
        bool dirty = true;
    };
    // A still piece: switched off while the frog's band does not reach it.
    struct Piece {
        engine::SceneObject* object = nullptr;
        engine::Bounds2D area{};
        bool always = false;
    };
    std::unique_ptr<engine::Engine> eng;
    engine::Touchscreen* touch = nullptr;
    engine::AssetLoader* loader = nullptr;
    engine::SceneObject* tower = nullptr;
    std::shared_ptr<engine::TemplateAsset> frogTemplate;
    std::vector<Part> parts;
    std::vector<Piece> pieces;
    std::vector<std::pair<engine::Vec2, engine::Vec2>> goals;
    // The objects with a goal area, and their colliders in the still part of the tower.
    std::vector<std::string> goalPaths;
    std::vector<engine::Collider2D*> goalColliders;
    std::string error;

    SimulatedTower(const engine::AssetCatalog& catalog, const engine::TemplateAsset& towerTemplate,
                   const std::vector<MapNode>& maps);

    bool isGoal(const engine::SceneObject& o) const;

    void collectGoals();

    // Walks the tower's own nodes beside the objects they built; a node that is an instance
    // of a piece, or holds a moving part itself, is rebuilt whole.
    void findParts(const nlohmann::ordered_json& node, engine::SceneObject& object);

    // The still objects with colliders, each with everything under it. The ground stays: the
    // frog measures its height above it however far down it is.
    void findPieces(engine::SceneObject& o);
    int groundLayer() const;

    // The still pieces near the start switched on and the others off, the chosen moving parts
    // built (back in their first state unless the frog never came near them) and the others
    // gone; then a new frog.
    engine::SceneObject* rebuild(const JumpScope& scope, const RestState* from, std::string& why);

    // The still pieces the frog comes near go on; the left-out moving parts it comes near are
    // chosen for the next run. False when there are such parts.
    bool near(const engine::Bounds2D& frog, engine::Vec2 velocity, JumpScope& scope);

    // Marks the parts that the frog's path came near, or that a jump's set-up changed.
    void touched(engine::Vec2 min, engine::Vec2 max);
    void changed(const std::string& path);
};

} // namespace hopspire::level
