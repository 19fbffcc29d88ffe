/*
 * Plays the game's pop-up layers headless: return token, result, guide, privacy and ad offer, plus
 * the frame-rate overlay. A typical test sets up the save record or the frog, opens a layer by its
 * tag, runs a few frames and presses buttons through the raycaster. It then checks the texts
 * shown, the record, the pause flag, the events sent and what reached the service hooks. Those
 * hooks and the frog pointer are static members, so a test sets them before the step that needs
 * them. The last test swaps in a recording renderer for one frame to see what is drawn.
 */
#include "ScreensWorld.h"

#include "core/AdsData.h"
#include "core/TConstant.h"
#include "data/InputRecording.h"
#include "platform/ui/RectTransform.h"
#include "ui/AdsLayer.h"
#include "ui/FPSDisplay.h"
#include "ui/UseChessLayer.h"

#include "platform/render/RenderContext.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace screenstest {

using hopspire::EEvent;
using hopspire::TLayer;

namespace {
// Publishes the new object through the static frog pointer, the only link these tests set up
// between the frog and the layer. A second call replaces the pointer but leaves the earlier object
// alive, so a caller that loops has to destroy its frog itself.
engine::SceneObject& makeFrog(ScreensWorld& w, engine::Vec3 at) {
    auto& frog = w.eng->createObject("Frog");
    frog.transform().setPosition(at);
    hopspire::DynamicGameData::frog = &frog;
    return frog;
}
} // namespace

