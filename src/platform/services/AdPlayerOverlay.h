#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/services/AdPlayerView.h"

namespace engine {

class LocalAdNetwork;

// The local ad player on screen: a full-screen canvas over everything with the countdown
// and the buttons adSkipBtn, adCloseBtn, adAgainBtn (follow-up video) and adBarBtn
// (the download bar). Hidden while no ad plays. Registers itself as the network's view.
class AdPlayerOverlay : public EngineSystem, public AdPlayerView {
public:
    AdPlayerOverlay(Engine& engine, LocalAdNetwork& network);

    void showState(const AdPlayerState& state) override;
    SceneObject* root() const { return root_.get(); }

private:
    LocalAdNetwork& network_;
    Ref<SceneObject> root_, countdown_, title_, skip_, close_, again_, bar_;
};

} // namespace engine
