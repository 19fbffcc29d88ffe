/*
 * Fills the ad offer panel and reacts to its two buttons. Opening copies the offer and lays out
 * the widgets for it, and the pause flag is set once the opening ends. Either button leads to
 * Close, which clears the flag and starts the base closing steps; the accept button may first hand
 * the offer to AdService. Widget references are checked before use, so a template may leave some
 * out.
 */
#include "ui/AdsLayer.h"

#include "core/AdsData.h"
#include "core/Game.h"
#include "core/RootRefs.h"
#include "data/DataMgr.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/AdService.h"

#include <nlohmann/json.hpp>

namespace hopspire {

void AdsLayer::updateLayer(BaseData* data) {
    // The cast gives null both for a missing payload and for one of another type, and both are
    // treated as no offer.
    auto* offer = dynamic_cast<AdsData*>(data);
    _adsData = offer ? std::make_shared<AdsData>(*offer) : nullptr;
    // Without an offer there is nothing to grant: an empty sentence, no picture, no video.
    if (!offer) engine::Log::error("AdsLayer: opened without an ad offer");
    const bool openImg = offer && offer->openImgArea;
    // A missing offer counts as waived, which hides the video icon and centres the button text.
    const bool ignoreAds = !offer || offer->ignoreAds;
    if (auto* t = noticeTxt.get()) t->text = offer ? offer->noticeTxt : std::string();
    if (auto* area = imgArea.get()) area->setActive(openImg);
    auto* noticeRect = noticeTxt ? noticeTxt->object().getComponent<engine::ui::RectTransform>() : nullptr;
    auto* buttonRect = playAdsBtn ? playAdsBtn->object().getComponent<engine::ui::RectTransform>() : nullptr;
    if (noticeRect && buttonRect) {
        // Stored only on the first update. Later updates start from this position, so the shift
        // for a missing picture does not build up when the layer is reused.
        if (!_noticeHome) _noticeHome = noticeRect->anchoredPosition;
        // Example without a picture: home y 100 and height 40 put the top at 120, a button at y
        // -100 with height 60 has its top at -70, and the sentence lands at y 25.
        engine::Vec2 at = *_noticeHome;
        // Without the picture: centred between where its top is and the button's top.
        if (!openImg)
            at.y = (at.y + noticeRect->sizeDelta.y / 2 + buttonRect->anchoredPosition.y + buttonRect->sizeDelta.y / 2) / 2;
        noticeRect->anchoredPosition = at;
    }
    if (auto* img = adBtnImg.get()) img->object().setActive(!ignoreAds);
    if (auto* t = adBtnTxt.get())
        t->alignment = ignoreAds ? engine::TextAnchor::MiddleCenter : engine::TextAnchor::MiddleRight;
}

void AdsLayer::onOpenEnd() {
    if (Game::dataMgr) Game::dataMgr->SaveData().GlobalSetting().isPause = true;
}

void AdsLayer::addListener() {
    // The layer itself is the key for its listeners, and removeListener uses the same key to take
    // them off.
    if (auto* b = closeBtn.get()) b->addListener(this, [this] { OnCloseBtnListener(); });
    if (auto* b = playAdsBtn.get()) b->addListener(this, [this] { OnPlayAdsListener(); });
}

void AdsLayer::removeListener() {
    if (auto* b = closeBtn.get()) b->removeListener(this);
    if (auto* b = playAdsBtn.get()) b->removeListener(this);
}

void AdsLayer::OnPlayAdsListener() {
    // Kept alive across the hand-over: a waived offer's reward may open this layer again.
    const std::shared_ptr<AdsData> offer = _adsData;
    // On another channel, without an offer or without a root, the press only closes the layer.
    if (offer && Game::root && Game::root->SDKChannel == PublishChannel::Android)
        AdService::loadRewardAd(offer);
    Close();
}

void AdsLayer::OnCloseBtnListener() { Close(); }

// The pause flag is cleared before onCloseStart, because that call runs through to deactivation
// and onRemove before it returns.
void AdsLayer::Close() {
    if (auto* area = imgArea.get()) area->setActive(false);
    if (Game::dataMgr) Game::dataMgr->SaveData().GlobalSetting().isPause = false;
    onCloseStart();
}

nlohmann::json AdsLayer::snapshotFields() const {
    // An empty reference becomes a null entry, so the snapshot keeps the same keys, which match
    // the names in describe.
    auto obj = [](const auto& ref) { return widgetState(ref ? &ref->object() : nullptr); };
    return {{"noticeTxt", obj(noticeTxt)}, {"playAdsBtn", obj(playAdsBtn)}, {"closeBtn", obj(closeBtn)},
            {"imgArea", widgetState(imgArea.get())}, {"adBtnImg", obj(adBtnImg)}, {"adBtnTxt", obj(adBtnTxt)}};
}

void AdsLayer::describe(engine::Fields<AdsLayer>& f) {
    f("noticeTxt", &AdsLayer::noticeTxt);
    f("playAdsBtn", &AdsLayer::playAdsBtn);
    f("closeBtn", &AdsLayer::closeBtn);
    f("imgArea", &AdsLayer::imgArea);
    f("adBtnImg", &AdsLayer::adBtnImg);
    f("adBtnTxt", &AdsLayer::adBtnTxt);
}

} // namespace hopspire
