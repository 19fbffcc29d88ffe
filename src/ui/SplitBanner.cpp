/*
 * Polls the climb statistics on each update and shows a new split in the pill for showSeconds. A
 * split counts as new when its serial differs from the last one seen, so equal times in a row
 * still show, and one that arrives while the pill is up replaces the text and restarts the
 * countdown.
 */
#include "ui/SplitBanner.h"

#include "core/Game.h"
#include "data/DataMgr.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "ui/ClimbText.h"

#include <fmt/format.h>

namespace hopspire {

void SplitBanner::start() {
    // A split from before the HUD opened is not news.
    if (Game::dataMgr) _seen = Game::dataMgr->Climbs().stats.lastSplit().serial;
    if (auto* p = pill.get()) p->setActive(false);
}

void SplitBanner::update(float dt) {
    engine::SceneObject* p = pill.get();
    if (!p || !Game::dataMgr) return;
    const ClimbStats::Split& split = Game::dataMgr->Climbs().stats.lastSplit();
    if (split.serial != _seen) {
        _seen = split.serial;
        // A floor number of 0 or less stands for the goal.
        std::string text = split.floor > 0 ? fmt::format("第{}层  {}", split.floor, ClimbText::tenths(split.time))
                                           : fmt::format("登顶  {}", ClimbText::tenths(split.time));
        // A delta of exactly 0 takes the ahead colour; with no delta the text ends after the time.
        if (split.delta)
            text += fmt::format("  <color={}>{}</color>", *split.delta <= 0 ? kAhead : kBehind,
                                ClimbText::delta(*split.delta));
        if (auto* t = label.get()) t->text = std::move(text);
        _left = showSeconds;
        p->setActive(true);
        return;
    }
    if (_left <= 0) return;
    _left -= dt;
    if (_left <= 0) p->setActive(false);
}

} // namespace hopspire
