#include "PlayWorld.h"

#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "scenes/WarmUp.h"
#include "core/TLayer.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"
#include "gameplay/Pass.h"
#include <vector>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>

namespace {

// Pixel sizes of the HUD's texts on a screen of half the design size.
std::set<int> hudTextSizes() {
    std::ifstream in(std::string(HOPSPIRE_ASSETS_DIR) + "/templates/MainSceneLayer.json");
    const auto root = nlohmann::json::parse(in);
    std::set<int> sizes;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        for (const auto& c : node.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "Text") sizes.insert(static_cast<int>(std::lround(c.value("fontSize", 0) * 0.5)));
        for (const auto& child : node.value("children", nlohmann::json::array())) walk(child);
    };
    walk(root);
    return sizes;
}

// The warm-up begins once the title shows; the play scene asked for from the title at once
// waits behind the curtain until every picture is read and the HUD's text sizes are open, and
// the play scene's first frames read no picture file.
TEST(WarmUp, ThePlaySceneIsBuiltOnceThePicturesAndTextSizesAreMadeAndTheResultLayerThenWaitsBuilt) {
    engine::EngineConfig config;
    config.screenWidth = 540;
    config.screenHeight = 1200;
    PlayWorld w(config);
    auto& render = w.eng->addSystem<engine::RenderSystem>(engine::SdlRenderer::createHeadless(540, 1200));
    render.setDrawEveryFrame(true);
    ASSERT_NE(w.bootRoot(), nullptr);
    auto& warm = w.rootObj->addComponent<hopspire::WarmUp>();
    // Nothing while the game starts: the title is to accept a touch as early as before.
    for (int frame = 0; frame < 900 && !w.runUntilShown(hopspire::TScene::MainScene, 1); ++frame)
        ASSERT_EQ(warm.picturesWarmed(), 0) << "warmed during the start, frame " << frame;
    ASSERT_EQ(hopspire::Game::sceneMgr->snapshot(), hopspire::TScene::MainScene);
    hopspire::Game::sceneMgr->changeScene(hopspire::TScene::GameScene);

    const std::set<int> hud = hudTextSizes();
    ASSERT_GE(hud.size(), 2u);
    auto sceneIs = [](const std::string& tag) {
        auto* now = hopspire::Game::sceneMgr->nowScene.get();
        return now && now->getSceneTag() == tag;
    };
    int frame = 0;
    for (; frame < 900 && !warm.finished(); ++frame) {
        w.frames(1);
        ASSERT_FALSE(sceneIs(hopspire::TScene::GameScene) && !warm.finished())
            << "the play scene was built before the warm-up ended, frame " << frame;
    }
    ASSERT_TRUE(warm.finished());
    EXPECT_FALSE(sceneIs(hopspire::TScene::GameScene)) << "built in the frame the warm-up ended";
    EXPECT_GT(warm.picturesWarmed(), 50);
    for (int px : hud) EXPECT_TRUE(render.renderer().hasFontSize(px)) << "the HUD's " << px << " px text";

    const std::size_t images = render.renderer().imagesLoaded();
    ASSERT_TRUE(w.runUntilShown(hopspire::TScene::GameScene));
    w.frames(30);
    EXPECT_EQ(render.renderer().imagesLoaded(), images) << "the play scene read pictures the warm-up had not";

    // The result layer was built meanwhile, closed: opening it builds nothing and opens no font.
    hopspire::BaseLayer* result = hopspire::Game::uiMgr->getLayer(hopspire::TLayer::PassLayer);
    ASSERT_NE(result, nullptr) << "the result layer was not built ahead";
    EXPECT_FALSE(result->object().activeSelf());
    std::vector<engine::ui::Text*> texts;
    std::function<void(engine::SceneObject&)> gather = [&](engine::SceneObject& o) {
        for (auto* t : o.getComponents<engine::ui::Text>()) texts.push_back(t);
        for (const auto& child : o.children()) gather(*child);
    };
    gather(result->object());
    ASSERT_GE(texts.size(), 3u);
    for (auto* t : texts)
        EXPECT_TRUE(render.renderer().hasFontSize(static_cast<int>(std::lround(t->fontSize * 0.5))))
            << t->object().name << "'s " << t->fontSize << " at half size";
    auto objects = [&] {
        int n = 0;
        w.eng->forEachObject([&](engine::SceneObject&) { ++n; });
        return n;
    };
    const int before = objects();
    hopspire::Game::uiMgr->openLayer(hopspire::TLayer::PassLayer, hopspire::Pass::kResultLayerIndex);
    w.frames(1);
    EXPECT_TRUE(result->object().activeSelf());
    EXPECT_EQ(objects(), before) << "opening the result layer built objects";
}

} // namespace
