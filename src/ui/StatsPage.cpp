/*
 * Shows and hides the statistics page and fills it from the climb records. The buttons registered
 * in awake lead to show, which calls refresh on opening; the figures are therefore a snapshot of
 * that moment and do not follow later changes until refresh runs again. The ghost switch is the
 * one control that writes back to the records.
 */
#include "ui/StatsPage.h"

#include "core/Game.h"
#include "data/DataMgr.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/ClimbText.h"

#include <fmt/format.h>

namespace hopspire {

namespace {
void setText(const engine::Ref<engine::ui::Text>& t, std::string s) {
    if (auto* text = t.get()) text->text = std::move(s);
}
} // namespace

std::string StatsPage::fallsText() {
    if (!Game::dataMgr) return "0 次";
    const ClimbStats::Climb& c = Game::dataMgr->Climbs().stats.climb;
    if (c.falls == 0) return "0 次";
    return fmt::format("{} 次 · 最大 {} 米", c.falls, c.biggestFall);
}

void StatsPage::awake() {
    if (auto* b = openBtn.get()) b->addListener(this, [this] { show(true); });
    if (auto* b = backBtn.get()) b->addListener(this, [this] { show(false); });
    if (auto* t = ghostToggle.get())
        t->addListener(this, [this](bool on) {
            // Ignores changes that refresh itself makes to the switch; otherwise filling the page
            // would overwrite the stored choice with the displayed one.
            if (_refreshing || !Game::dataMgr) return;
            Game::dataMgr->Climbs().stats.ghostOn = on;
        });
    show(false);
}

void StatsPage::onDisable() { show(false); }

// The listeners capture this, so they have to be taken off before the component is gone. Either
// button may be null here.
void StatsPage::onDestroy() {
    for (engine::ui::Button* b : {openBtn.get(), backBtn.get()})
        if (b) b->removeListener(this);
    if (auto* t = ghostToggle.get()) t->removeListener(this);
}

void StatsPage::show(bool on) {
    // Comparing with activeSelf first leaves a page that is already in the requested state
    // untouched.
    if (auto* p = page.get(); p && p->activeSelf() != on) p->setActive(on);
    // Filled once shown: the switch's knob follows its state only once the page has woken.
    if (on) refresh();
    // The page covers the settings; their corner button would stick out of it.
    if (auto* b = openBtn.get(); b && b->object().activeSelf() == on) b->object().setActive(!on);
}

void StatsPage::refresh() {
    if (!Game::dataMgr) return;
    const ClimbRecords& recs = Game::dataMgr->Climbs();
    const ClimbStats& s = recs.stats;
    setText(falls, fallsText());
    setText(heightLost, fmt::format("{} 米", s.climb.heightLost));
    std::string lines;
    for (std::size_t i = 0; i < s.climb.floors.size(); ++i) {
        const ClimbStats::Floor& f = s.climb.floors[i];
        // Floors not reached are left out, but the rest keep their own number: with indices 0 and
        // 2 reached, the rows read 第1层 and 第3层.
        if (!f.reached) continue;
        if (!lines.empty()) lines += "\n";
        lines += fmt::format("第{}层   {}   {} 跳", i + 1, ClimbText::clock(f.time), f.jumps);
    }
    setText(floors, lines);
    setText(bestTime, ClimbText::clock(s.best.time));
    // The best jump count is optional, and "--" stands in while there is none.
    setText(fewestJumps, s.best.jumps ? std::to_string(*s.best.jumps) : "--");
    setText(finished, std::to_string(s.best.finished));
    if (auto* t = ghostToggle.get()) {
        _refreshing = true;
        // Off, and not to be switched on, until a finished climb has left a ghost.
        const bool has = !recs.ghost.empty();
        t->setInteractable(has);
        // A choice never made counts as on. With a ghost, an empty ghostOn shows on and a stored
        // false shows off; without a ghost the switch shows off, yet the stored choice is kept
        // because _refreshing is set.
        t->setIsOn(has && s.ghostOn.value_or(true));
        _refreshing = false;
    }
}

void StatsPage::describe(engine::Fields<StatsPage>& f) {
    f("openBtn", &StatsPage::openBtn);
    f("page", &StatsPage::page);
    f("backBtn", &StatsPage::backBtn);
    f("falls", &StatsPage::falls);
    f("heightLost", &StatsPage::heightLost);
    f("floors", &StatsPage::floors);
    f("bestTime", &StatsPage::bestTime);
    f("fewestJumps", &StatsPage::fewestJumps);
    f("finished", &StatsPage::finished);
    f("ghostToggle", &StatsPage::ghostToggle);
}

} // namespace hopspire
