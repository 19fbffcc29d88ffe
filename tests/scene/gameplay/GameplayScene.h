#pragma once
#include "core/AdsData.h"
#include "core/DynamicGameData.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/ScoreData.h"
#include "data/DataMgr.h"
#include "gameplay/GameplayHooks.h"
#include "gameplay/ZoneCameras.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace gameplay_test {

using namespace engine;
using namespace hopspire;

// A headless engine with real physics, the event bus and a fresh save record wired into the
// registry; records events, offers and the sounds the gameplay asked for.
class GameplayScene : public ::testing::Test {
public:
    // Declared before the engine: objects are torn down first and may still talk to them.
    EventMgr bus;
    DataMgr data;
    Engine engine;
    Physics2D& physics = engine.addSystem<Physics2D>();

    struct Sent {
        EEvent evt;
        float fixedTime;
        int height;
    };
    std::vector<Sent> sent;
    std::vector<AdsData> offers;
    std::vector<float> offerTimes;
    std::vector<std::string> sounds;
    std::vector<std::pair<std::string, bool>> animatorBools;
    int clipPlays = 0;

    void SetUp() override {
        bus.init();
        Game::evnetMgr = &bus;
        Game::dataMgr = &data;
        DynamicGameData::frog = nullptr;
        DynamicGameData::StopPlayerInput = false;
        DynamicGameData::InLiftArea = false;
        for (EEvent e : {EEvent::ScoreChange, EEvent::PopChessTip, EEvent::RestartGame}) {
            bus.addListener(e, &sent, [this, e](BaseData* d) {
                auto* score = dynamic_cast<ScoreData*>(d);
                sent.push_back({e, engine.fixedTime(), score ? score->height : 0});
            });
        }
        bus.addListener(EEvent::PopAds, &offers, [this](BaseData* d) {
            auto* offer = dynamic_cast<AdsData*>(d);
            ASSERT_NE(offer, nullptr);
            offers.push_back(*offer);
            offerTimes.push_back(engine.fixedTime());
        });
        GameplayHooks::playEffectOnce = [this](const std::string& c) { sounds.push_back("once:" + c); };
        GameplayHooks::playEffect = [this](const std::string& c, bool loop) {
            sounds.push_back((loop ? "loop:" : "play:") + c);
        };
        GameplayHooks::stopEffect = [this] { sounds.push_back("stop"); };
        GameplayHooks::setAnimatorBool = [this](SceneObject&, std::string_view p, bool v) {
            animatorBools.emplace_back(std::string(p), v);
        };
        GameplayHooks::playDefaultClip = [this](SceneObject&) { ++clipPlays; };
    }
    void TearDown() override {
        Game::evnetMgr = nullptr;
        Game::dataMgr = nullptr;
        Game::uiMgr = nullptr;
        ZoneCameras::rigOverride = nullptr;
        DynamicGameData::frog = nullptr;
        GameplayHooks::playEffectOnce = nullptr;
        GameplayHooks::playEffect = nullptr;
        GameplayHooks::stopEffect = nullptr;
        GameplayHooks::setAnimatorBool = nullptr;
        GameplayHooks::playDefaultClip = nullptr;
    }

    SaveData& save() { return data.SaveData(); }

    int count(EEvent e) const {
        int n = 0;
        for (auto& s : sent) n += s.evt == e;
        return n;
    }
    std::vector<int> heights() const {
        std::vector<int> h;
        for (auto& s : sent)
            if (s.evt == EEvent::ScoreChange) h.push_back(s.height);
        return h;
    }

    SceneObject& object(const std::string& name, Vec2 pos, SceneObject* parent = nullptr) {
        SceneObject& o = engine.createObject(name, parent);
        o.transform().setPosition(Vec3(pos));
        return o;
    }
    BoxCollider2D& box(const std::string& name, Vec2 center, Vec2 size, const char* layerName = "Default",
                       bool trigger = false, SceneObject* parent = nullptr) {
        SceneObject& o = object(name, center, parent);
        o.layer = engine.layers().nameToLayer(layerName);
        auto& c = o.addComponent<BoxCollider2D>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    BoxCollider2D& ground(const std::string& name, Vec2 center, Vec2 size) {
        return box(name, center, size, "Ground");
    }
    // The frog: a 1 x 1 body tagged "Player" on the "Player" layer. A kinematic frog stays
    // where the test puts it, with a velocity of exactly 0.
    Rigidbody2D& frog(Vec2 pos, bool kinematic = false) {
        SceneObject& o = object("frog", pos);
        o.tag = "Player";
        o.layer = engine.layers().nameToLayer("Player");
        auto& rb = o.addComponent<Rigidbody2D>();
        rb.freezeRotation = true;
        if (kinematic) rb.bodyType = RigidbodyType2D::Kinematic;
        o.addComponent<BoxCollider2D>().size = {1, 1};
        return rb;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(1.0f / 60.0f);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // One frame of exactly one physics step.
    void step() { engine.runFrame(Engine::FixedDeltaTime); }
};

} // namespace gameplay_test
