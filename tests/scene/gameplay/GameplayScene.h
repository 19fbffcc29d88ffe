#pragma once
#include "audio/AudioMgr.h"
#include "boot/GameEngine.h"
#include "core/GameState.h"
#include "core/AdsData.h"
#include "core/DynamicGameData.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/ScoreData.h"
#include "data/DataMgr.h"
#include "gameplay/ZoneCameras.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "resources/ResMgr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace gameplay_test {

using namespace engine;
using namespace hopspire;

// The silent backend, telling what reaches it: "play:" or "loop:" for a source's own clip,
// "once:" for a one-shot laid over it, "stop" for each sound that is stopped while it plays.
class RecordingAudioBackend : public AudioBackend {
public:
    RecordingAudioBackend(std::vector<std::string>& log, std::function<const AudioSource*()> effect)
        : log_(log), effect_(std::move(effect)), inner_(makeSilentAudioBackend()) {}
    const char* name() const override { return "recording"; }
    Voice start(const std::shared_ptr<const AudioClip>& clip, bool loop, float gain) override {
        const AudioSource* src = effect_();
        const bool own = src && src->clip == clip && src->loop == loop;
        log_.push_back((own ? (loop ? "loop:" : "play:") : "once:") + clip->name);
        return inner_->start(clip, loop, gain);
    }
    void stop(Voice v) override {
        if (inner_->alive(v)) log_.push_back("stop");
        inner_->stop(v);
    }
    void pause(Voice v) override { inner_->pause(v); }
    void resume(Voice v) override { inner_->resume(v); }
    void setGain(Voice v, float g) override { inner_->setGain(v, g); }
    void setLoop(Voice v, bool l) override { inner_->setLoop(v, l); }
    bool playing(Voice v) const override { return inner_->playing(v); }
    bool alive(Voice v) const override { return inner_->alive(v); }
    float position(Voice v) const override { return inner_->position(v); }
    void advance(float dt) override { inner_->advance(dt); }

private:
    std::vector<std::string>& log_;
    std::function<const AudioSource*()> effect_;
    std::unique_ptr<AudioBackend> inner_;
};

inline std::shared_ptr<AudioClip> gameClip(const std::string& name) {
    std::ifstream in(std::string(HOPSPIRE_ASSETS_DIR) + "/sounds/" + name + ".wav", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string error;
    auto clip = AudioClip::fromWav(bytes.str(), name, error);
    EXPECT_TRUE(clip) << name << ": " << error;
    return clip;
}

// A headless engine with real physics, the event bus, a fresh save record and the audio
// manager with the game's clips wired into the registry; records events, offers and the
// sounds that reached the audio backend.
class GameplayScene : public ::testing::Test {
public:
    // The registry and the run's flags of this test alone.
    GameStateScope gameState;
    // Declared before the engine: objects are torn down first and may still talk to them.
    EventMgr bus;
    DataMgr data;
    ResMgr res;
    AudioMgr audio;
    std::vector<std::string> sounds;
    Engine engine;
    GameEngine assembled = assembleGameEngine(engine, recordingSounds());
    Physics2D& physics = *engine.system<Physics2D>();
    AudioSystem& soundSystem = *engine.system<AudioSystem>();

    struct Sent {
        EEvent evt;
        float fixedTime;
        int height;
    };
    std::vector<Sent> sent;
    std::vector<AdsData> offers;
    std::vector<float> offerTimes;

    void SetUp() override {
        bus.init();
        Game::evnetMgr = &bus;
        Game::dataMgr = &data;
        Game::resMgr = &res;
        Game::audioMgr = &audio;
        for (const char* clip : {"savePoint", "liftRun"}) res.clipDic[clip] = gameClip(clip);
        SceneObject& host = engine.createObject("root");
        audio.effect = &host.addComponent<AudioSource>();
        audio.music = &host.addComponent<AudioSource>();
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
    }
    void TearDown() override { gameState.restore(); }

    // No catalog (the test hands over what it needs); the sounds that reach the backend are kept.
    GameEngineOptions recordingSounds() {
        GameEngineOptions o;
        o.audio = std::make_unique<RecordingAudioBackend>(sounds, [this] { return audio.effect.get(); });
        return o;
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
