/*
 * Tests how UnitMgr issues, takes back and reissues pooled units. The fixture fills a template
 * dictionary from three JSON files and points the registry at it. getUnit then yields an active
 * unit, and removeUnit deactivates it so that a later getUnit with the same tag can issue it
 * again. A probe component counts the hooks that run on the way, which lets a test tell a reused
 * object from a newly built one. What counts as free is read from the object's active flag, so
 * changes made outside the pool matter too.
 */
#include "core/GameState.h"
#include "core/BaseData.h"
#include "core/Game.h"
#include "core/ScoreData.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "resources/ResMgr.h"
#include "units/BaseUnit.h"
#include "units/CharacterUnit.h"
#include "units/UnitMgr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace hopspire;

namespace {

// Records the lifecycle the pool drives, including whether the object was already active
// when the payload arrived.
struct ProbeUnit : BaseUnit {
    int updates = 0, adds = 0, removes = 0;
    BaseData* lastData = nullptr;
    bool activeAtUpdate = false;
    void updateUnit(BaseData* data) override {
        ++updates;
        lastData = data;
        activeAtUpdate = object().activeSelf();
    }
    void addListener() override { ++adds; }
    void removeListener() override { ++removes; }
};

class UnitPool : public ::testing::Test {
protected:
    // The registry and the run's flags of this test alone.
    GameStateScope gameState;
    void SetUp() override {
        eng.registry().add<ProbeUnit>("ProbeUnit");
        eng.registry().add<CharacterUnit>("CharacterUnit");
        for (const char* tag : {"JumpFXUnit", "CharacterUnit", "Plain"}) {
            std::string error;
            // A file that fails to parse ends SetUp at the ASSERT below, and googletest then skips
            // the test body, so no test runs on a half-filled dictionary.
            auto t = engine::TemplateAsset::parseFile(
                std::string(HOPSPIRE_TEST_DATA) + "/managers/units/templates/" + tag + ".json", error);
            ASSERT_TRUE(t) << error;
            res.templateDic[tag] = t;
        }
        Game::resMgr = &res;
        pool.init();
    }
    // Runs before the members are destroyed, so the registry stops pointing at res while res still
    // exists.
    void TearDown() override { gameState.restore(); }

    // Null means either that the pool gave nothing or that the unit is of another type.
    ProbeUnit* jump() { return dynamic_cast<ProbeUnit*>(pool.getUnit("JumpFXUnit")); }

    // Members are destroyed in reverse order, so the pool goes before the engine that owns the
    // objects in its lists.
    engine::Engine eng;
    ResMgr res;
    UnitMgr pool;
};

TEST_F(UnitPool, ReturnedUnitIsIssuedAgainWithItsSetUpRepeated) {
    ProbeUnit* first = jump();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->unitTag, "JumpFXUnit");
    // Stored inactive in its template, issued active, at the top level.
    EXPECT_TRUE(first->object().activeSelf());
    EXPECT_TRUE(first->activeAtUpdate);
    EXPECT_EQ(first->object().parent(), nullptr);
    EXPECT_EQ(first->adds, 1);

    pool.removeUnit(first);
    EXPECT_FALSE(first->object().activeSelf());
    EXPECT_EQ(first->removes, 1);

    ProbeUnit* again = jump();
    EXPECT_EQ(again, first);
    // The counters live in the component, so 2 means the same instance went through its set-up
    // once per issue. The list size of 1 confirms that no second object was built.
    EXPECT_EQ(again->updates, 2);
    EXPECT_EQ(again->adds, 2);
    EXPECT_EQ(pool.unitPool.at("JumpFXUnit").size(), 1u);
}

TEST_F(UnitPool, IssuesTheFirstInactiveUnitInCreationOrder) {
    ProbeUnit* a = jump();
    ProbeUnit* b = jump();
    ASSERT_NE(a, b) << "a unit in use is never issued twice";
    // Returned as b, then a: a queue in order of return would issue b first, so getting a shows
    // that creation order decides.
    pool.removeUnit(b);
    pool.removeUnit(a);
    EXPECT_EQ(jump(), a);
    EXPECT_EQ(jump(), b);
    EXPECT_EQ(pool.unitPool.at("JumpFXUnit").size(), 2u);
    EXPECT_EQ(pool.snapshot(), nlohmann::json({{"JumpFXUnit", {{"total", 2}, {"active", 2}}}}));
}