// One token is spent per case: the label is compared before the press, the token count and the
// frog's place after it.
TEST_F(ScreensTest, ReturnTokenShowsTheGainAndPutsTheFrogAtTheSavePoint) {
    struct Case {
        const char* name;
        engine::Vec3 frog;
        engine::Vec2 saved;
        const char* shown;
    };
    // The figure is the saved height minus the frog's height, cut toward zero. 300 - 120.4 = 179.6
    // gives 179, 300 - 350.7 = -50.7 gives -50 where rounding down would give -51, and 0 - 12.5
    // gives -12.
    const Case cases[] = {
        {"below the save point", {2, 120.4f, 0}, {4.5f, 300}, "（上升179米)"},
        {"above it: a loss", {1, 350.7f, 0}, {4.5f, 300}, "（上升-50米)"},
        {"no save point yet", {-3, 12.5f, 0}, {0, 0}, "（上升-12米)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject& frog = makeFrog(w(), c.frog);
        w().record().UpdatelastSavePosition(c.saved);
        // Two tokens, so that spending one leaves 1 and a press that took both would show.
        w().record().UpdateChessNum(2);
        w().ui.openLayer(TLayer::UseChessLayer, 2);
        w().frames(20);
        EXPECT_EQ(w().textOf("UseChessLayer/distanceTxt"), c.shown);
        w().click("UseChessLayer/ensureBtn");
        EXPECT_FALSE(w().isOpen(TLayer::UseChessLayer));
        EXPECT_EQ(w().record().ChessNum(), 1);
        // The save point has only x and y; the frog's z is expected to be 0. With no save point
        // yet, that puts it at the origin.
        EXPECT_EQ(frog.transform().position(), engine::Vec3(c.saved.x, c.saved.y, 0));
        // The next case creates another object named Frog, so this one is destroyed and a frame is
        // run before the loop goes on.
        w().eng->destroy(frog);
        w().frame();
    }
}

// Covers the two ways a press can leave the frog where it stands: closing the layer with a token
// in hand, and confirming with none.
TEST_F(ScreensTest, ReturnTokenCancelOrNoTokenChangesNothing) {
    engine::SceneObject& frog = makeFrog(w(), {2, 120, 0});
    w().record().UpdatelastSavePosition({4, 300});
    w().record().UpdateChessNum(1);
    w().ui.openLayer(TLayer::UseChessLayer, 2);
    w().frames(20);
    w().click("UseChessLayer/closeBtn");
    EXPECT_FALSE(w().isOpen(TLayer::UseChessLayer));
    EXPECT_EQ(w().record().ChessNum(), 1);
    EXPECT_EQ(frog.transform().position(), engine::Vec3(2, 120, 0));

    // Spending a token that is not there would leave a record that cannot be written.
    w().record().UpdateChessNum(0);
    w().ui.openLayer(TLayer::UseChessLayer, 2);
    w().frames(20);
    w().click("UseChessLayer/ensureBtn");
    // The count stays at 0 instead of dropping to -1, which is what keeps the save at the end of
    // this test possible.
    EXPECT_EQ(w().record().ChessNum(), 0);
    EXPECT_EQ(frog.transform().position(), engine::Vec3(2, 120, 0));
    EXPECT_TRUE(log.contains("no token held"));
    EXPECT_TRUE(w().data->Save());
}

// Follows the restart from the result layer's button to the event, the cleared record and the
// running HUD clock. The HUD has to be open first, because its time text is read at the end.
TEST_F(ScreensTest, ResultShowsTimeAndJumpsAndRestartsTheClimb) {
    w().openHud();
    w().bus.sendEvent(EEvent::FirstJump);
    // 754.7 seconds are 12 minutes and 34.7 seconds; the label drops the fraction and reads 12:34.
    w().record().UpdateTime(754.7f);
    w().record().UpdateJump(212);
    w().record().UpdateChessNum(3);
    w().ui.openLayer(TLayer::PassLayer, 3);
    EXPECT_EQ(w().textOf("PassLayer/time"), "12:34");
    EXPECT_EQ(w().textOf("PassLayer/jumpTimes"), "212");
    w().frames(20);
    w().click("PassLayer/restartGameBtn");
    // Exactly one event: a second would mean that the button has two handlers or that the restart
    // is announced twice.
    EXPECT_EQ(w().count(EEvent::RestartGame), 1);
    EXPECT_FALSE(w().isOpen(TLayer::PassLayer));
    EXPECT_FALSE(w().setting().isPause);
    EXPECT_EQ(w().record().JumpTimes(), 0);
    EXPECT_EQ(w().record().ChessNum(), 0);
    // The clock, still on, counts again from zero.
    w().frames(6);
    // Six frames of 1/60 s add about 0.1 s. More than zero shows that the clock still runs, and
    // the 0.2 limit leaves room for a frame or two around the click while ruling out any rest of
    // the old 754.7 s.
    EXPECT_GT(w().record().UsedTime(), 0);
    EXPECT_LT(w().record().UsedTime(), 0.2f);
    EXPECT_EQ(w().textOf("MainSceneLayer/timeTxt"), "00:00");
}

// "Save replay" on the result layer and on the settings' stats page: the run's input as a
// file of its own in the data folder, the name under the button, and the file handed to the
// platform (a page downloads it); a folder that cannot be written says so instead.
TEST_F(ScreensTest, SaveReplayWritesTheRunsInputAndHandsItToThePlatform) {
    // The session recording is reached by reference, so the text compared further down is read
    // from the same object that receives these touches.
    auto& input = hopspire::InputRecording::session();
    input.touchDown(5, {800, 1700});
    input.touchUp(9);
    std::vector<std::pair<std::string, std::string>> handed;
    // Keeps only the file name, since the folder differs per test and process, together with a
    // copy of the text.
    hopspire::InputRecording::replaySaved = [&](const fs::path& file, const std::string& text) {
        handed.emplace_back(file.filename().string(), text);
    };
    const fs::path replays = dir / "replays";
    // A plain file under the folder's name makes the folder impossible to create, whatever rights
    // the test runs with. The temporary stream closes at the end of this statement, so the file is
    // on disk before the first press.
    std::ofstream(replays) << "in the way";

    w().ui.openLayer(TLayer::PassLayer, 3);
    EXPECT_EQ(w().textOf("climbStats/replayNote"), "保存回放");
    w().click("climbStats/replayBtn");
    EXPECT_EQ(w().textOf("climbStats/replayNote"), "回放保存失败");
    EXPECT_TRUE(log.contains("replay not saved: "));
    // The platform gets a replay only after the file was written; a failed save must hand over
    // nothing.
    EXPECT_TRUE(handed.empty());

    // With the obstacle gone the same open layer can try again, without being closed first.
    fs::remove(replays);
    // The numbers start at 1, so the failed attempt used none up, and the second press writes a
    // new file instead of replacing the first.
    for (const char* name : {"replay-1.jsonl", "replay-2.jsonl"}) {
        w().click("climbStats/replayBtn");
        EXPECT_EQ(w().textOf("climbStats/replayNote"), std::string("已保存 ") + name);
        std::ifstream file(replays / name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), input.text()) << name;
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // handed over.
        ASSERT_FALSE(handed.empty());
        EXPECT_EQ(handed.back(), std::make_pair(std::string(name), input.text()));
    }
    EXPECT_EQ(handed.size(), 2u);
    // Shown again, the button reads as a button.
    w().ui.closeLayer(TLayer::PassLayer);
    w().frames(30);
    w().ui.openLayer(TLayer::PassLayer, 3);
    EXPECT_EQ(w().textOf("climbStats/replayNote"), "保存回放");

    w().ui.closeLayer(TLayer::PassLayer);
    w().frames(30);
    w().ui.openLayer(TLayer::SetLayer, 1);
    w().frames(30);
    w().click("stats/statsBtn");
    // On the stats page the note starts out empty, unlike the result layer, where the same note
    // carries the button's caption.
    EXPECT_EQ(w().textOf("statsPage/replayNote"), "");
    w().click("statsPage/replayBtn");
    // The numbering goes on from the result layer's two files, so both buttons share one sequence.
    EXPECT_EQ(w().textOf("statsPage/replayNote"), "已保存 replay-3.jsonl");
    EXPECT_EQ(handed.size(), 3u);
    w().click("statsPage/backBtn");
    w().click("stats/statsBtn");
    // Leaving the page and coming back clears the message of the last save.
    EXPECT_EQ(w().textOf("statsPage/replayNote"), "");
}

