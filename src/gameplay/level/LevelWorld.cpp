#include "gameplay/level/LevelWorld.h"

#include "gameplay/level/SupportRay.h"
#include "gameplay/level/WorkerPool.h"
#include "gameplay/tower/TowerMapReader.h"

#include "core/DynamicGameData.h"
#include "core/Game.h"
#include "core/GameComponents.h"
#include "gameplay/CenterTrigger.h"
#include "gameplay/DestructiblePlatform.h"
#include "gameplay/LeftTrigger.h"
#include "gameplay/Lift.h"
#include "gameplay/LiftTrigger.h"
#include "gameplay/MovablePlatform.h"
#include "gameplay/Pass.h"
#include "gameplay/PlayerController.h"
#include "gameplay/RightTrigger.h"
#include "gameplay/SavePoint.h"
#include "gameplay/SavePointsManager.h"
#include "platform/anim/AnimationAsset.h"
#include "platform/anim/AnimationComponents.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/UiComponents.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string_view>

namespace hopspire::level {

float Jump::charge() const {
    return std::clamp(PlayerController::kStartForce + PlayerController::kForceStep * static_cast<float>(holdSteps),
                      PlayerController::kMinForce, PlayerController::kMaxForce);
}

namespace {

// The game's managers and shared flags are process-wide; a simulated tower must neither see
// nor change those of a game that may be set up in this process.
struct GameStateGuard {
    Root* root = Game::root;
    DataMgr* dataMgr = Game::dataMgr;
    GameMgr* gameMgr = Game::gameMgr;
    EventMgr* evnetMgr = Game::evnetMgr;
    SceneMgr* sceneMgr = Game::sceneMgr;
    UnitMgr* unitMgr = Game::unitMgr;
    AudioMgr* audioMgr = Game::audioMgr;
    ResMgr* resMgr = Game::resMgr;
    PlatMgr* platMgr = Game::platMgr;
    SDKMgr* sdkMgr = Game::sdkMgr;
    UIMgr* uiMgr = Game::uiMgr;
    TimerComponent* timer = Game::timer;
    bool stop = DynamicGameData::StopPlayerInput;
    bool inLift = DynamicGameData::InLiftArea;