TEST_F(UnitPool, HandsThePayloadToTheUnit) {
    auto score = ScoreData::create(42);
    ProbeUnit* u = dynamic_cast<ProbeUnit*>(pool.getUnit("JumpFXUnit", score.get()));
    ASSERT_NE(u, nullptr);
    // The same address shows that the unit received the payload object itself, not a copy.
    EXPECT_EQ(u->lastData, score.get());
}

TEST_F(UnitPool, RemovingAUnitThePoolDoesNotHoldChangesNothing) {
    ProbeUnit* pooled = jump();
    struct Case {
        const char* what;
        std::string tag;
    };
    // The two cases miss at different stages: the first tag has no list at all, while the second
    // has a list that holds pooled but not stray.
    for (const Case& c : {Case{"a tag without a list", "NoSuchTag"}, Case{"a known tag, not in its list", "JumpFXUnit"}}) {
        SCOPED_TRACE(c.what);
        auto& o = eng.createObject("stray");
        auto& stray = o.addComponent<ProbeUnit>();
        stray.unitTag = c.tag;
        pool.removeUnit(&stray);
        EXPECT_TRUE(o.activeSelf());
        // Still active and with no remove hook run, so the pool checks that it holds the unit
        // before touching it.
        EXPECT_EQ(stray.removes, 0);
    }
    pool.removeUnit(nullptr);
    EXPECT_TRUE(pooled->object().activeSelf());
    // The failed lookup must not leave an empty list behind under the unknown tag.
    EXPECT_EQ(pool.unitPool.count("NoSuchTag"), 0u);
}

TEST_F(UnitPool, AUnitDeactivatedElsewhereCountsAsFree) {
    ProbeUnit* u = jump();
    // Bypasses removeUnit, so the listener hook does not run, yet the pool still finds the unit
    // free by its active flag.
    u->object().setActive(false);
    EXPECT_EQ(jump(), u);
    EXPECT_EQ(u->removes, 0) << "onRemove never ran for it";
}

TEST_F(UnitPool, ADestroyedUnitIsNeverIssuedAgain) {
    ProbeUnit* gone = jump();
    pool.removeUnit(gone);
    eng.destroy(gone->object());
    eng.runFrame(1.0f / 60);
    ProbeUnit* fresh = jump();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->object().activeSelf());
    // A new component counts from 0, so 1 marks a fresh instance. Comparing with gone would prove
    // nothing, since freed memory may be handed out again at the same address.
    EXPECT_EQ(fresh->updates, 1);
    EXPECT_EQ(pool.snapshot(), nlohmann::json({{"JumpFXUnit", {{"total", 1}, {"active", 1}}}}));
}

TEST_F(UnitPool, CharacterUnitComesFromItsTemplate) {
    BaseUnit* frog = pool.getUnit("CharacterUnit");
    ASSERT_NE(dynamic_cast<CharacterUnit*>(frog), nullptr);
    EXPECT_TRUE(frog->object().compareTag("Player"));
    EXPECT_EQ(frog->unitTag, "CharacterUnit");
}

TEST_F(UnitPool, TemplatesThatCannotMakeAUnitGiveNullAndAnErrorLine) {
    // The errors are expected, so they are kept off the console while the capture still sees them.
    // The setting is static and has to be switched back on for later tests.
    engine::Log::setConsole(false);
    engine::LogCapture log;
    EXPECT_EQ(pool.getUnit("NotPreloaded"), nullptr);
    EXPECT_TRUE(log.contains("no template \"NotPreloaded\""));
    EXPECT_EQ(pool.getUnit("Plain"), nullptr);
    EXPECT_TRUE(log.contains("\"Plain\" has no unit component"));
    engine::Log::setConsole(true);
    eng.runFrame(1.0f / 60);
    EXPECT_TRUE(eng.rootObjects().empty()) << "the object built from the plain template is gone";
    // A failed request leaves no list for its tag, so the snapshot below is an empty object.
    EXPECT_EQ(pool.unitPool.count("Plain"), 0u);
    EXPECT_EQ(pool.snapshot(), nlohmann::json::object());
}

} // namespace