// Three ways to the same flag: the close button, a relaunch that reads it back from the record,
// and closing by tag.
TEST_F(ScreensTest, GuideClosesForGoodByItsButtonOrTheFirstJump) {
    w().openHud();
    w().ui.openLayer(TLayer::GuideLayer, 1);
    EXPECT_FALSE(w().ui.IsMouseOverUI());
    // The guide lies over the playfield but does not catch the finger: the first jump must get through.
    w().touch->press({300, 1600});
    w().frame();
    EXPECT_FALSE(w().ui.IsMouseOverUI());
    w().touch->release();
    w().frame();
    w().click("GuideLayer/closeBtn");
    EXPECT_FALSE(w().isOpen(TLayer::GuideLayer));
    EXPECT_TRUE(w().setting().isGuideEnd);

    // This replaces the whole world, so a reference taken from w() earlier would dangle. The test
    // calls w() afresh each time.
    relaunchAfterSave();
    EXPECT_TRUE(w().setting().isGuideEnd) << "kept with the record";
    w().bus.sendEvent(EEvent::RestartGame);
    EXPECT_TRUE(w().setting().isGuideEnd) << "a restart does not bring it back";

    // The jump controller's way: closing by tag.
    w().setting().isGuideEnd = false;
    w().ui.openLayer(TLayer::GuideLayer, 1);
    w().ui.closeLayer(TLayer::GuideLayer);
    EXPECT_FALSE(w().isOpen(TLayer::GuideLayer));
    // The flag was set back to false by hand just before, so only the closing itself can have made
    // it true again.
    EXPECT_TRUE(w().setting().isGuideEnd);
}

// The preload counter ties ad loading to consent: accepting raises it to 1, and refusing later
// must leave it there.
TEST_F(ScreensTest, PrivacyAcceptRecordsConsentAndRefuseQuits) {
    int preloads = 0;
    hopspire::AdService::preloadHook = [&] { ++preloads; };
    w().ui.openLayer(TLayer::PrivacyLayer, 5);
    w().click("PrivacyLayer/acceptBtn");
    EXPECT_EQ(preloads, 1);
    EXPECT_TRUE(w().record().privacyEnsure);
    EXPECT_FALSE(w().isOpen(TLayer::PrivacyLayer));
    // Checked before the refusal, so that the quit request seen below can come only from the
    // refuse button.
    EXPECT_FALSE(w().eng->quitRequested());

    w().ui.openLayer(TLayer::PrivacyLayer, 5);
    w().click("PrivacyLayer/refuseBtn");
    EXPECT_TRUE(w().eng->quitRequested());
    EXPECT_EQ(preloads, 1);
}

