#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"
#include "ui/BaseLayer.h"

#include <memory>
#include <optional>

namespace engine {
class SceneObject;
namespace ui {
class Button;
class Image;
class Text;
} // namespace ui
} // namespace engine

namespace hopspire {

class AdsData;

// Shows one ad offer: its sentence, optionally the reward picture, an accept button (a video,
// or the reward straight away for a waived offer) and a close button. Pauses the play clock
// while open.
class AdsLayer : public BaseLayer {
public:
    engine::Ref<engine::ui::Text> noticeTxt;
    engine::Ref<engine::ui::Button> playAdsBtn;
    engine::Ref<engine::ui::Button> closeBtn;
    engine::Ref<engine::SceneObject> imgArea;
    engine::Ref<engine::ui::Image> adBtnImg;
    engine::Ref<engine::ui::Text> adBtnTxt;

    void updateLayer(BaseData* data) override;
    void onOpenEnd() override;
    void addListener() override;
    void removeListener() override;

    void OnPlayAdsListener();
    void OnCloseBtnListener();
    void Close();

    // The offer on display; a copy, since the payload lives only as long as its event.
    const std::shared_ptr<AdsData>& adsData() const { return _adsData; }

    nlohmann::json snapshotFields() const override;
    static void describe(engine::Fields<AdsLayer>& f);

private:
    // Where the template puts the sentence; without a picture it moves down into the place the
    // picture leaves, instead of standing alone at the panel's top over an empty middle.
    std::optional<engine::Vec2> _noticeHome;
    std::shared_ptr<AdsData> _adsData;
};

} // namespace hopspire
