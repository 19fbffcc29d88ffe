#include "level/SimulatedTower.h"

#include "boot/GameEngine.h"
#include "core/GameState.h"
#include "gameplay/CenterTrigger.h"
#include "gameplay/DestructiblePlatform.h"
#include "gameplay/LeftTrigger.h"
#include "gameplay/Lift.h"
#include "gameplay/LiftTrigger.h"
#include "gameplay/MovablePlatform.h"
#include "gameplay/Pass.h"
#include "gameplay/RightTrigger.h"
#include "gameplay/SavePoint.h"
#include "gameplay/SavePointsManager.h"
#include "platform/anim/AnimationAsset.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace hopspire::level {

namespace {

// Pieces of the tower that only talk to the rest of the game (layers, offers, cameras):
// they change nothing a jump meets. The goal's component goes altogether: a switched-off
// component still hears its trigger, and it would open the result layer.
void quietGameOnly(engine::SceneObject& o) {
    for (auto& c : o.components()) {
        engine::Component* p = c.get();
        if (dynamic_cast<Pass*>(p)) o.engine().destroy(*p);
        else if (dynamic_cast<SavePoint*>(p) || dynamic_cast<SavePointsManager*>(p) ||
                 dynamic_cast<LeftTrigger*>(p) || dynamic_cast<RightTrigger*>(p) || dynamic_cast<CenterTrigger*>(p))
            p->setEnabled(false);
    }
    for (auto& ch : o.children()) quietGameOnly(*ch);
}

bool overlaps(const engine::Bounds2D& a, engine::Vec2 min, engine::Vec2 max) {
    // A margin: a part reacts to a frog touching its edge.
    constexpr float m = 0.5f;
    return a.min.x <= max.x + m && a.max.x >= min.x - m && a.min.y <= max.y + m && a.max.y >= min.y - m;
}

// Objects that only draw (sprites with nothing under them) cost a simulated frame time and
// change nothing a jump meets.
void dropArt(engine::SceneObject& o) {
    for (auto& ch : o.children()) dropArt(*ch);
    if (!o.parent() || !o.children().empty() || o.components().empty()) return;
    for (auto& c : o.components())
        if (!dynamic_cast<engine::SpriteRenderer*>(c.get())) return;
    o.engine().destroy(o);
}

bool isMoving(const engine::SceneObject& o) {
    for (auto& c : o.components()) {
        engine::Component* p = c.get();
        if (dynamic_cast<MovablePlatform*>(p) || dynamic_cast<DestructiblePlatform*>(p) ||
            dynamic_cast<LiftTrigger*>(p) || dynamic_cast<Lift*>(p))
            return true;
    }
    return false;
}

bool hasMovingPart(const engine::SceneObject& o) {
    if (isMoving(o)) return true;
    for (auto& ch : o.children())
        if (hasMovingPart(*ch)) return true;
    return false;
}

// How near the frog's box may come to something left out; more than a step's travel.
constexpr float kNear = 3;
constexpr float kPartGap = 0.5f;

engine::Bounds2D grown(const engine::Bounds2D& b, float by) {
    return {{b.min.x - by, b.min.y - by}, {b.max.x + by, b.max.y + by}};
}

engine::Bounds2D boundsOf(engine::SceneObject& o, bool& any) {
    engine::Bounds2D out{};
    any = false;
    forEachObject(o, [&](engine::SceneObject& x) {
        for (auto* c : x.getComponents<engine::Collider2D>()) {
            const engine::Bounds2D b = c->bounds();
            if (!any) out = b;
            out.min = {std::min(out.min.x, b.min.x), std::min(out.min.y, b.min.y)};
            out.max = {std::max(out.max.x, b.max.x), std::max(out.max.y, b.max.y)};
            any = true;
        }
    });
    return out;
}

// Decoded templates and animations are kept: the frog and the moving parts are built for
// every jump, and decoding them again each time would cost more than the jump.
void keepDecoded(engine::AssetLoader& loader, const std::filesystem::path& root) {
    auto kept = std::make_shared<std::map<std::string, std::shared_ptr<engine::Asset>>>();
    loader.registerKind("template", [kept, root](const engine::CatalogEntry& e, std::string bytes,
                                                 std::string& error) -> std::shared_ptr<engine::Asset> {
        if (auto it = kept->find(e.address); it != kept->end()) return it->second;
        auto t = engine::TemplateAsset::parse(e.file.lexically_relative(root).generic_string(), bytes, error);
        if (t) (*kept)[e.address] = t;
        return t;
    });
    loader.registerKind("animation", [kept](const engine::CatalogEntry& e, std::string bytes,
                                            std::string& error) -> std::shared_ptr<engine::Asset> {
        if (auto it = kept->find(e.address); it != kept->end()) return it->second;
        auto a = engine::AnimationAsset::fromJson(bytes, error);
        if (a) (*kept)[e.address] = a;
        return a;
    });
}

template <class T>
bool hasComponent(engine::SceneObject& o) {
    bool found = false;
    forEachObject(o, [&](engine::SceneObject& x) { found = found || x.getComponent<T>() != nullptr; });
    return found;
}

} // namespace

