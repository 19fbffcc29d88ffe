#pragma once
#include "audio/AudioMgr.h"
#include "boot/GameEngine.h"
#include "core/GameState.h"
#include "core/DynamicGameData.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/TUnit.h"
#include "data/DataMgr.h"
#include "data/TableData.h"
#include "gameplay/CharacterContainer.h"
#include "gameplay/JumpFxUnit.h"
#include "gameplay/PlayerController.h"
#include "gameplay/ShuPianUnit.h"
#include "gameplay/ZoneCameras.h"
#include "platform/anim/AnimationAsset.h"
#include "platform/anim/AnimationComponents.h"
#include "platform/anim/Animator.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/VirtualCamera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"
#include "resources/ResMgr.h"
#include "ui/UIMgr.h"
#include "units/CharacterUnit.h"
#include "units/UnitMgr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace frogtest {

using namespace engine;
using namespace hopspire;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::shared_ptr<const AnimatorController> controllerFrom(const std::string& path) {
    std::string error;
    auto asset = AnimationAsset::fromJson(readFile(path), error);
    EXPECT_TRUE(asset && asset->controller) << path << ": " << error;
    return asset ? asset->controller : nullptr;
}

// The play scene as the frog sees it, without the boot: a 1080 x 2400 headless engine with
// touch input, real physics and silent audio; the event bus, a fresh save record, the unit
// pool (holding the frog, jump effect and companion templates of tests/data/frog), the audio
// manager with the game's clips, a layer manager whose UI root has one button in the top-left
// corner, and the four follow cameras. The frog stands on a wide floor whose top is y = 0.
class FrogScene : public ::testing::Test {
public:
    static constexpr float kStep = Engine::FixedDeltaTime;
    static constexpr Vec2 kRightSide{800, 1600};
    static constexpr Vec2 kLeftSide{200, 1600};
    static constexpr Vec2 kOnButton{150, 100};

    // The registry and the run's flags of this test alone.
    GameStateScope gameState;
    // Declared before the engine: the engine's objects go first and may still talk to them.
    EventMgr bus;
    DataMgr data;
    ResMgr res;
    UnitMgr units;
    AudioMgr audio;
    UIMgr layers;
    ZoneCameras::Rig rig;
    Engine engine;
    // No catalog: the unit pool and the audio manager are handed their templates and clips.
    GameEngine assembled = assembleGameEngine(engine, {});
    Touchscreen& touch = *assembled.touch;
    InputSystem& input = *assembled.input;
    Physics2D& physics = *engine.system<Physics2D>();
    AudioSystem& sound = *engine.system<AudioSystem>();
    RenderContext& renderContext = *engine.system<RenderContext>();
    ui::EventSystem& uiEvents = *engine.system<ui::EventSystem>();

    SceneObject* frogObject = nullptr;
    PlayerController* pc = nullptr;
    Rigidbody2D* rb = nullptr;
    Animator* frogAni = nullptr;
    int firstJumps = 0;