TEST_F(ScreensTest, AdOfferShowsTheOfferAndHandsAcceptedOnesToTheWrapper) {
    std::vector<std::shared_ptr<hopspire::AdsData>> handed;
    hopspire::AdService::loadRewardAdHook = [&](const std::shared_ptr<hopspire::AdsData>& o) { handed.push_back(o); };
    int granted = 0;
    // Builds an offer by value. Its callback refers to the local counter, so it may be called only
    // while this test is running.
    auto offer = [&](const std::string& text, bool img, bool waived) {
        hopspire::AdsData d;
        d.noticeTxt = text;
        d.openImgArea = img;
        d.ignoreAds = waived;
        d.endCallback = [&granted] { ++granted; };
        return d;
    };
    // Looks the layer up anew on each use instead of keeping a pointer across openings.
    auto ads = [&] { return w().layer<hopspire::AdsLayer>(TLayer::AdsLayer); };

    // A waived save-point offer: no video mark, a centred label.
    auto save = offer(hopspire::TConstant::AdsNotice::backPos, true, true);
    w().ui.openLayer(TLayer::AdsLayer, 4, &save);
    EXPECT_EQ(w().textOf("AdsLayer/noticeTxt"), "激活后可以快速返回此位置，并获得：");
    EXPECT_TRUE(w().find("AdsLayer/imgArea"));
    EXPECT_FALSE(w().find("AdsLayer/playAdsBtn/adBtnImg"));
    EXPECT_EQ(ads()->adBtnTxt->alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_TRUE(w().setting().isPause);

    // A second offer while on top replaces the first in place, without a second handler.
    auto lift = offer(hopspire::TConstant::AdsNotice::launchLift, false, false);
    w().ui.openLayer(TLayer::AdsLayer, 4, &lift);
    EXPECT_EQ(w().textOf("AdsLayer/noticeTxt"), "观看广告休息一下，然后启动电梯吧！");
    EXPECT_FALSE(w().find("AdsLayer/imgArea"));
    EXPECT_TRUE(w().find("AdsLayer/playAdsBtn/adBtnImg"));
    EXPECT_EQ(ads()->adBtnTxt->alignment, engine::TextAnchor::MiddleRight);
    // Opening twice must not add a second listener, or one press would hand the offer over twice.
    EXPECT_EQ(ads()->playAdsBtn->listenerCount(), 1u);
    // Without the picture the sentence moves down into the place it leaves, above the button,
    // instead of standing alone at the panel's top over an empty middle.
    auto rect = [](const auto& ref) { return ref->object().template getComponent<engine::ui::RectTransform>(); };
    const engine::ui::RectTransform& area = *ads()->imgArea->getComponent<engine::ui::RectTransform>();
    // Top edges are worked out as the position plus half the height, taking the position as the
    // centre with y growing upward: a box at 100 with height 60 ends at 130.
    const float areaTop = area.anchoredPosition.y + area.sizeDelta.y / 2;
    const float buttonTop = rect(ads()->playAdsBtn)->anchoredPosition.y + rect(ads()->playAdsBtn)->sizeDelta.y / 2;
    const float liftNotice = rect(ads()->noticeTxt)->anchoredPosition.y;
    EXPECT_LT(liftNotice, areaTop);
    EXPECT_GT(liftNotice - rect(ads()->noticeTxt)->sizeDelta.y / 2, buttonTop);

    w().click("AdsLayer/playAdsBtn");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0]->noticeTxt, lift.noticeTxt) << "the offer on display, not the replaced one";
    // The layer is already closed by now, so the callback has to live in the handed copy and not
    // in the layer.
    handed[0]->endCallback();
    EXPECT_EQ(granted, 1) << "the copy keeps the reward";
    EXPECT_FALSE(w().isOpen(TLayer::AdsLayer));
    EXPECT_FALSE(w().setting().isPause) << "cleared on accept, not when the video ends";

    // Declining drops the offer; off the Android channel accepting hands nothing on.
    w().ui.openLayer(TLayer::AdsLayer, 4, &save);
    EXPECT_TRUE(w().find("AdsLayer/imgArea")) << "shown again for an offer with a picture";
    // The sentence's lower edge is compared with the picture's top; the 1 is slack for a box that
    // just touches it.
    EXPECT_GT(rect(ads()->noticeTxt)->anchoredPosition.y - rect(ads()->noticeTxt)->sizeDelta.y / 2, areaTop - 1)
        << "and the sentence back above it";
    w().click("AdsLayer/closeBtn");
    w().root->SDKChannel = hopspire::SDKMgr::PublishChannel::None;
    w().ui.openLayer(TLayer::AdsLayer, 4, &save);
    w().click("AdsLayer/playAdsBtn");
    // Still the single offer from before: neither declining nor accepting on this channel added
    // one.
    EXPECT_EQ(handed.size(), 1u);
    EXPECT_FALSE(w().isOpen(TLayer::AdsLayer));
    EXPECT_EQ(granted, 1);
}

