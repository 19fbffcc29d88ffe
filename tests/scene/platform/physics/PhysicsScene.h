/*
 * Shared ground for the physics tests: a fixture that owns an engine with physics added, short
 * builders for static boxes and dynamic bodies, and a component that logs callbacks. A test places
 * its objects, lets time pass through frames() or seconds(), then reads the log or queries
 * physics. The builders hand back references to components that live in the fixture's engine, so a
 * test that destroys an object must not touch its reference afterwards.
 */
#pragma once
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace physics_test {

using namespace engine;

// Writes down every physics callback its object hears.
struct Recorder : Component {
    struct Entry {
        std::string kind;
        std::string other;
        std::string otherTag;
        float fixedTime;
        Vec2 normal{};
        Vec2 relativeVelocity{};
        bool hadContacts = false;
    };
    std::vector<Entry> entries;
    // Runs after an entry is written, so a test can react inside the callback.
    std::function<void(const std::string& kind, Collider2D& other)> react;

    int count(const std::string& kind) const {
        int n = 0;
        for (auto& e : entries) n += e.kind == kind;
        return n;
    }
    // Keeps the order of arrival, so a test can compare the whole sequence and catch an extra or
    // misplaced callback that count() would not place.
    std::vector<std::string> kinds() const {
        std::vector<std::string> k;
        for (auto& e : entries) k.push_back(e.kind);
        return k;
    }

    // Trigger callbacks pass no collision, so their entries keep the default normal and velocity.
    // The entry is stored before react runs, so a reaction that calls count() already sees the
    // callback it is handling.
    void add(const std::string& kind, Collider2D& other, const Collision2D* c = nullptr) {
        Entry e{kind, other.object().name, other.object().tag, engine().fixedTime()};
        if (c) {
            e.hadContacts = !c->contacts.empty();
            // An exit can arrive with no contact points, so the first one is read only when there
            // is one.
            if (e.hadContacts) e.normal = c->contacts[0].normal;
            e.relativeVelocity = c->relativeVelocity;
        }
        entries.push_back(e);
        if (react) react(kind, other);
    }
    void onTriggerEnter2D(Collider2D& o) override { add("triggerEnter", o); }
    void onTriggerStay2D(Collider2D& o) override { add("triggerStay", o); }
    void onTriggerExit2D(Collider2D& o) override { add("triggerExit", o); }
    void onCollisionEnter2D(const Collision2D& c) override { add("collisionEnter", *c.collider, &c); }
    void onCollisionExit2D(const Collision2D& c) override { add("collisionExit", *c.collider, &c); }
};

class PhysicsScene : public ::testing::Test {
protected:
    Engine engine;
    // Must stay below engine: members are initialised in order of declaration, and this reference
    // comes from it.
    Physics2D& physics = engine.addSystem<Physics2D>();

    int layer(const char* name) const { return engine.layers().nameToLayer(name); }
    unsigned mask(std::initializer_list<std::string_view> names) const { return engine.layers().mask(names); }

    SceneObject& object(const std::string& name, Vec2 pos, SceneObject* parent = nullptr) {
        SceneObject& o = engine.createObject(name, parent);
        o.transform().setPosition(Vec3(pos));
        return o;
    }
    // A static box: a collider with no body anywhere above it.
    BoxCollider2D& ground(const std::string& name, Vec2 center, Vec2 size, const char* layerName = "Ground") {
        SceneObject& o = object(name, center);
        o.layer = layer(layerName);
        auto& c = o.addComponent<BoxCollider2D>();
        c.size = size;
        return c;
    }
    Rigidbody2D& dynamicBox(const std::string& name, Vec2 center, Vec2 size = {1, 1}) {
        SceneObject& o = object(name, center);
        auto& rb = o.addComponent<Rigidbody2D>();
        o.addComponent<BoxCollider2D>().size = size;
        return rb;
    }
    Rigidbody2D& ball(const std::string& name, Vec2 center, float radius = 0.25f) {
        SceneObject& o = object(name, center);
        auto& rb = o.addComponent<Rigidbody2D>();
        o.addComponent<CircleCollider2D>().radius = radius;
        return rb;
    }
    void frames(int n) {
        // Sixty frames a second against fifty physics steps leaves some frames without a step; two
        // frames, 0.033 s, cover at least one step of 0.02 s.
        for (int i = 0; i < n; ++i) engine.runFrame(1.0f / 60.0f);
    }
    // Adding a half rounds to the nearest frame: 0.33 s is 19.8 frames and runs 20, where plain
    // truncation would run 19.
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
};

} // namespace physics_test