    void SetUp() override {
        bus.init();
        units.init();
        TableData::init();
        Game::evnetMgr = &bus;
        Game::dataMgr = &data;
        Game::resMgr = &res;
        Game::unitMgr = &units;
        Game::audioMgr = &audio;
        Game::uiMgr = &layers;
        bus.addListener(EEvent::FirstJump, &firstJumps, [this](BaseData*) { ++firstJumps; });

        for (const char* tag : {"CharacterUnit", "JumpFXUnit", "ShuPian"}) {
            std::string error;
            auto t = TemplateAsset::parseFile(std::string(HOPSPIRE_TEST_DATA) + "/frog/" + tag + ".json", error);
            ASSERT_TRUE(t) << error;
            res.templateDic[tag] = t;
        }
        for (const char* clip : {"storage", "storageKeep", "jump", "uiClick"}) {
            std::string error;
            auto c = AudioClip::fromWav(readFile(std::string(HOPSPIRE_ASSETS_DIR) + "/sounds/" + clip + ".wav"), clip,
                                        error);
            ASSERT_TRUE(c) << error;
            res.clipDic[clip] = c;
        }
        SceneObject& host = engine.createObject("root");
        audio.effect = &host.addComponent<AudioSource>();
        audio.music = &host.addComponent<AudioSource>();

        SceneObject& uiRoot = engine.createObject("UIRoot");
        uiRoot.addComponent<ui::RectTransform>();
        uiRoot.addComponent<ui::Canvas>();
        uiRoot.addComponent<ui::GraphicRaycaster>();
        SceneObject& btn = engine.createObject("hudBtn", &uiRoot);
        auto& rt = btn.addComponent<ui::RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 1};
        rt.anchoredPosition = {0, 0};
        rt.sizeDelta = {300, 200};
        btn.addComponent<ui::Image>();
        layers.init(&uiRoot);
        std::string error;
        res.templateDic["GuideLayer"] = TemplateAsset::parse(
            "GuideLayer", R"({"name": "GuideLayer", "components": [{"type": "BaseLayer"}]})", error);

        auto cam = [this](const char* name, bool on) {
            SceneObject& o = engine.createObject(name);
            o.setActive(on);
            return Ref<VirtualCamera>(&o.addComponent<VirtualCamera>());
        };
        rig = {cam("virtualCam", true), cam("nearCam", false), cam("rightCam", false), cam("leftCam", false)};
        ZoneCameras::rigOverride = &rig;

        SceneObject& floor = engine.createObject("floor");
        floor.layer = engine.layers().nameToLayer("Ground");
        floor.transform().setPosition({0, -1, 0});
        floor.addComponent<BoxCollider2D>().size = {400, 2};

        BaseUnit* unit = units.getUnit(TUnit::Character);
        ASSERT_NE(unit, nullptr);
        frogObject = &unit->object();
        DynamicGameData::frog = frogObject;
        frogObject->transform().setPosition({0, 0.6f, 0});
        pc = frogObject->getComponent<PlayerController>();
        rb = frogObject->getComponent<Rigidbody2D>();
        frogAni = frogObject->getComponentInChildren<Animator>();
        ASSERT_TRUE(pc && rb && frogAni);
        frogAni->setController(controllerFrom(std::string(HOPSPIRE_ASSETS_DIR) + "/animations/frog/Frog.json"));
        settle();
    }

    void TearDown() override { gameState.restore(); }

    SaveData& save() { return data.SaveData(); }

    // A frame of exactly one physics step, or of none (input only).
    void step() { engine.runFrame(kStep); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    void inputOnly() { engine.runFrame(0); }
    // Until the frog has stood still for a few steps (at most `limit` steps).
    void settle(int limit = 600) {
        int still = 0;
        for (int i = 0; i < limit && still < 5; ++i) {
            step();
            still = pc->isJumping() ? 0 : still + 1;
        }
    }

    void press(Vec2 at) {
        touch.press(at);
        inputOnly();
    }
    void release() {
        touch.release();
        inputOnly();
    }
    // Press, hold for `held` physics steps, release; returns the velocity the release gave.
    Vec2 jump(Vec2 at, int held) {
        press(at);
        steps(held);
        release();
        return rb->velocity();
    }

    bool nearCamOn() const { return rig.nearCam->object().activeSelf(); }
    // Jump effect units issued and still out of the pool.
    int activeJumpFx() const {
        auto it = units.unitPool.find(TUnit::JumpFX);
        if (it == units.unitPool.end()) return 0;
        int n = 0;
        for (auto& u : it->second) n += u && u->object().activeSelf();
        return n;
    }
    int pooledJumpFx() const {
        auto it = units.unitPool.find(TUnit::JumpFX);
        return it == units.unitPool.end() ? 0 : static_cast<int>(it->second.size());
    }
    bool effectPlaying() const { return audio.effect->isPlaying(); }
    std::string effectClip() const { return audio.effect->clip ? audio.effect->clip->name : ""; }
};

} // namespace frogtest