    GameStateGuard() {
        Game::root = nullptr;
        Game::dataMgr = nullptr;
        Game::gameMgr = nullptr;
        Game::evnetMgr = nullptr;
        Game::sceneMgr = nullptr;
        Game::unitMgr = nullptr;
        Game::audioMgr = nullptr;
        Game::resMgr = nullptr;
        Game::platMgr = nullptr;
        Game::sdkMgr = nullptr;
        Game::uiMgr = nullptr;
        Game::timer = nullptr;
        DynamicGameData::StopPlayerInput = false;
        DynamicGameData::InLiftArea = false;
    }
    ~GameStateGuard() {
        Game::root = root;
        Game::dataMgr = dataMgr;
        Game::gameMgr = gameMgr;
        Game::evnetMgr = evnetMgr;
        Game::sceneMgr = sceneMgr;
        Game::unitMgr = unitMgr;
        Game::audioMgr = audioMgr;
        Game::resMgr = resMgr;
        Game::platMgr = platMgr;
        Game::sdkMgr = sdkMgr;
        Game::uiMgr = uiMgr;
        Game::timer = timer;
        DynamicGameData::StopPlayerInput = stop;
        DynamicGameData::InLiftArea = inLift;
    }
};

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

template <class F>
void forEach(engine::SceneObject& o, F&& f) {
    f(o);
    for (auto& ch : o.children()) forEach(*ch, f);
}

bool overlaps(const engine::Bounds2D& a, engine::Vec2 min, engine::Vec2 max) {
    // A margin: a part reacts to a frog touching its edge.
    constexpr float m = 0.5f;
    return a.min.x <= max.x + m && a.max.x >= min.x - m && a.min.y <= max.y + m && a.max.y >= min.y - m;
}

} // namespace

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

// What a jump is simulated with. The still pieces that reach into a band of heights around
// the start are there from the start, and the others are switched on as the frog comes near
// them: they hold no state, so that is as good as having them all along. The moving parts
// are built only when chosen: one the frog comes near while it is left out makes the jump run
// again with it, built from the start, since its place depends on the time.
struct SimScope {
    float lo = -std::numeric_limits<float>::infinity();
    float hi = std::numeric_limits<float>::infinity();
    std::vector<char> parts;
};

// A map read for a TowerMap node: `at` is the node's place in the tower (child indices).
struct MapNode {
    std::vector<std::size_t> at;
    std::shared_ptr<engine::TemplateAsset> map;
};

namespace {

// Most jumps end on the ledge they start from or one or two above or below it.
constexpr float kBelow = 16, kAbove = 22;
// How near the frog's box may come to something left out; more than a step's travel.
constexpr float kNear = 3;
constexpr float kPartGap = 0.5f;

engine::Bounds2D grown(const engine::Bounds2D& b, float by) {
    return {{b.min.x - by, b.min.y - by}, {b.max.x + by, b.max.y + by}};
}
bool meets(const engine::Bounds2D& a, const engine::Bounds2D& b) {
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y;
}

bool reachesInto(const engine::Bounds2D& a, float lo, float hi) { return a.max.y >= lo && a.min.y <= hi; }

engine::Bounds2D boundsOf(engine::SceneObject& o, bool& any) {
    engine::Bounds2D out{};
    any = false;
    forEach(o, [&](engine::SceneObject& x) {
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

} // namespace

// The engine the simulations run in, with the still part of the tower built once: reading
// the level pieces costs far more than a jump. The parts with a state of their own (moving
// and crumbling ledges, the lift) are built afresh for every jump that comes near them, and
// so is the frog.
struct LevelWorld::Runner {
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

    Runner(const engine::AssetCatalog& catalog, const engine::TemplateAsset& towerTemplate,
           const std::vector<MapNode>& maps) {
        GameStateGuard guard;
        eng = std::make_unique<engine::Engine>();
        touch = &eng->addSystem<engine::Touchscreen>();
        eng->addSystem<engine::InputSystem>(*touch);
        loader = &eng->addSystem<engine::AssetLoader>(catalog, true);
        engine::registerAudioAssets(*loader);
        engine::registerAnimationAssets(*loader);
        keepDecoded(*loader, catalog.root());
        eng->addSystem<engine::Physics2D>();
        engine::AudioSystem::create(*eng, true);
        eng->addSystem<engine::TweenSystem>();
        eng->addSystem<engine::RenderContext>();
        auto& reg = eng->registry();
        engine::registerPhysicsComponents(reg);
        engine::registerAnimationComponents(reg);
        engine::registerAudioComponents(reg);
        engine::registerRenderComponents(reg);
        engine::ui::registerUiComponents(reg);
        registerGameComponents(reg);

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
        forEach(*tower, [&](engine::SceneObject& o) {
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
            forEach(*p.built, [&](engine::SceneObject& o) {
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

    template <class T>
    static bool hasComponent(engine::SceneObject& o) {
        bool found = false;
        forEach(o, [&](engine::SceneObject& x) { found = found || x.getComponent<T>() != nullptr; });
        return found;
    }

    bool isGoal(const engine::SceneObject& o) const {
        return std::find(goalPaths.begin(), goalPaths.end(), o.path()) != goalPaths.end();
    }

    void collectGoals() {
        forEach(*tower, [&](engine::SceneObject& o) {
            if (!isGoal(o)) return;
            for (auto* c : o.getComponents<engine::Collider2D>()) {
                engine::Bounds2D b = c->bounds();
                goals.push_back({b.min, b.max});
            }
        });
    }

    // Walks the tower's own nodes beside the objects they built; a node that is an instance
    // of a piece, or holds a moving part itself, is rebuilt whole.
    void findParts(const nlohmann::ordered_json& node, engine::SceneObject& object) {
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

    // The still objects with colliders, each with everything under it. The ground stays: the
    // frog measures its height above it however far down it is.
    void findPieces(engine::SceneObject& o) {
        for (auto& ch : o.children()) {
            engine::SceneObject& c = *ch;
            if (c.destroyRequested()) continue;
            bool any = false;
            const engine::Bounds2D area = boundsOf(c, any);
            if (!any) continue;
            if (c.getComponent<engine::Collider2D>()) {
                bool ground = false;
                forEach(c, [&](engine::SceneObject& x) { ground = ground || x.layer == groundLayer(); });
                pieces.push_back({&c, area, ground});
            } else {
                findPieces(c);
            }
        }
    }
    int groundLayer() const { return eng->layers().nameToLayer("Ground"); }

    // The still pieces near the start switched on and the others off, the chosen moving parts
    // built (back in their first state unless the frog never came near them) and the others
    // gone; then a new frog.
    engine::SceneObject* rebuild(const SimScope& scope, const RestState* from, std::string& why) {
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

    // The still pieces the frog comes near go on; the left-out moving parts it comes near are
    // chosen for the next run. False when there are such parts.
    bool near(const engine::Bounds2D& frog, engine::Vec2 velocity, SimScope& scope) {
        const engine::Bounds2D b = grown(frog, kNear);
        for (Piece& p : pieces)
            if (!p.object->activeSelf() && meets(p.area, b)) p.object->setActive(true);
        // Moving parts only where the frog can get within the next steps: a frog falling past
        // one along the wall does not need it.
        const float dt = engine::Engine::FixedDeltaTime;
        const float mx = 2 * std::fabs(velocity.x) * dt + kPartGap, my = 2 * std::fabs(velocity.y) * dt + kPartGap;
        const engine::Bounds2D c{{frog.min.x - mx, frog.min.y - my}, {frog.max.x + mx, frog.max.y + my}};
        bool all = true;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (!scope.parts[i] && meets(parts[i].sweep, c)) {
                scope.parts[i] = 1;
                all = false;
            }
        }
        return all;
    }

    // Marks the parts that the frog's path came near, or that a jump's set-up changed.
    void touched(engine::Vec2 min, engine::Vec2 max) {
        for (Part& p : parts)
            if (p.built && overlaps(p.sweep, min, max)) p.dirty = true;
    }
    void changed(const std::string& path) {
        for (Part& p : parts)
            if (p.built && path.compare(0, p.built->path().size(), p.built->path()) == 0) p.dirty = true;
    }
};

// One simulation on the runner's tower; the frog goes again at the end.
struct LevelWorld::Sim {
    GameStateGuard guard;
    engine::Engine* eng = nullptr;
    engine::Touchscreen* touch = nullptr;
    engine::SceneObject* tower = nullptr;
    engine::SceneObject* frog = nullptr;
    PlayerController* pc = nullptr;
    engine::Rigidbody2D* rb = nullptr;
    engine::Collider2D* frogCollider = nullptr;
    std::string error;

    Runner& runner;
    bool swept = false;
    engine::Vec2 sweepMin{}, sweepMax{};
    SimScope& scope;
    bool wider = false;

    Sim(Runner& r, SimScope& s, const RestState* from = nullptr)
        : eng(r.eng.get()), touch(r.touch), tower(r.tower), runner(r), scope(s) {
        error = runner.error;
        if (!tower || !runner.frogTemplate) return;
        frog = runner.rebuild(scope, from, error);
        if (!frog) return;
        pc = frog->getComponent<PlayerController>();
        rb = frog->getComponent<engine::Rigidbody2D>();
        frogCollider = frog->getComponent<engine::Collider2D>();
        if (!pc || !rb || !frogCollider) error = "the frog template has no controller, body or collider";
    }
    ~Sim() {
        touch->release();
        if (swept) runner.touched(sweepMin, sweepMax);
        if (frog) {
            // Off any ledge first: a ledge rebuilt for the next jump must not take the frog along.
            frog->transform().setParent(nullptr, true);
            eng->destroy(*frog);
        }
        eng->runFrame(0);
        DynamicGameData::frog = nullptr;
    }

    // The frog set down where `from` has it (the ledges were set up as they were then when
    // they were built); runs its start.
    void setUp(const RestState& from) {
        frog->transform().setPosition(from.frog);
        if (!from.carrier.empty())
            if (engine::SceneObject* c = eng->findByPath(from.carrier))
                frog->transform().setParent(&c->transform(), true);
        frog->setActive(true);
        DynamicGameData::frog = frog;
        eng->runFrame(0);
    }

    // As the game sees it: the goal's trigger touched in a physics step. Its box coming near
    // is not enough; a frog that falls back just short of it does not get there.
    bool inGoal() const {
        for (engine::Collider2D* g : runner.goalColliders)
            if (g->IsTouching(*frogCollider)) return true;
        return false;
    }

    void trace(int jumps, int n) const {
        const engine::Vec3 p = frog->transform().position();
        const engine::Vec2 v = rb->velocity();
        std::string movers;
        forEach(*tower, [&](engine::SceneObject& o) {
            auto* mp = o.getComponent<MovablePlatform>();
            if (!mp || !o.activeInHierarchy()) return;
            const engine::Vec3 q = o.transform().position();
            if (std::fabs(q.x - p.x) < 15 && std::fabs(q.y - p.y) < 15)
                movers += fmt::format(" {}=({:.4f},{:.4f} d{:.0f})", o.name, q.x, q.y, mp->direction().x);
        });
        engine::Log::info(fmt::format("trace: jump {} step +{} pos ({:.4f}, {:.4f}) rot {:.3f} vel ({:.4f}, {:.4f}) "
                                      "force {:.1f} hold {} jumping {} parent {}{}",
                                      jumps, n, p.x, p.y, frog->transform().rotation(), v.x, v.y, pc->jumpForce(),
                                      pc->IsHold(), pc->isJumping(),
                                      frog->transform().parent() ? frog->transform().parent()->object().name : "-",
                                      movers));
    }

    void step() {
        eng->runFrame(engine::Engine::FixedDeltaTime);
        const engine::Bounds2D b = frogCollider->bounds();
        if (!swept) {
            sweepMin = b.min;
            sweepMax = b.max;
            swept = true;
        }
        sweepMin = {std::min(sweepMin.x, b.min.x), std::min(sweepMin.y, b.min.y)};
        sweepMax = {std::max(sweepMax.x, b.max.x), std::max(sweepMax.y, b.max.y)};
        if (!runner.near(b, rb->velocity(), scope)) wider = true;
    }

    // The moving parts that are built as they are now; the others as they were at `from`.
    RestState capture(const RestState& from, int step) const {
        RestState s;
        s.frog = frog->transform().position();
        s.step = step;
        if (engine::Transform* p = frog->transform().parent()) s.carrier = p->object().path();
        forEach(*tower, [&](engine::SceneObject& o) {
            if (auto* mp = o.getComponent<MovablePlatform>())
                s.movers.push_back({o.path(), o.transform().position(), mp->direction().x, mp->targetPos()});
            if (auto* dp = o.getComponent<DestructiblePlatform>())
                if (dp->delayCounter() > 0 || dp->isDestructing())
                    s.crumbles.push_back({o.path(), dp->delayCounter(), dp->isDestructing(), dp->disapearCounter()});
        });
        auto built = [&](const std::string& path) { return eng->findByPath(path) != nullptr; };
        for (const MoverPhase& m : from.movers)
            if (!built(m.path)) s.movers.push_back(m);
        for (const CrumbleState& c : from.crumbles)
            if (!built(c.path)) s.crumbles.push_back(c);
        std::stable_sort(s.movers.begin(), s.movers.end(), [](auto& a, auto& b) { return a.path < b.path; });
        std::stable_sort(s.crumbles.begin(), s.crumbles.end(), [](auto& a, auto& b) { return a.path < b.path; });
        return s;
    }

    // What the frog stands on, as the climber sees it in the game. The rays can reach far
    // below what the jump came near: what they pass is switched on, or chosen for a run
    // again when it is a moving part (then `wider` is set and nothing found).
    void support(Landing& out) {
        auto* physics = eng->system<engine::Physics2D>();
        const engine::Vec3 p = frog->transform().position();
        const engine::Bounds2D feet = frogCollider->bounds();
        std::optional<engine::RaycastHit2D> hit;
        for (bool more = true; more;) {
            hit = supportUnder(*physics, *frog);
            const float bottom = hit ? hit->point.y : -std::numeric_limits<float>::infinity();
            const engine::Bounds2D ray{{feet.min.x, bottom}, {feet.max.x, p.y}};
            more = false;
            for (auto& piece : runner.pieces) {
                if (!piece.object->activeSelf() && meets(piece.area, ray)) {
                    piece.object->setActive(true);
                    more = true;
                }
            }
            for (std::size_t i = 0; i < runner.parts.size(); ++i) {
                if (!scope.parts[i] && meets(runner.parts[i].sweep, ray)) {
                    scope.parts[i] = 1;
                    wider = true;
                }
            }
            if (wider) return;
        }
        if (!hit || !hit->collider) return;
        engine::SceneObject& o = hit->collider->object();
        out.support = o.path();
        out.localX = localXOn(*hit, *frog);
    }
};

namespace {

// Plain bytes for the worker processes: floats go across bit for bit.
struct Writer {
    std::string out;
    template <class T>
    void raw(const T& v) {
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void str(const std::string& s) {
        raw(static_cast<std::uint32_t>(s.size()));
        out += s;
    }
    void vec(engine::Vec3 v) {
        raw(v.x);
        raw(v.y);
        raw(v.z);
    }
    void state(const RestState& s) {
        vec(s.frog);
        raw(s.step);
        raw(static_cast<std::uint32_t>(s.movers.size()));
        for (const MoverPhase& m : s.movers) {
            str(m.path);
            vec(m.position);
            raw(m.dir);
            vec(m.target);
        }
        raw(static_cast<std::uint32_t>(s.crumbles.size()));
        for (const CrumbleState& c : s.crumbles) {
            str(c.path);
            raw(c.delayCounter);
            raw(c.destructing);
            raw(c.disapearCounter);
        }
        str(s.carrier);
    }
};

struct Reader {
    std::string_view in;
    bool ok = true;
    template <class T>
    void raw(T& v) {
        if (in.size() < sizeof v) {
            ok = false;
            return;
        }
        std::memcpy(&v, in.data(), sizeof v);
        in.remove_prefix(sizeof v);
    }
    void str(std::string& s) {
        std::uint32_t n = 0;
        raw(n);
        if (!ok || in.size() < n) {
            ok = false;
            return;
        }
        s.assign(in.substr(0, n));
        in.remove_prefix(n);
    }
    void vec(engine::Vec3& v) {
        raw(v.x);
        raw(v.y);
        raw(v.z);
    }
    void state(RestState& s) {
        vec(s.frog);
        raw(s.step);
        std::uint32_t n = 0;
        raw(n);
        for (std::uint32_t i = 0; ok && i < n; ++i) {
            MoverPhase m;
            str(m.path);
            vec(m.position);
            raw(m.dir);
            vec(m.target);
            s.movers.push_back(std::move(m));
        }
        raw(n);
        for (std::uint32_t i = 0; ok && i < n; ++i) {
            CrumbleState c;
            str(c.path);
            raw(c.delayCounter);
            raw(c.destructing);
            raw(c.disapearCounter);
            s.crumbles.push_back(std::move(c));
        }
        str(s.carrier);
    }
};

// Puts the map of every node with a TowerMap component under that node, as a template of
// its own, and drops the component: the checker builds the tower without the game around it.
bool expandMaps(nlohmann::json& node, const engine::AssetCatalog& catalog, const std::string& level,
                std::vector<std::size_t>& at, std::vector<MapNode>& maps, std::string& error) {
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        for (auto it = comps->begin(); it != comps->end();) {
            if (!it->is_object() || it->value("type", "") != "TowerMap") {
                ++it;
                continue;
            }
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
            std::ifstream in(entry->file, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in && !in.eof()) {
                error = "map \"" + address + "\": cannot read " + entry->file.string();
                return false;
            }
            std::string why;
            auto tree = tower::readTowerMap(text, address, why);
            if (!tree) {
                error = why.empty() ? "map \"" + address + "\" cannot be read" : why;
                return false;
            }
            auto t = engine::TemplateAsset::parse(address, tree->dump(), why);
            if (!t) {
                error = why;
                return false;
            }
            maps.push_back({at, t});
            it = comps->erase(it);
        }
    }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array()) {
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

std::unique_ptr<LevelWorld> LevelWorld::create(const std::filesystem::path& assets, const nlohmann::json& tower,
                                               std::string& error) {
    return build(assets, tower, {}, error);
}

std::unique_ptr<LevelWorld> LevelWorld::build(const std::filesystem::path& assets, const nlohmann::json& tower,
                                              const std::string& level, std::string& error) {
    if (!tower.is_object()) {
        error = "the tower is not a JSON object";
        return nullptr;
    }
    auto catalog = engine::AssetCatalog::load(assets, error);
    if (!catalog) return nullptr;
    std::unique_ptr<LevelWorld> w(new LevelWorld());
    w->assets_ = assets;
    w->catalog_ = std::make_unique<engine::AssetCatalog>(std::move(*catalog));
    nlohmann::json tree = tower;
    tree.erase("components");
    std::vector<std::size_t> at;
    std::vector<MapNode> maps;
    if (!expandMaps(tree, *w->catalog_, level, at, maps, error)) return nullptr;
    if (!level.empty() && maps.empty()) {
        error = "the tower has no TowerMap node to read \"" + level + "\" into";
        return nullptr;
    }
    w->tower_ = engine::TemplateAsset::parse("tower", tree.dump(), error);
    if (!w->tower_) return nullptr;
    if (engine::Engine::exists()) {
        error = "another engine is running; the tower can only be simulated on its own";
        return nullptr;
    }
    w->runner_ = std::make_unique<Runner>(*w->catalog_, *w->tower_, maps);
    // Built once whole to see that it builds, and to learn its boxes and goal.
    SimScope whole;
    whole.parts.assign(w->runner_->parts.size(), 1);
    Sim sim(*w->runner_, whole);
    if (!sim.error.empty()) {
        error = sim.error;
        return nullptr;
    }
    w->towerName_ = sim.tower->name;
    if (w->runner_->goals.empty()) {
        error = "the tower has no goal area";
        return nullptr;
    }
    if (w->runner_->goalColliders.empty()) {
        error = "the tower's goal area is part of something that moves; the checker needs a still one";
        return nullptr;
    }
    forEach(*sim.tower, [&](engine::SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto* c : o.getComponents<engine::Collider2D>()) {
            const bool goal = w->runner_->isGoal(o);
            if (c->isTrigger && !goal) continue;
            engine::Bounds2D b = c->bounds();
            w->boxes_.push_back({b.min, b.max, c->isTrigger, o.getComponentInParent<MovablePlatform>() != nullptr});
        }
    });
    return w;
}

std::unique_ptr<LevelWorld> LevelWorld::fromCatalog(const std::filesystem::path& assets, const std::string& address,
                                                    std::string& error, const std::string& level) {
    auto catalog = engine::AssetCatalog::load(assets, error);
    if (!catalog) return nullptr;
    const engine::CatalogEntry* entry = catalog->find(address);
    if (!entry) {
        error = "no template \"" + address + "\" in the catalog";
        return nullptr;
    }
    std::ifstream in(entry->file);
    nlohmann::json tower = nlohmann::json::parse(in, nullptr, false);
    if (tower.is_discarded()) {
        error = entry->file.string() + ": not valid JSON";
        return nullptr;
    }
    return build(assets, tower, level, error);
}

LevelWorld::~LevelWorld() {
    // The workers go before the world they copied.
    pool_.reset();
}

Landing LevelWorld::settle(engine::Vec3 frog) {
    RestState s;
    s.frog = frog;
    return run(s, nullptr);
}

Landing LevelWorld::jump(const RestState& from, Jump j) { return run(from, &j); }

void LevelWorld::setWorkers(int workers) {
    if (workers == workers_) return;
    pool_.reset();
    workers_ = std::max(0, workers);
}

std::vector<Landing> LevelWorld::jumps(const std::vector<Task>& tasks) {
    std::vector<Landing> out;
    if (workers_ > 1 && !pool_ && tasks.size() > 1) {
        pool_ = std::make_unique<WorkerPool>(workers_, [this](const std::string& request) {
            Reader r{request};
            RestState from;
            Jump j;
            r.state(from);
            r.raw(j.right);
            r.raw(j.holdSteps);
            r.raw(j.waitSteps);
            Writer w;
            if (!r.ok) return w.out;
            const int widenedBefore = widened_;
            Landing l = run(from, &j);
            w.raw(static_cast<int>(l.kind));
            w.state(l.at);
            w.str(l.support);
            w.raw(l.localX);
            w.raw(widened_ - widenedBefore);
            return w.out;
        });
    }
    if (pool_ && pool_->size() > 0 && tasks.size() > 1) {
        std::vector<std::string> requests, answers;
        requests.reserve(tasks.size());
        for (const auto& [from, j] : tasks) {
            Writer w;
            w.state(from);
            w.raw(j.right);
            w.raw(j.holdSteps);
            w.raw(j.waitSteps);
            requests.push_back(std::move(w.out));
        }
        std::string error;
        if (pool_->run(requests, answers, error)) {
            for (const std::string& a : answers) {
                Reader r{a};
                Landing l;
                int kind = 0, widened = 0;
                r.raw(kind);
                r.state(l.at);
                r.str(l.support);
                r.raw(l.localX);
                r.raw(widened);
                l.kind = r.ok ? static_cast<Landing::Kind>(kind) : Landing::Kind::Lost;
                widened_ += widened;
                out.push_back(std::move(l));
            }
            simulations_ += static_cast<int>(tasks.size());
            return out;
        }
        engine::Log::error("level check: " + error + "; the jumps run here instead");
        pool_.reset();
        workers_ = 0;
    }
    for (const auto& [from, j] : tasks) out.push_back(jump(from, j));
    return out;
}

Landing LevelWorld::run(const RestState& from, const Jump* jump) {
    ++simulations_;
    SimScope scope;
    scope.parts.assign(runner_->parts.size(), 1);
    if (!whole_) {
        scope.lo = from.frog.y - kBelow;
        scope.hi = from.frog.y + kAbove;
        for (std::size_t i = 0; i < runner_->parts.size(); ++i)
            scope.parts[i] = reachesInto(runner_->parts[i].sweep, scope.lo, scope.hi);
    }
    for (;;) {
        bool wider = false;
        Landing out = runIn(from, jump, scope, wider);
        if (!wider) return out;
        ++widened_;
    }
}

Landing LevelWorld::runIn(const RestState& from, const Jump* jump, SimScope& scope, bool& wider) {
    Landing out;
    Sim sim(*runner_, scope, &from);
    if (!sim.error.empty()) return out;
    sim.setUp(from);

    int steps = 0;
    if (jump) {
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
    bool airborne = !jump;
    int still = 0;
    for (int i = 0; i < kMaxFlightSteps; ++i) {
        sim.step();
        ++steps;
        if (trace_) sim.trace(jump ? 1 : 0, 1);
        if (sim.wider) {
            wider = true;
            return out;
        }
        if (sim.inGoal()) {
            out.kind = Landing::Kind::Goal;
            out.at = sim.capture(from, from.step + steps);
            return out;
        }
        if (sim.pc->isJumping()) {
            airborne = true;
            still = 0;
        } else if (airborne && ++still >= kRestSteps) {
            out.kind = Landing::Kind::Rest;
            out.at = sim.capture(from, from.step + steps);
            sim.support(out);
            if (sim.wider) {
                wider = true;
                return Landing{};
            }
            if (out.support.empty()) out.kind = Landing::Kind::Lost;
            return out;
        }
    }
    wider = sim.wider;
    return out;
}

} // namespace hopspire::level
