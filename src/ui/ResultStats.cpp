/*
 * Fills the result lines by comparing the current climb with the stored bests. refresh runs each
 * time the component is enabled and reads the figures as they stand, so the climb has to be
 * counted among the bests before that.
 */
#include "ui/ResultStats.h"

#include "core/Game.h"
#include "data/DataMgr.h"
#include "platform/ui/Text.h"
#include "ui/ClimbText.h"

#include <fmt/format.h>

namespace hopspire {

void ResultStats::onEnable() { refresh(); }

void ResultStats::refresh() {
    if (!Game::dataMgr) return;
    const ClimbStats& s = Game::dataMgr->Climbs().stats;
    const ClimbStats::Climb& c = s.climb;
    // The climb just finished is already among the bests: equal to one means it set it, the
    // first climb included.
    const bool timeBest = c.finished && s.best.time && c.finishTime <= *s.best.time;
    const bool jumpsBest = c.finished && s.best.jumps && c.finishJumps <= *s.best.jumps;
    // With one finished climb there is no earlier best to beat, so line() keeps the plain text and
    // the time label shows the first-climb message.
    const bool first = s.best.finished <= 1;
    auto line = [first](bool best, const std::string& plain) {
        if (best && !first) return fmt::format("<color={}>新纪录！</color>", kNewBest);
        return plain;
    };
    if (auto* t = bestTime.get()) t->text = first ? std::string("首次登顶！") : line(timeBest, "最佳 " + ClimbText::clock(s.best.time));
    // A best that is not set yet reads "--" here, and "--:--" from clock for the time.
    if (auto* t = fewestJumps.get())
        t->text = line(jumpsBest, "最少 " + (s.best.jumps ? std::to_string(*s.best.jumps) : std::string("--")));
    if (auto* t = falls.get())
        t->text = c.falls == 0 ? std::string("一次也没摔！")
                               : fmt::format("摔落 {} 次 · 最大 {} 米 · 共 {} 米", c.falls, c.biggestFall, c.heightLost);
}

void ResultStats::describe(engine::Fields<ResultStats>& f) {
    f("bestTime", &ResultStats::bestTime);
    f("fewestJumps", &ResultStats::fewestJumps);
    f("falls", &ResultStats::falls);
}

} // namespace hopspire