// A null offer is allowed: the layer logs it, shows an empty sentence and still closes on accept,
// but nothing is handed on.
TEST_F(ScreensTest, AdOfferOpenedWithoutAnOfferGrantsNothing) {
    int handed = 0;
    hopspire::AdService::loadRewardAdHook = [&](const std::shared_ptr<hopspire::AdsData>&) { ++handed; };
    w().ui.openLayer(TLayer::AdsLayer, 4, nullptr);
    EXPECT_TRUE(log.contains("opened without an ad offer"));
    EXPECT_EQ(w().textOf("AdsLayer/noticeTxt"), "");
    w().click("AdsLayer/playAdsBtn");
    EXPECT_EQ(handed, 0);
    EXPECT_FALSE(w().isOpen(TLayer::AdsLayer));
}

namespace {
// Keeps the texts drawn and where.
struct TextRecorder : engine::Renderer {
    struct Drawn {
        std::string text;
        engine::RectF box;
        engine::TextStyle style;
    };
    std::vector<Drawn> texts;
    int width() const override { return 1080; }
    int height() const override { return 2400; }
    std::shared_ptr<engine::Image> loadImage(const std::string&) override { return nullptr; }
    void clear(engine::Color) override {}
    void fillRect(const engine::RectF&, engine::Color) override {}
    void drawImage(const engine::Image&, const engine::RectF&, engine::Color, float, bool, bool) override {}
    void drawText(std::string_view s, const engine::RectF& box, const engine::TextStyle& st) override {
        // The view may point at text that is gone after the call, so the recorder stores its own
        // string.
        texts.push_back({std::string(s), box, st});
    }
    engine::Vec2 measureText(std::string_view, float, float) override { return {}; }
};
} // namespace

TEST_F(ScreensTest, FrameRateOverlayDrawsTheLastFramesRate) {
    // The label is one divided by the frame's seconds, with one decimal: 1 / 0.04 = 25.0. A zero
    // step gives 0.0 instead of a division by zero.
    EXPECT_EQ(hopspire::FPSDisplay::label(1.0f / 60), "FPS: 60.0");
    EXPECT_EQ(hopspire::FPSDisplay::label(0.04f), "FPS: 25.0");
    EXPECT_EQ(hopspire::FPSDisplay::label(0), "FPS: 0.0");

    EXPECT_EQ(hopspire::FPSDisplay::attachIfWanted(*w().rootObj), nullptr) << "not asked for";
    hopspire::FPSDisplay::requested = true;
    auto* fps = hopspire::FPSDisplay::attachIfWanted(*w().rootObj);
    // The flag is static, so it is cleared at once and does not carry over to whatever runs next.
    hopspire::FPSDisplay::requested = false;
    ASSERT_NE(fps, nullptr);
    auto& ctx = *w().eng->system<engine::RenderContext>();
    TextRecorder rec;
    ctx.renderer = &rec;
    w().eng->runFrame(0.04f);
    // The recorder is a local variable; the context must let go of it before the test returns.
    ctx.renderer = nullptr;
    ASSERT_FALSE(rec.texts.empty());
    // The overlay is expected to be the last text drawn in the frame, on top of the others.
    const auto& d = rec.texts.back();
    EXPECT_EQ(d.text, "FPS: 25.0");
    // The content offset moves the label's box 100 right and 50 down.
    EXPECT_FLOAT_EQ(d.box.x, 110);
    EXPECT_FLOAT_EQ(d.box.y, 60);
    EXPECT_FLOAT_EQ(d.box.w, 100);
    EXPECT_FLOAT_EQ(d.box.h, 50);
    EXPECT_EQ(d.style.alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(d.style.fontSize, 40);
    EXPECT_EQ(d.style.color.a, 1);
}

} // namespace screenstest
