// The shipped level pieces show what happens to them: a save point's flag tells active from
// inactive, a crumbling platform cracks before it goes.
#include "boot/GameEngine.h"
#include "gameplay/SavePoint.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationAsset.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"

#include <gtest/gtest.h>

namespace {

// The game's headless engine on the shipped catalog.
struct LevelPieces : ::testing::Test {
    // Members are destroyed in reverse order, so the log capture goes before the engine. The
    // capture exists before SetUp runs, so errors logged while the engine is assembled count in
    // the tests' final checks too.
    engine::Engine e;
    engine::AssetLoader* loader = nullptr;
    engine::LogCapture log;

    void SetUp() override {
        std::string error;
        auto catalog = engine::AssetCatalog::load(HOPSPIRE_ASSETS_DIR, error);
        // A fatal failure here makes gtest skip the test body, so no test runs with a null loader.
        ASSERT_TRUE(catalog) << error;
        hopspire::GameEngineOptions setup;
        setup.catalog = std::move(*catalog);
        loader = hopspire::assembleGameEngine(e, std::move(setup)).loader;
    }
    engine::SceneObject* build(const std::string& address) {
        // The cast gives null for an asset that is not a template, and build then returns null,
        // which is why callers assert on the result.
        auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(loader->loadNow(address));
        return asset ? engine::instantiate(e, *asset) : nullptr;
    }
};

} // namespace

TEST_F(LevelPieces, SavePointFlagShowsTheInactiveThenTheActivePicture) {
    engine::SceneObject* point = build("level/SavePoint");
    ASSERT_TRUE(point);
    auto* flag = point->find("flag")->getComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(flag);
    auto* save = point->getComponent<hopspire::SavePoint>();
    ASSERT_TRUE(save);

    for (int i = 0; i < 3; ++i) e.runFrame(1.0f / 60);
    EXPECT_EQ(flag->sprite, "savepoint/inactive");

    // The state is set by hand, with no frog involved, and must be set before the refresh that is
    // to show it.
    save->isActive = true;
    save->RefreshAnimation();
    for (int i = 0; i < 3; ++i) e.runFrame(1.0f / 60);
    EXPECT_EQ(flag->sprite, "savepoint/active");

    // No RefreshAnimation follows, so Reset has to bring the inactive picture back by itself.
    save->Reset();
    for (int i = 0; i < 3; ++i) e.runFrame(1.0f / 60);
    EXPECT_EQ(flag->sprite, "savepoint/inactive");
    EXPECT_EQ(log.errorCount(), 0) << (log.lines().empty() ? "" : log.lines().front().text);
}

// The shipped crumbling platform cracks through its three pictures and is whole again by the
// time it comes back.
TEST_F(LevelPieces, CrumblingPlatformCracksThroughItsPicturesAndEndsWhole) {
    engine::SceneObject* platform = build("level/CrumblingPlatform");
    ASSERT_TRUE(platform);
    engine::SceneObject* art = platform->find("platform/art");
    ASSERT_TRUE(art);
    auto* sprite = art->getComponent<engine::SpriteRenderer>();
    auto* clip = art->getComponent<engine::Animation>();
    ASSERT_TRUE(sprite && clip);

    for (int i = 0; i < 3; ++i) e.runFrame(1.0f / 60);
    EXPECT_EQ(sprite->sprite, "platform/crumbling"); // not played until the frog stands on it

    ASSERT_TRUE(clip->Play());
    std::vector<std::string> seen;
    // 45 frames are 0.75 s, which has to cover the whole clip, the return to the whole picture
    // included.
    for (int i = 0; i < 45; ++i) {
        e.runFrame(1.0f / 60);
        // Only changes are kept: crumble1, crumble1, crumble2 leaves two entries. The list thus
        // checks order, not how long each picture lasts, and a whole picture still showing after
        // the first frame would head the list and fail the comparison.
        if (seen.empty() || seen.back() != sprite->sprite) seen.push_back(sprite->sprite);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"platform/crumble1", "platform/crumble2", "platform/crumble3",
                                              "platform/crumbling"}));
    EXPECT_EQ(log.errorCount(), 0) << (log.lines().empty() ? "" : log.lines().front().text);
}