SimulatedTower::SimulatedTower(const engine::AssetCatalog& catalog, const engine::TemplateAsset& towerTemplate,
                               const std::vector<MapNode>& maps) {
    // A simulated tower neither sees nor changes the registry and flags of a game that may
    // be set up in this process.
    GameStateScope gameState;
    eng = std::make_unique<engine::Engine>();
    GameEngineOptions setup;
    setup.catalog = catalog;
    GameEngine assembled = assembleGameEngine(*eng, std::move(setup));
    touch = assembled.touch;
    loader = assembled.loader;
    keepDecoded(*loader, catalog.root());

    tower = engine::instantiate(*eng, towerTemplate, nullptr, &error);
    if (!tower) return;
    // Maps are templates of their own: their references start at their own root.
    std::vector<std::pair<const MapNode*, engine::SceneObject*>> builtMaps;
    for (const MapNode& m : maps) {
        engine::SceneObject* at = tower;
        for (std::size_t i : m.at) {
            if (!at || i >= at->children().size()) {
                at = nullptr;
                break;
            }
            at = at->children()[i].get();
        }
        engine::SceneObject* built = at ? engine::instantiate(*eng, *m.map, at, &error) : nullptr;
        if (!built) {
            if (error.empty()) error = "the map of a TowerMap node has nowhere to go";
            eng->destroy(*tower);
            tower = nullptr;
            return;
        }
        builtMaps.push_back({&m, built});
    }
    forEachObject(*tower, [&](engine::SceneObject& o) {
        if (o.getComponent<Pass>()) goalPaths.push_back(o.path());
    });
    quietGameOnly(*tower);
    findParts(towerTemplate.root(), *tower);
    for (auto& [m, built] : builtMaps) findParts(m->map->root(), *built);
    for (Part& p : parts) {
        bool any = false;
        p.area = boundsOf(*p.built, any);
        p.moves = hasComponent<MovablePlatform>(*p.built);
        // A moving ledge shuttles between its start and a leg's length towards its side.
        p.sweep = p.area;
        forEachObject(*p.built, [&](engine::SceneObject& o) {
            auto* mp = o.getComponent<MovablePlatform>();
            if (!mp) return;
            const float leg = std::fabs(mp->moveMaxField);
            if (mp->startDir == MovablePlatformStartDir::Right) p.sweep.max.x = std::max(p.sweep.max.x, p.area.max.x + leg);
            else p.sweep.min.x = std::min(p.sweep.min.x, p.area.min.x - leg);
        });
    }
    collectGoals();
    for (Part& p : parts) {
        eng->destroy(*p.built);
        p.built = nullptr;
    }
    eng->runFrame(0);
    dropArt(*tower);
    findPieces(*tower);
    for (const std::string& path : goalPaths)
        if (engine::SceneObject* o = eng->findByPath(path))
            for (auto* c : o->getComponents<engine::Collider2D>()) goalColliders.push_back(c);
    frogTemplate = std::dynamic_pointer_cast<engine::TemplateAsset>(loader->loadNow("CharacterUnit", error));
    if (frogTemplate) eng->runFrame(0);
}

bool SimulatedTower::isGoal(const engine::SceneObject& o) const {
    return std::find(goalPaths.begin(), goalPaths.end(), o.path()) != goalPaths.end();
}

void SimulatedTower::collectGoals() {
    forEachObject(*tower, [&](engine::SceneObject& o) {
        if (!isGoal(o)) return;
        for (auto* c : o.getComponents<engine::Collider2D>()) {
            engine::Bounds2D b = c->bounds();
            goals.push_back({b.min, b.max});
        }
    });
}

void SimulatedTower::findParts(const nlohmann::ordered_json& node, engine::SceneObject& object) {
    auto kids = node.find("children");
    if (kids == node.end() || !kids->is_array()) return;
    const auto& objects = object.children();
    for (std::size_t i = 0; i < kids->size() && i < objects.size(); ++i) {
        const nlohmann::ordered_json& child = (*kids)[i];
        engine::SceneObject& built = *objects[i];
        if (!hasMovingPart(built)) continue;
        if (child.contains("template") || isMoving(built)) {
            std::string why;
            auto t = engine::TemplateAsset::parse("tower part " + built.path(), child.dump(), why);
            if (t) parts.push_back({&object, t, &built});
        } else {
            findParts(child, built);
        }
    }
}

