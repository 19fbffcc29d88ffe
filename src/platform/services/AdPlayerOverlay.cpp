/*
 * Builds the ad player's widgets once, then shows or hides them from each state passed to
 * showState. Button presses are only forwarded to the network; no listener touches a widget, so
 * the screen changes only through a new state.
 */
#include "platform/services/AdPlayerOverlay.h"

#include "platform/core/Engine.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/OverlayBuilder.h"
#include "platform/ui/Button.h"

namespace engine {

AdPlayerOverlay::AdPlayerOverlay(Engine& engine, LocalAdNetwork& network) : network_(network) {
    auto& root = overlay::canvas(engine, "AdPlayerOverlay", overlay::SortingOrder);
    root_ = &root;
    auto& screen = overlay::backdrop(root, "adScreen", {0.05f, 0.05f, 0.08f, 1});
    title_ = &overlay::label(screen, "adTitle", "广告视频", {0, 200}, {900, 160}, 72, {1, 1, 1, 1});
    countdown_ = &overlay::label(screen, "adCountdown", "", {-380, 1050}, {260, 110}, 52, {1, 1, 1, 1});
    const Color dark{0.2f, 0.2f, 0.24f, 0.9f};
    auto& skip = overlay::button(screen, "adSkipBtn", "跳过", {380, 1050}, {240, 110}, dark);
    // Takes the same spot as the skip button, so a state should show only one of the two.
    auto& close = overlay::button(screen, "adCloseBtn", "关闭", {380, 1050}, {240, 110}, dark);
    auto& again = overlay::button(screen, "adAgainBtn", "再看一个", {0, -150}, {480, 140}, {0.9f, 0.45f, 0.1f, 1});
    auto& bar = overlay::button(screen, "adBarBtn", "立即下载", {0, -950}, {900, 150}, {0.15f, 0.5f, 0.95f, 1});
    skip.addListener(this, [this] { network_.pressSkip(); });
    close.addListener(this, [this] { network_.pressClose(); });
    again.addListener(this, [this] { network_.pressPlayAgain(); });
    bar.addListener(this, [this] { network_.pressDownloadBar(); });
    skip_ = &skip.object();
    close_ = &close.object();
    again_ = &again.object();
    bar_ = &bar.object();
    // Comes last so that the network gets a view whose widgets are all in place.
    network_.setView(this);
}


void AdPlayerOverlay::showState(const AdPlayerState& s) {
    if (!root_) return;
    root_->setActive(s.open);
    // A closed state leaves texts and buttons as they were; the next open state sets them all
    // again.
    if (!s.open) return;
    // The "s" joins only the number: 5 gives "5s", while a visible close button blanks the text.
    overlay::setText(countdown_.get(), s.closeVisible ? "" : std::to_string(s.secondsLeft) + "s");
    // Failure outranks followUp, so a broken follow-up video shows the failure title.
    overlay::setText(title_.get(), s.failed ? "视频播放失败" : s.followUp ? "再看一个视频" : "广告视频");
    if (skip_) skip_->setActive(s.skipVisible);
    if (close_) close_->setActive(s.closeVisible);
    if (again_) again_->setActive(s.playAgainVisible);
    if (bar_) bar_->setActive(!s.failed);
}

} // namespace engine
