#include "core/AdSlots.h"
#include "core/TAudio.h"
#include "core/TConstant.h"
#include "core/TLayer.h"
#include "core/TScene.h"
#include "core/TUnit.h"
#include "core/Tui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace hopspire;

namespace {

// The tags the preloader loads: templates first, then clips. The asset folder names the
// files after these values, so a typo in a table breaks loading.
TEST(Tables, PreloadTagsHaveTheExpectedValues) {
    const std::vector<std::string> templates = {
        TScene::MainScene,      TScene::GameScene,      TLayer::MainSceneLayer, TLayer::SetLayer,
        TLayer::AdsLayer,       TLayer::GuideLayer,     TLayer::EnsureLayer,    TLayer::PassLayer,
        TLayer::UseChessLayer,  TLayer::PrivacyLayer,   Tui::Dialog,            TUnit::Character,
        TUnit::JumpFX,          TUnit::ShuPian,
    };
    const std::vector<std::string> clips = {
        TAudio::main, TAudio::jump, TAudio::storage, TAudio::storageKeep,
        TAudio::uiClick, TAudio::savePoint, TAudio::liftRun,
    };
    EXPECT_EQ(templates, (std::vector<std::string>{
        "MainScene", "GameScene", "MainSceneLayer", "SetLayer", "AdsLayer", "GuideLayer",
        "EnsureLayer", "PassLayer", "UseChessLayer", "PrivacyLayer", "Dialog", "CharacterUnit",
        "JumpFXUnit", "ShuPian"}));
    EXPECT_EQ(clips, (std::vector<std::string>{
        "main", "jump", "storage", "storageKeep", "uiClick", "savePoint", "liftRun"}));

    std::set<std::string> all(templates.begin(), templates.end());
    all.insert(clips.begin(), clips.end());
    EXPECT_EQ(all.size(), templates.size() + clips.size()) << "two preloads share a tag";
    EXPECT_EQ(TScene::LogoScene, "LogoScene");
    EXPECT_EQ(all.count(TScene::LogoScene), 0u);
}

TEST(Tables, FrogStartAndFixedTexts) {
    EXPECT_EQ(TConstant::frogOffsetX, engine::Vec3(-5, 0, 0));
    EXPECT_EQ(TConstant::AdsNotice::rechargeChess, "观看广告休息一下，并获得：");
    EXPECT_EQ(TConstant::AdsNotice::backPos, "激活后可以快速返回此位置，并获得：");
    EXPECT_EQ(TConstant::AdsNotice::launchLift, "观看广告休息一下，然后启动电梯吧！");
}

// The slot ids come only from the shipped settings file (none is compiled in); set, they
// are what the slot table hands out.
TEST(Tables, SlotIdsAreTheSettingsFilesAndNoneIsCompiledIn) {
    EXPECT_EQ(TConstant::CSJSlotID::Android::LiftID(), "");
    EXPECT_EQ(TConstant::CSJSlotID::Android::QuickBackID(), "");
    AdSlots::set("111111111", "222222222");
    EXPECT_EQ(TConstant::CSJSlotID::Android::LiftID(), "111111111");
    EXPECT_EQ(TConstant::CSJSlotID::Android::QuickBackID(), "222222222");
    AdSlots::set("", "");
}

} // namespace
