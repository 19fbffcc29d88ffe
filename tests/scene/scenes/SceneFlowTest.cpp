/*
 * Checks the order of events in a scene switch: exit hooks, fade to the curtain, load, init, enter
 * hooks and reveal. Probe scenes write their hooks to the static JournalScene::journal along with
 * the frame, so tests compare whole sequences and measure fades between two stamps. A test clears
 * the journal once its starting scene has settled, so that only the switch under study remains.
 * Failures are covered too: an unusable template must end the run without leaving objects behind.
 */
#include "SceneWorld.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

using hopspire::SceneMgr;
using Journal = std::vector<std::string>;

namespace {

const std::string ProbeCatalog = std::string(HOPSPIRE_TEST_DATA) + "/managers/scenes";

// A 0.35 s fade is 21 frame steps at 60 frames per second; one made during the updates
// takes its first step in the same frame, so it ends 20 or 21 frames after it began.
void expectFadeLength(int fromFrame, int toFrame) {
    // Both ends must have been journaled for the difference to mean anything; stampOf gives -1 for
    // an entry that never happened.
    EXPECT_GE(toFrame - fromFrame, 20) << "the fade ended too early";
    EXPECT_LE(toFrame - fromFrame, 21) << "the fade ended too late";
}

TEST(SceneFlow, FirstSwitchLoadsAtOnceAndRevealsAReadyScene) {
    SceneWorld w(ProbeCatalog);
    // The root is moved off the origin so that a scene shifted by it would be noticed: x must read
    // 3 further down, not 13.
    w.rootObj->transform().setPosition({10, 0, 0});
    EXPECT_EQ(w.scenes.snapshot(), nlohmann::json(nullptr));

    w.scenes.changeScene("SceneA");
    // No scene to leave: no exit hooks, no fade in; the load is under way in this frame.
    EXPECT_TRUE(JournalScene::journal.empty());
    // No frame has run yet, so changeScene itself must have started the load.
    EXPECT_EQ(w.loader->pendingCount(), 1u);
    EXPECT_EQ(w.scenes.nowScene.get(), nullptr);

    ASSERT_TRUE(w.runUntilIdle());
    EXPECT_EQ(JournalScene::journal, (Journal{"SceneA.init", "SceneA.init.end", "SceneA.onEnterStart",
                                              "SceneA.onEnterEnd"}));
    // This fade is the reveal: it starts with onEnterStart, and onEnterEnd comes only when the
    // curtain is fully clear.
    expectFadeLength(JournalScene::stampOf("SceneA.onEnterStart"), JournalScene::stampOf("SceneA.onEnterEnd"));
    EXPECT_FLOAT_EQ(w.curtain->color.a, 0);

    // Built under the root, keeping the placement the template gave it.
    auto* scene = w.scenes.nowScene.get();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getSceneTag(), "SceneA");
    EXPECT_EQ(scene->object().parent(), w.rootObj);
    EXPECT_FLOAT_EQ(scene->transform().position().x, 3);
    EXPECT_FLOAT_EQ(scene->transform().position().y, 4);
    EXPECT_EQ(w.scenes.snapshot(), nlohmann::json("SceneA"));
}

TEST(SceneFlow, SwitchRunsTheHooksOfBothScenesInOrder) {
    SceneWorld w(ProbeCatalog);
    w.scenes.changeScene("SceneA");
    ASSERT_TRUE(w.runUntilIdle());
    // The reference follows the object without keeping it alive, so it can show at the end that
    // the old scene is gone.
    engine::Ref<hopspire::BaseScene> a = w.scenes.nowScene;
    JournalScene::clearJournal();

    w.scenes.changeScene("SceneB");
    // onExitStart runs inside changeScene, before any frame passes.
    EXPECT_EQ(JournalScene::journal, Journal{"SceneA.onExitStart"});
    EXPECT_EQ(w.scenes.nowScene, a) << "the old scene stays current while the curtain falls";

    // Stopping in the very frame of onExitEnd exposes the gap between the scenes: the curtain is
    // opaque, the old scene has been let go and the new template is still loading.
    ASSERT_TRUE(w.runUntil([] { return JournalScene::stampOf("SceneA.onExitEnd") >= 0; }));
    EXPECT_FLOAT_EQ(w.curtain->color.a, 1);
    expectFadeLength(JournalScene::stampOf("SceneA.onExitStart"), JournalScene::stampOf("SceneA.onExitEnd"));
    // Between the old scene's end and the new template's arrival there is no scene.
    EXPECT_EQ(w.scenes.nowScene.get(), nullptr);
    EXPECT_EQ(w.scenes.snapshot(), nlohmann::json(nullptr));
    EXPECT_EQ(w.loader->pendingCount(), 1u);

    ASSERT_TRUE(w.runUntilIdle());
    EXPECT_EQ(JournalScene::journal,
              (Journal{"SceneA.onExitStart", "SceneA.onExitEnd", "SceneB.init", "SceneB.init.end",
                       "SceneB.onEnterStart", "SceneB.onEnterEnd"}));
    EXPECT_EQ(a.get(), nullptr) << "the old scene's object is destroyed";
    EXPECT_EQ(w.shown(), "SceneB");
    EXPECT_EQ(w.scenes.nowScene->object().parent(), w.rootObj);
    EXPECT_EQ(w.rootObj->children().size(), 2u) << "curtain and the one scene";
}