void SimulatedTower::findPieces(engine::SceneObject& o) {
    for (auto& ch : o.children()) {
        engine::SceneObject& c = *ch;
        if (c.destroyRequested()) continue;
        bool any = false;
        const engine::Bounds2D area = boundsOf(c, any);
        if (!any) continue;
        if (c.getComponent<engine::Collider2D>()) {
            bool ground = false;
            forEachObject(c, [&](engine::SceneObject& x) { ground = ground || x.layer == groundLayer(); });
            pieces.push_back({&c, area, ground});
        } else {
            findPieces(c);
        }
    }
}

int SimulatedTower::groundLayer() const { return eng->layers().nameToLayer("Ground"); }

engine::SceneObject* SimulatedTower::rebuild(const JumpScope& scope, const RestState* from, std::string& why) {
    // A crumbling ledge under way is set up afresh.
    if (from)
        for (const CrumbleState& c : from->crumbles) changed(c.path);
    for (Piece& p : pieces) {
        const bool on = p.always || reachesInto(p.area, scope.lo, scope.hi);
        if (p.object->activeSelf() != on) p.object->setActive(on);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Part& p = parts[i];
        if (p.built && (!scope.parts[i] || p.dirty || p.moves)) {
            eng->destroy(*p.built);
            p.built = nullptr;
        }
    }
    eng->runFrame(0);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Part& p = parts[i];
        if (p.built || !scope.parts[i]) continue;
        p.built = engine::instantiate(*eng, *p.node, p.parent, &why);
        if (!p.built) return nullptr;
        quietGameOnly(*p.built);
        dropArt(*p.built);
        p.moves = hasComponent<MovablePlatform>(*p.built);
        p.dirty = false;
    }
    // A moving ledge takes its heading and leg end, and a crumbling ledge its counters,
    // from its fields when it starts: they are set to the moment's before the starts run.
    std::vector<std::pair<MovablePlatform*, float>> legs;
    std::vector<std::pair<DestructiblePlatform*, float>> crumbles;
    if (from) {
        for (const MoverPhase& m : from->movers) {
            engine::SceneObject* o = eng->findByPath(m.path);
            auto* mp = o ? o->getComponent<MovablePlatform>() : nullptr;
            if (!mp) continue;
            legs.push_back({mp, mp->moveMaxField});
            o->transform().setPosition(m.position);
            mp->startDir = m.dir > 0 ? MovablePlatformStartDir::Right : MovablePlatformStartDir::Left;
            // The leg under way is what is left of it; the legs after it are whole again.
            mp->moveMaxField = (m.target - m.position).xy().length();
        }
        for (const CrumbleState& c : from->crumbles) {
            engine::SceneObject* o = eng->findByPath(c.path);
            auto* dp = o ? o->getComponent<DestructiblePlatform>() : nullptr;
            if (!dp) continue;
            crumbles.push_back({dp, dp->disapearTime});
            changed(c.path);
            if (c.destructing) {
                dp->delayTime = -1;
                dp->disapearTime = c.disapearCounter;
            } else {
                dp->delayTime -= c.delayCounter;
            }
        }
    }
    eng->runFrame(0);
    for (auto& [mp, leg] : legs) mp->moveMaxField = leg;
    for (auto& [dp, t] : crumbles) dp->disapearTime = t;
    return engine::instantiate(*eng, *frogTemplate, nullptr, &why);
}

bool SimulatedTower::near(const engine::Bounds2D& frog, engine::Vec2 velocity, JumpScope& scope) {
    const engine::Bounds2D b = grown(frog, kNear);
    for (Piece& p : pieces)
        if (!p.object->activeSelf() && boxesMeet(p.area, b)) p.object->setActive(true);
    // Moving parts only where the frog can get within the next steps: a frog falling past
    // one along the wall does not need it.
    const float dt = engine::Engine::FixedDeltaTime;
    const float mx = 2 * std::fabs(velocity.x) * dt + kPartGap, my = 2 * std::fabs(velocity.y) * dt + kPartGap;
    const engine::Bounds2D c{{frog.min.x - mx, frog.min.y - my}, {frog.max.x + mx, frog.max.y + my}};
    bool all = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!scope.parts[i] && boxesMeet(parts[i].sweep, c)) {
            scope.parts[i] = 1;
            all = false;
        }
    }
    return all;
}

void SimulatedTower::touched(engine::Vec2 min, engine::Vec2 max) {
    for (Part& p : parts)
        if (p.built && overlaps(p.sweep, min, max)) p.dirty = true;
}

void SimulatedTower::changed(const std::string& path) {
    for (Part& p : parts)
        if (p.built && path.compare(0, p.built->path().size(), p.built->path()) == 0) p.dirty = true;
}

} // namespace hopspire::level
