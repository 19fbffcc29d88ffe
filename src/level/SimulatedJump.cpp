/*
 * Plays one jump of the frog on a tower shared between jumps, and finds out how much of that tower
 * the jump needs. The constructor rebuilds the tower's moving parts and the frog, setUp places the
 * frog, and step then advances the engine one fixed step at a time while inGoal, capture and
 * support read the outcome. A moving part that turns out to be needed but was not built is marked
 * in the caller's scope and sets `wider`; the jump then ran without it and has to be run again
 * with the grown scope. The destructor readies the tower for the next jump.
 */
#include "level/SimulatedJump.h"

#include "level/SimulatedTower.h"
#include "level/SupportRay.h"

#include "core/DynamicGameData.h"
#include "gameplay/DestructiblePlatform.h"
#include "gameplay/MovablePlatform.h"
#include "gameplay/PlayerController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace hopspire::level {

// On failure `error` says why and some pointers stay null; the other methods use them unchecked,
// so look at `error` before setUp.
SimulatedJump::SimulatedJump(SimulatedTower& w, JumpScope& s, const RestState* from)
    : eng(w.eng.get()), touch(w.touch), tower(w.tower), world(w), scope(s) {
    error = world.error;
    if (!tower || !world.frogTemplate) return;
    frog = world.rebuild(scope, from, error);
    if (!frog) return;
    pc = frog->getComponent<PlayerController>();
    rb = frog->getComponent<engine::Rigidbody2D>();
    frogCollider = frog->getComponent<engine::Collider2D>();
    if (!pc || !rb || !frogCollider) error = "the frog template has no controller, body or collider";
}

SimulatedJump::~SimulatedJump() {
    touch->release();
    // Built parts the frog's sweep came near are marked dirty, so the next rebuild makes them anew
    // instead of reusing what this jump may have altered.
    if (swept) world.touched(sweepMin, sweepMax);
    if (frog) {
        // Off any ledge first: a ledge rebuilt for the next jump must not take the frog along.
        frog->transform().setParent(nullptr, true);
        eng->destroy(*frog);
    }
    // destroy is a request; a zero-length frame lets it take effect without moving the simulation
    // on.
    eng->runFrame(0);
    DynamicGameData::frog = nullptr;
}

void SimulatedJump::setUp(const RestState& from) {
    frog->transform().setPosition(from.frog);
    if (!from.carrier.empty())
        if (engine::SceneObject* c = eng->findByPath(from.carrier))
            frog->transform().setParent(&c->transform(), true);
    frog->setActive(true);
    DynamicGameData::frog = frog;
    eng->runFrame(0);
}

bool SimulatedJump::inGoal() const {
    for (engine::Collider2D* g : world.goalColliders)
        if (g->IsTouching(*frogCollider)) return true;
    return false;
}

void SimulatedJump::trace(int jumps, int n) const {
    const engine::Vec3 p = frog->transform().position();
    const engine::Vec2 v = rb->velocity();
    std::string movers;
    forEachObject(*tower, [&](engine::SceneObject& o) {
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

void SimulatedJump::step() {
    eng->runFrame(engine::Engine::FixedDeltaTime);
    const engine::Bounds2D b = frogCollider->bounds();
    // The first box seeds the sweep. Merged into the zeroed corners, a box from (4, 90) to (5, 91)
    // would stretch it down to (0, 0).
    if (!swept) {
        sweepMin = b.min;
        sweepMax = b.max;
        swept = true;
    }
    sweepMin = {std::min(sweepMin.x, b.min.x), std::min(sweepMin.y, b.min.y)};
    sweepMax = {std::max(sweepMax.x, b.max.x), std::max(sweepMax.y, b.max.y)};
    // near marks the part in the scope as it reports it and returns true for it from then on, so
    // `wider` is set here and never cleared.
    if (!world.near(b, rb->velocity(), scope)) wider = true;
}

RestState SimulatedJump::capture(const RestState& from, int step) const {
    RestState s;
    s.frog = frog->transform().position();
    s.step = step;
    if (engine::Transform* p = frog->transform().parent()) s.carrier = p->object().path();
    forEachObject(*tower, [&](engine::SceneObject& o) {
        if (auto* mp = o.getComponent<MovablePlatform>())
            s.movers.push_back({o.path(), o.transform().position(), mp->direction().x, mp->targetPos()});
        // A ledge not yet crumbling is left out: rebuilt from its template, it starts in that
        // state anyway.
        if (auto* dp = o.getComponent<DestructiblePlatform>())
            if (dp->delayCounter() > 0 || dp->isDestructing())
                s.crumbles.push_back({o.path(), dp->delayCounter(), dp->isDestructing(), dp->disapearCounter()});
    });
    // An entry of `from` is carried over when its path finds no object, since this jump cannot
    // have changed that part.
    auto built = [&](const std::string& path) { return eng->findByPath(path) != nullptr; };
    for (const MoverPhase& m : from.movers)
        if (!built(m.path)) s.movers.push_back(m);
    for (const CrumbleState& c : from.crumbles)
        if (!built(c.path)) s.crumbles.push_back(c);
    // Carried entries were appended last; sorting by path makes the order independent of which
    // parts were built.
    std::stable_sort(s.movers.begin(), s.movers.end(), [](auto& a, auto& b) { return a.path < b.path; });
    std::stable_sort(s.crumbles.begin(), s.crumbles.end(), [](auto& a, auto& b) { return a.path < b.path; });
    return s;
}

void SimulatedJump::support(Landing& out) {
    auto* physics = eng->system<engine::Physics2D>();
    const engine::Vec3 p = frog->transform().position();
    const engine::Bounds2D feet = frogCollider->bounds();
    std::optional<engine::RaycastHit2D> hit;
    // A piece switched on may lie nearer than the hit, so the ray is cast again. With the frog at
    // y 50 and a hit at 20, a piece at 35 is switched on and can become the next hit. Each repeat
    // has switched on at least one piece, so the loop ends.
    for (bool more = true; more;) {
        hit = supportUnder(*physics, *frog);
        // With no hit the box reaches down without end, taking in whatever lies below the feet.
        const float bottom = hit ? hit->point.y : -std::numeric_limits<float>::infinity();
        const engine::Bounds2D ray{{feet.min.x, bottom}, {feet.max.x, p.y}};
        more = false;
        for (auto& piece : world.pieces) {
            if (!piece.object->activeSelf() && boxesMeet(piece.area, ray)) {
                piece.object->setActive(true);
                more = true;
            }
        }
        for (std::size_t i = 0; i < world.parts.size(); ++i) {
            if (!scope.parts[i] && boxesMeet(world.parts[i].sweep, ray)) {
                scope.parts[i] = 1;
                wider = true;
            }
        }
        // Checked after the whole list, so one further run can build all the parts this ray met.
        if (wider) return;
    }
    if (!hit || !hit->collider) return;
    engine::SceneObject& o = hit->collider->object();
    out.support = o.path();
    out.localX = localXOn(*hit, *frog);
}

} // namespace hopspire::level