// The probe reports ready from within init, and the manager answers at once, so onEnterStart runs
// nested inside init. Whatever onEnterStart uses must therefore be set up before a scene reports
// ready.
TEST(SceneFlow, ASceneReadyInsideInitEntersBeforeInitReturns) {
    SceneWorld w(ProbeCatalog);
    w.scenes.changeScene("Eager");
    ASSERT_TRUE(w.runUntilIdle());
    EXPECT_EQ(JournalScene::journal,
              (Journal{"Eager.init", "Eager.onEnterStart", "Eager.init.end", "Eager.onEnterEnd"}));
}

TEST(SceneFlow, ASceneThatNeverCallsBackKeepsTheCurtainDown) {
    SceneWorld w(ProbeCatalog);
    w.scenes.changeScene("Silent");
    // Two seconds are more than five fade lengths. There is no timeout: the switch stays open
    // until the scene reports ready.
    w.frames(120);
    EXPECT_TRUE(w.scenes.isSwitching());
    EXPECT_EQ(JournalScene::journal, (Journal{"Silent.init", "Silent.init.end"}));
    EXPECT_FLOAT_EQ(w.curtain->color.a, 1);
}

TEST(SceneFlow, RequestsDuringASwitchEndOnTheNewestTarget) {
    SceneWorld w(ProbeCatalog);
    w.scenes.changeScene("SceneA");
    ASSERT_TRUE(w.runUntilIdle());
    JournalScene::clearJournal();

    // Retargeted before the load: only the newest scene is built.
    w.scenes.changeScene("SceneB");
    // SceneA is still fading out, so this request only replaces the target. The exit under way
    // continues and does not start over, hence the single onExitEnd.
    w.scenes.changeScene("SceneC");
    ASSERT_TRUE(w.runUntilIdle());
    EXPECT_EQ(w.shown(), "SceneC");
    EXPECT_EQ(JournalScene::stampOf("SceneB.init"), -1);
    EXPECT_EQ(std::count(JournalScene::journal.begin(), JournalScene::journal.end(), "SceneA.onExitEnd"), 1);

    // Requested once the scene under way was built: that scene finishes, then one more switch.
    JournalScene::clearJournal();
    w.scenes.changeScene("SceneA");
    // Once SceneA's init has run it is too late to replace it, so a new request has to wait for
    // SceneA to finish entering.
    ASSERT_TRUE(w.runUntil([] { return JournalScene::stampOf("SceneA.init") >= 0; }));
    w.scenes.changeScene("SceneB");
    // Asking twice for the same scene must still lead to one extra switch, not two.
    w.scenes.changeScene("SceneB");
    ASSERT_TRUE(w.runUntil([&] { return w.shown() == "SceneB" && !w.scenes.isSwitching(); }));
    EXPECT_EQ(JournalScene::journal,
              (Journal{"SceneC.onExitStart", "SceneC.onExitEnd", "SceneA.init", "SceneA.init.end",
                       "SceneA.onEnterStart", "SceneA.onEnterEnd", "SceneA.onExitStart", "SceneA.onExitEnd",
                       "SceneB.init", "SceneB.init.end", "SceneB.onEnterStart", "SceneB.onEnterEnd"}));
    // Another second of frames would bring to light a leftover request that starts one more
    // switch.
    w.frames(60);
    EXPECT_EQ(w.shown(), "SceneB");
    EXPECT_FALSE(w.scenes.isSwitching());
}

// Three stages can fail: loading the template, building it, and finding a scene component in the
// result. All three must end alike, with a fatal message, a quit request and no current scene.
TEST(SceneFlow, ASceneTemplateThatCannotBeUsedEndsTheRun) {
    struct Case {
        std::string tag;
        const char* reason;
    };
    for (const Case& c : {Case{"Missing", "failed to load"}, Case{"Broken", "cannot be built"},
                          Case{"NoScene", "has no scene component"}}) {
        SCOPED_TRACE(c.tag);
        SceneWorld w(ProbeCatalog);
        // The errors are expected, so they are kept off the console while the capture still
        // records them. The console is switched back on before the checks.
        engine::Log::setConsole(false);
        engine::LogCapture log;
        w.scenes.changeScene(c.tag);
        // With no scene to leave there is no fade to wait for, so three frames are enough to reach
        // the failure.
        w.frames(3);
        engine::Log::setConsole(true);
        EXPECT_TRUE(SceneMgr::hasFatalError());
        // The fatal state is read through static functions, not through this world; finding the
        // tag in the message ties it to the current case.
        EXPECT_NE(SceneMgr::fatalErrorMessage().find("\"" + c.tag + "\""), std::string::npos);
        EXPECT_NE(SceneMgr::fatalErrorMessage().find(c.reason), std::string::npos) << SceneMgr::fatalErrorMessage();
        EXPECT_TRUE(w.eng->quitRequested());
        EXPECT_TRUE(log.contains("scene template \"" + c.tag + "\""));
        EXPECT_EQ(w.scenes.nowScene.get(), nullptr);
        EXPECT_FALSE(w.scenes.isSwitching());
        // In the last case the objects have already been built when the missing component is
        // noticed, so they have to be removed again.
        EXPECT_EQ(w.rootObj->children().size(), 1u) << "nothing but the curtain under the root";
        EXPECT_EQ(w.eng->rootObjects().size(), 1u) << "no half-built scene left at the top level";
    }
}

} // namespace
