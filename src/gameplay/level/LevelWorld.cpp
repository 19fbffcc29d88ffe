#include "gameplay/level/LevelWorld.h"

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

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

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
// they change nothing a jump meets.
void quietGameOnly(engine::SceneObject& o) {
    for (auto& c : o.components()) {
        engine::Component* p = c.get();
        if (dynamic_cast<Pass*>(p) || dynamic_cast<SavePoint*>(p) || dynamic_cast<SavePointsManager*>(p) ||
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

// The engine the simulations run in, with the still part of the tower built once: reading
// the level pieces costs far more than a jump. The parts with a state of their own (moving
// and crumbling ledges, the lift) are built afresh for every jump, and so is the frog.
struct LevelWorld::Runner {
    struct Part {
        engine::SceneObject* parent = nullptr;
        std::shared_ptr<engine::TemplateAsset> node;
        engine::SceneObject* built = nullptr;
        // Where its colliders and areas are; a part the frog never came near keeps its state.
        engine::Bounds2D area{};
        bool moves = false;
        bool dirty = true;
    };
    std::unique_ptr<engine::Engine> eng;
    engine::Touchscreen* touch = nullptr;
    engine::AssetLoader* loader = nullptr;
    engine::SceneObject* tower = nullptr;
    std::shared_ptr<engine::TemplateAsset> frogTemplate;
    std::vector<Part> parts;
    std::string error;

    Runner(const engine::AssetCatalog& catalog, const engine::TemplateAsset& towerTemplate) {
        GameStateGuard guard;
        eng = std::make_unique<engine::Engine>();
        touch = &eng->addSystem<engine::Touchscreen>();
        eng->addSystem<engine::InputSystem>(*touch);
        loader = &eng->addSystem<engine::AssetLoader>(catalog, true);
        engine::registerAudioAssets(*loader);
        engine::registerAnimationAssets(*loader);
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
        quietGameOnly(*tower);
        findParts(towerTemplate.root(), *tower);
        for (Part& p : parts) {
            eng->destroy(*p.built);
            p.built = nullptr;
        }
        dropArt(*tower);
        frogTemplate = std::dynamic_pointer_cast<engine::TemplateAsset>(loader->loadNow("CharacterUnit", error));
        if (frogTemplate) eng->runFrame(0);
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

    // The moving parts back in their first state, and a new frog.
    engine::SceneObject* rebuild(std::string& why) {
        for (Part& p : parts)
            if (p.built && (p.dirty || p.moves)) eng->destroy(*p.built);
        eng->runFrame(0);
        for (Part& p : parts) {
            if (!(p.dirty || p.moves) && p.built) continue;
            p.built = engine::instantiate(*eng, *p.node, p.parent, &why);
            if (!p.built) return nullptr;
            quietGameOnly(*p.built);
            dropArt(*p.built);
            p.moves = false;
            p.dirty = false;
            bool first = true;
            forEach(*p.built, [&](engine::SceneObject& o) {
                if (o.getComponent<MovablePlatform>()) p.moves = true;
                for (auto* c : o.getComponents<engine::Collider2D>()) {
                    engine::Bounds2D b = c->bounds();
                    if (first) p.area = b;
                    p.area.min = {std::min(p.area.min.x, b.min.x), std::min(p.area.min.y, b.min.y)};
                    p.area.max = {std::max(p.area.max.x, b.max.x), std::max(p.area.max.y, b.max.y)};
                    first = false;
                }
            });
        }
        eng->runFrame(0);
        return engine::instantiate(*eng, *frogTemplate, nullptr, &why);
    }

    // Marks the parts that the frog's path came near, or that a jump's set-up changed.
    void touched(engine::Vec2 min, engine::Vec2 max) {
        for (Part& p : parts)
            if (overlaps(p.area, min, max)) p.dirty = true;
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
    std::vector<std::pair<engine::Vec2, engine::Vec2>> goals;
    std::string error;

    Runner& runner;
    bool swept = false;
    engine::Vec2 sweepMin{}, sweepMax{};

    explicit Sim(Runner& r) : eng(r.eng.get()), touch(r.touch), tower(r.tower), runner(r) {
        error = runner.error;
        if (!tower || !runner.frogTemplate) return;
        frog = runner.rebuild(error);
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

    void collectGoals() {
        forEach(*tower, [&](engine::SceneObject& o) {
            if (!o.getComponent<Pass>()) return;
            for (auto* c : o.getComponents<engine::Collider2D>()) {
                engine::Bounds2D b = c->bounds();
                goals.push_back({b.min, b.max});
            }
        });
    }

    // Puts the moving and crumbling ledges where `from` had them; runs the starts.
    void setUp(const RestState& from) {
        std::vector<std::pair<MovablePlatform*, float>> legs;
        for (const MoverPhase& m : from.movers) {
            engine::SceneObject* o = eng->findByPath(m.path);
            auto* mp = o ? o->getComponent<MovablePlatform>() : nullptr;
            if (!mp) continue;
            legs.push_back({mp, mp->moveMaxField});
            o->transform().setPosition(m.position);
            mp->startDir = m.dir > 0 ? MovablePlatformStartDir::Right : MovablePlatformStartDir::Left;
            // The leg under way is what is left of it; the legs after it are whole again.
            mp->moveMaxField = (m.target - m.position).xy().length();
        }
        std::vector<std::pair<DestructiblePlatform*, float>> crumbles;
        for (const CrumbleState& c : from.crumbles) {
            engine::SceneObject* o = eng->findByPath(c.path);
            auto* dp = o ? o->getComponent<DestructiblePlatform>() : nullptr;
            if (!dp) continue;
            crumbles.push_back({dp, dp->disapearTime});
            runner.changed(c.path);
            if (c.destructing) {
                dp->delayTime = -1;
                dp->disapearTime = c.disapearCounter;
            } else {
                dp->delayTime -= c.delayCounter;
            }
        }
        frog->transform().setPosition(from.frog);
        frog->setActive(true);
        DynamicGameData::frog = frog;
        eng->runFrame(0);
        for (auto& [mp, leg] : legs) mp->moveMaxField = leg;
        for (auto& [dp, t] : crumbles) dp->disapearTime = t;
    }

    bool inGoal() const {
        const engine::Bounds2D b = frogCollider->bounds();
        for (auto& [min, max] : goals)
            if (overlaps(b, min, max)) return true;
        return false;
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
    }

    RestState capture(int step) const {
        RestState s;
        s.frog = frog->transform().position();
        s.step = step;
        forEach(*tower, [&](engine::SceneObject& o) {
            if (auto* mp = o.getComponent<MovablePlatform>())
                s.movers.push_back({o.path(), o.transform().position(), mp->direction().x, mp->targetPos()});
            if (auto* dp = o.getComponent<DestructiblePlatform>())
                if (dp->delayCounter() > 0 || dp->isDestructing())
                    s.crumbles.push_back({o.path(), dp->delayCounter(), dp->isDestructing(), dp->disapearCounter()});
        });
        return s;
    }

    void support(Landing& out) const {
        auto* physics = eng->system<engine::Physics2D>();
        const unsigned mask = ~(1u << static_cast<unsigned>(frog->layer));
        const engine::Vec3 p = frog->transform().position();
        auto hit = physics->raycast(p.xy(), {0, -1}, engine::Physics2D::Infinity, mask);
        if (!hit || !hit->collider) return;
        engine::SceneObject& o = hit->collider->object();
        out.support = o.path();
        out.localX = p.x - o.transform().position().x;
    }
};

std::unique_ptr<LevelWorld> LevelWorld::create(const std::filesystem::path& assets, const nlohmann::json& tower,
                                               std::string& error) {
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
    w->tower_ = engine::TemplateAsset::parse("tower", tree.dump(), error);
    if (!w->tower_) return nullptr;
    if (engine::Engine::exists()) {
        error = "another engine is running; the tower can only be simulated on its own";
        return nullptr;
    }
    w->runner_ = std::make_unique<Runner>(*w->catalog_, *w->tower_);
    // Built once to see that it builds, and to learn its boxes and goal.
    Sim sim(*w->runner_);
    if (!sim.error.empty()) {
        error = sim.error;
        return nullptr;
    }
    w->towerName_ = sim.tower->name;
    sim.collectGoals();
    if (sim.goals.empty()) {
        error = "the tower has no goal area";
        return nullptr;
    }
    forEach(*sim.tower, [&](engine::SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto* c : o.getComponents<engine::Collider2D>()) {
            if (c->isTrigger && !o.getComponent<Pass>()) continue;
            engine::Bounds2D b = c->bounds();
            w->boxes_.push_back({b.min, b.max, c->isTrigger, o.getComponentInParent<MovablePlatform>() != nullptr});
        }
    });
    return w;
}

std::unique_ptr<LevelWorld> LevelWorld::fromCatalog(const std::filesystem::path& assets, const std::string& address,
                                                    std::string& error) {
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
    return create(assets, tower, error);
}

LevelWorld::~LevelWorld() = default;

Landing LevelWorld::settle(engine::Vec3 frog) {
    RestState s;
    s.frog = frog;
    return run(s, nullptr);
}

Landing LevelWorld::jump(const RestState& from, Jump j) { return run(from, &j); }

Landing LevelWorld::run(const RestState& from, const Jump* jump) {
    Landing out;
    ++simulations_;
    Sim sim(*runner_);
    if (!sim.error.empty()) return out;
    sim.collectGoals();
    sim.setUp(from);

    int steps = 0;
    if (jump) {
        sim.touch->press(jump->right ? kRightTouch : kLeftTouch);
        for (int i = 0; i < jump->holdSteps; ++i, ++steps) sim.step();
        sim.touch->release();
    }
    bool airborne = !jump;
    int still = 0;
    for (int i = 0; i < kMaxFlightSteps; ++i) {
        sim.step();
        ++steps;
        if (sim.inGoal()) {
            out.kind = Landing::Kind::Goal;
            out.at = sim.capture(from.step + steps);
            return out;
        }
        if (sim.pc->isJumping()) {
            airborne = true;
            still = 0;
        } else if (airborne && ++still >= kRestSteps) {
            out.kind = Landing::Kind::Rest;
            out.at = sim.capture(from.step + steps);
            sim.support(out);
            if (out.support.empty()) out.kind = Landing::Kind::Lost;
            return out;
        }
    }
    return out;
}

} // namespace hopspire::level
