/*
 * Checks the settings layer: the figures it shows, its music and sound switches, the ghost switch
 * on the stats page and the restart question. Presses go through the raycaster into the live
 * layer, and the results are read back from the record, the audio sources, the list of sent events
 * and the knob's position. The last two tests start a second world on the same save folder to see
 * how stored switches come back. Throughout, a switch that is on means audible, and the stored
 * "off" flags hold that same on state.
 */
#include "ScreensWorld.h"

#include "data/SaveData.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/save/SaveStore.h"
#include "ui/SetLayer.h"
#include "ui/ToggleExtension.h"

#include <nlohmann/json.hpp>

namespace screenstest {

using hopspire::EEvent;
using hopspire::TLayer;

namespace {
// The find result is used unchecked, so the settings layer must be open and hold the named switch.
// The x is local to the knob's parent, which makes its sign tell the side.
float knobX(ScreensWorld& w, const std::string& toggle) {
    return w.find("SetLayer/" + toggle + "/knob")->transform().localPosition().x;
}
bool isOn(ScreensWorld& w, const std::string& toggle) {
    return w.find("SetLayer/" + toggle)->getComponent<engine::ui::Toggle>()->isOn();
}
} // namespace

TEST_F(ScreensTest, SettingsShowTheRecordsFigures) {
    struct Case {
        float height, time;
        int jumps;
        const char *heightTxt, *timeTxt, *jumpsTxt;
    };
    // Times are cut, not rounded: 125.5 s is 2 minutes and 5.5 seconds, shown as 02:05, and 59.99
    // s stays 00:59 instead of turning into 01:00. Heights show a decimal only when there is one,
    // so 350 has none and 12.5 keeps it.
    for (const Case& c : {Case{350, 125.5f, 212, "350", "02:05", "212"}, Case{12.5f, 59.99f, 0, "12.5", "00:59", "0"}}) {
        SCOPED_TRACE(c.timeTxt);
        w().record().UpdateHeight(c.height);
        w().record().UpdateTime(c.time);
        w().record().UpdateJump(c.jumps);
        // The second case opens the same layer again, so it also shows that the figures are
        // refreshed at each opening.
        w().ui.openLayer(TLayer::SetLayer, 1);
        EXPECT_EQ(w().textOf("SetLayer/height"), c.heightTxt);
        EXPECT_EQ(w().textOf("SetLayer/time"), c.timeTxt);
        EXPECT_EQ(w().textOf("SetLayer/jumpTimes"), c.jumpsTxt);
        w().frames(20);
        w().click("SetLayer/closeBtn");
        EXPECT_FALSE(w().isOpen(TLayer::SetLayer));
        EXPECT_FALSE(w().setting().isPause);
    }
}

// The HUD's clock runs on while the settings panel slides open and stops when it is open;
// the panel then shows the time the clock stopped at, not the one it read as it began to open.
TEST_F(ScreensTest, SettingsShowTheTimeTheClockStoppedAt) {
    w().openHud();
    w().bus.sendEvent(hopspire::EEvent::FirstJump);
    // 61.9 s reads 01:01, and the two frames of the click add only about 0.03 s. About 0.1 s is
    // missing to 01:02, so the clock passes it during the opening if it runs for some six frames
    // more.
    w().record().UpdateTime(61.9f);
    w().click("MainSceneLayer/setBtn");
    EXPECT_EQ(w().textOf("SetLayer/time"), "01:01");
    w().frames(30);
    // Without the pause the clock would still be running, and comparing the two texts would mean
    // little.
    ASSERT_TRUE(w().setting().isPause);
    EXPECT_EQ(w().textOf("MainSceneLayer/timeTxt"), "01:02") << "the clock ran through the opening";
    EXPECT_EQ(w().textOf("SetLayer/time"), w().textOf("MainSceneLayer/timeTxt"));
}

// The stats page's ghost switch shows its state from the first look: off (no finished climb has
// left a ghost) with its knob at the off side, not a grey track with the knob where an "on"
// switch has it; on, once there is a ghost, with the knob at the on side.
TEST_F(ScreensTest, TheGhostSwitchShowsItsStateFromTheFirstLook) {
    w().openHud();
    w().click("MainSceneLayer/setBtn");
    w().frames(20);
    auto ghost = [&] { return w().find("SetLayer/stats/statsPage/ghostToggle"); };
    // Opens the page, checks the state, notes the knob's x and goes back, so that each look starts
    // from a fresh opening. The early return avoids using a switch that was not found, and its 0
    // then fails the caller's checks on the side.
    auto look = [&](bool on) {
        w().click("SetLayer/stats/statsBtn");
        EXPECT_TRUE(ghost());
        if (!ghost()) return 0.0f;
        EXPECT_EQ(ghost()->getComponent<engine::ui::Toggle>()->isOn(), on);
        const float x = ghost()->find("knob")->transform().localPosition().x;
        w().click("statsPage/backBtn");
        return x;
    };
    const float offX = look(false);
    EXPECT_LT(offX, 0) << "the knob of a switch that is off sits on the left";
    // One recorded point is enough for a ghost to count as present.
    w().data->Climbs().ghost.append({1, 2, 0});
    EXPECT_FLOAT_EQ(look(true), -offX);
}

// Follows one switch off and on again, then the other off, checking each time that only its own
// event, flag and source react.
TEST_F(ScreensTest, SwitchesStoreTheirStateSendTheirEventAndSlideTheKnob) {
    w().openHud();
    w().click("MainSceneLayer/setBtn");
    w().frames(20);
    const float onX = knobX(w(), "muteMusicToggle");
    ASSERT_GT(onX, 0) << "the template puts the knob of a switch that is on to the right";

    w().click("SetLayer/muteMusicToggle");
    EXPECT_FALSE(isOn(w(), "muteMusicToggle"));
    // The flag takes the switch's on state: off stores false and mutes the source, on stores true
    // and unmutes it. Reading the flag by its name alone would give the opposite.
    EXPECT_FALSE(w().setting().isMusicOff);
    EXPECT_EQ(w().count(EEvent::MuteMusic), 1);
    EXPECT_TRUE(w().audio.music->mute);
    EXPECT_FALSE(w().audio.effect->mute) << "the other switch is untouched";
    EXPECT_FLOAT_EQ(knobX(w(), "muteMusicToggle"), -onX);

    w().click("SetLayer/muteMusicToggle");
    EXPECT_TRUE(w().setting().isMusicOff);
    EXPECT_EQ(w().count(EEvent::MuteMusic), 2);
    EXPECT_FALSE(w().audio.music->mute);
    EXPECT_FLOAT_EQ(knobX(w(), "muteMusicToggle"), onX);

    w().click("SetLayer/muteSoundToggle");
    EXPECT_FALSE(w().setting().isSoundOff);
    EXPECT_EQ(w().count(EEvent::MuteSound), 1);
    EXPECT_TRUE(w().audio.effect->mute);
    EXPECT_EQ(w().count(EEvent::MuteMusic), 2);

    // Closed, the switches answer nobody: the settings' handlers are gone with it.
    w().click("SetLayer/closeBtn");
    // The closed layer cannot be pressed, so the switch is changed directly. The layer object
    // itself outlives the closing and can still be looked up.
    w().layer<hopspire::SetLayer>(TLayer::SetLayer)->muteMusicToggle->setIsOn(false);
    EXPECT_EQ(w().count(EEvent::MuteMusic), 2);
}

TEST_F(ScreensTest, KnobSlidesBetweenItsTemplatePlaceAndItsMirror) {
    std::string error;
    // A switch with just the parts the knob needs. The knob's y and z are not zero, to show what
    // the slide does to them.
    auto t = engine::TemplateAsset::parse("test/switch", R"({"name": "switch", "components": [
        {"type": "RectTransform"}, {"type": "Image"}, {"type": "Toggle", "isOn": true},
        {"type": "ToggleExtension", "toggleImg": "knob"}],
      "children": [{"name": "knob", "transform": {"position": [30, 7, 2]},
                    "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})", error);
    ASSERT_TRUE(t) << error;
    engine::SceneObject* o = engine::instantiate(*w().eng, *t, w().uiRoot);
    ASSERT_NE(o, nullptr);
    auto& knob = o->find("knob")->transform();
    EXPECT_EQ(knob.localPosition(), engine::Vec3(30, 7, 2)) << "nothing moves at creation";
    auto* toggle = o->getComponent<engine::ui::Toggle>();
    toggle->setIsOn(false);
    // A slide sets x to the template's 30 or its mirror -30 and y and z to 0. Switching back on
    // therefore gives 30, 0, 0 and not the original 30, 7, 2.
    EXPECT_EQ(knob.localPosition(), engine::Vec3(-30, 0, 0));
    toggle->setIsOn(true);
    EXPECT_EQ(knob.localPosition(), engine::Vec3(30, 0, 0));
}

// The question is asked twice, cancelled and then confirmed, so that the cancelled round proves
// that no event goes out before the confirmation.
TEST_F(ScreensTest, RestartThroughTheConfirmationClosesBothAndClearsTheRun) {
    w().openHud();
    w().bus.sendEvent(EEvent::FirstJump);
    w().record().UpdateTime(125.5f);
    w().record().UpdateJump(40);
    w().record().UpdateChessNum(2);
    w().click("MainSceneLayer/setBtn");
    w().frames(20);

    // Cancelling closes only the question; the settings stay open and paused.
    w().click("SetLayer/restartGameBtn");
    w().frames(20);
    ASSERT_TRUE(w().isOpen(TLayer::EnsureLayer));
    w().click("EnsureLayer/closeBtn");
    EXPECT_FALSE(w().isOpen(TLayer::EnsureLayer));
    EXPECT_TRUE(w().isOpen(TLayer::SetLayer));
    EXPECT_TRUE(w().setting().isPause);
    EXPECT_EQ(w().count(EEvent::RestartGame), 0);

    w().click("SetLayer/restartGameBtn");
    w().frames(20);
    w().click("EnsureLayer/ensureBtn");
    EXPECT_EQ(w().count(EEvent::RestartGame), 1);
    EXPECT_FALSE(w().isOpen(TLayer::EnsureLayer));
    EXPECT_FALSE(w().isOpen(TLayer::SetLayer));
    EXPECT_FALSE(w().setting().isPause);
    // The two tokens set at the start are gone with the run.
    EXPECT_EQ(w().record().ChessNum(), 0);

    // Opened through the HUD again: the panel must read the cleared record and not keep the
    // figures of its earlier opening.
    w().click("MainSceneLayer/setBtn");
    EXPECT_EQ(w().textOf("SetLayer/time"), "00:00");
    EXPECT_EQ(w().textOf("SetLayer/jumpTimes"), "0");
}

// The switches are remembered across launches; a record where nothing was ever chosen,
// older records included, keeps both audible.
TEST_F(ScreensTest, SwitchChoiceComesBackAfterARelaunch) {
    EXPECT_FALSE(w().audio.music->mute);
    EXPECT_FALSE(w().audio.effect->mute);
    w().openHud();
    w().click("MainSceneLayer/setBtn");
    w().frames(20);
    // Kept as a plain number, because the world it was measured in is gone after the relaunch.
    const float onX = knobX(w(), "muteMusicToggle");
    w().click("SetLayer/muteMusicToggle");
    // The first press marks the record as chosen, and from then on the stored flags decide what is
    // heard at launch.
    EXPECT_TRUE(w().setting().isAudioChosen);
    EXPECT_TRUE(w().setting().isSoundOff) << "the untouched switch is remembered as it shows";
    relaunchAfterSave();

    // Tested before any layer is opened, so the mute comes from the launch and not from the
    // settings layer.
    EXPECT_TRUE(w().audio.music->mute) << "music stays off from the start";
    EXPECT_FALSE(w().audio.effect->mute);
    w().openHud();
    w().click("MainSceneLayer/setBtn");
    w().frames(20);
    EXPECT_FALSE(isOn(w(), "muteMusicToggle"));
    EXPECT_TRUE(isOn(w(), "muteSoundToggle"));
    EXPECT_FLOAT_EQ(knobX(w(), "muteMusicToggle"), -onX);
    EXPECT_FLOAT_EQ(knobX(w(), "muteSoundToggle"), onX);
    // The event list belongs to the new world and starts empty, so the press before the relaunch
    // is not counted. Setting the switches to the stored state must not look like a press.
    EXPECT_EQ(w().count(EEvent::MuteMusic), 0) << "opening sends nothing";

    // Both off, then a relaunch.
    w().click("SetLayer/muteSoundToggle");
    relaunchAfterSave();
    EXPECT_TRUE(w().audio.music->mute);
    EXPECT_TRUE(w().audio.effect->mute);
}

// Two false flags would mute both sources if they were a choice; without the choice field they
// must be ignored.
TEST_F(ScreensTest, RecordWithoutAChoicePlaysBoth) {
    // Written before switches were remembered: both flags false, no choice field.
    auto saved = w().record().toJson();
    saved["_setting"].erase("isAudioChosen");
    saved["_setting"]["isMusicOff"] = false;
    saved["_setting"]["isSoundOff"] = false;
    // The edited text goes straight to the store and is followed by a plain launch. Saving through
    // the data manager would write the record in memory over it.
    ASSERT_TRUE(w().data->store()->save(hopspire::DataMgr::kSaveKey, saved.dump()));
    launch();
    // The log belongs to the fixture and not to the world, so this covers reading the edited
    // record as well.
    EXPECT_EQ(log.errorCount(), 0);
    EXPECT_FALSE(w().setting().isAudioChosen);
    EXPECT_FALSE(w().audio.music->mute);
    EXPECT_FALSE(w().audio.effect->mute);
    w().ui.openLayer(TLayer::SetLayer, 1);
    // The switches agree with what is heard: both show on although both stored flags are false.
    EXPECT_TRUE(isOn(w(), "muteMusicToggle"));
    EXPECT_TRUE(isOn(w(), "muteSoundToggle"));
}

} // namespace screenstest
