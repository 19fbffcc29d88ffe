/*
 * Moves the companion between two turning lines, opens and closes its speech bubble on a timer and
 * keeps the bubble's picture in place on the screen. fixedUpdate sets the heading and calls
 * _switchDialog, which picks the line for the saved height through floorFor; lateUpdate repeats
 * _placeBubble while the dialog is active. _placeBubble gathers camera, canvas and frog in design
 * units and leaves the choice of spot to placeBubble, which touches no state.
 */
#include "gameplay/ShuPianUnit.h"

#include "core/Game.h"
#include "data/DataMgr.h"
#include "data/TableData.h"
#include "gameplay/tower/TowerMap.h"
#include "core/DynamicGameData.h"
#include "core/RootRefs.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/Dialog.h"

#include <algorithm>
#include <cmath>

namespace hopspire {

void ShuPianUnit::describe(engine::Fields<ShuPianUnit>& f) {
    f("speed", &ShuPianUnit::speed);
    f("talkFrequence", &ShuPianUnit::talkFrequence);
    f("dialog", &ShuPianUnit::dialog);
    f("bubble", &ShuPianUnit::bubble);
    f("mirroredArt", &ShuPianUnit::mirroredArt);
}

void ShuPianUnit::onCreate(BaseData* data) {
    BaseUnit::onCreate(data);
    _ani = object().getComponentInChildren<engine::Animator>();
}

namespace {
// The floor (1..floors) a height is on; clamped before it becomes a whole number, so a height
// far above the top (or a very low floor height) cannot overflow the conversion.
std::int32_t floorOf(float height, double floorHeight, std::int32_t floors) {
    // With a floor height of 160 and five floors, 320 gives 2 + 1 = 3, 800 gives 6 and is clamped
    // to 5, and a negative height counts as 0 and gives 1.
    const double at = std::floor(std::max(static_cast<double>(height), 0.0) / floorHeight) + 1;
    return static_cast<std::int32_t>(std::clamp(at, 1.0, static_cast<double>(floors)));
}
} // namespace

std::int32_t ShuPianUnit::floorFor(float height) {
    const tower::TowerMapInfo& map = tower::TowerMap::loaded();
    if (map.floors > 0 && map.floorHeight > 0) return floorOf(height, map.floorHeight, map.floors);
    // No map built: the line table's rows share the tower's usual height.
    const auto floors = static_cast<std::int32_t>(std::max<std::size_t>(TableData::TDialogArr.size(), 1));
    return floorOf(height, kTowerHeight / static_cast<double>(floors), floors);
}

void ShuPianUnit::fixedUpdate(float dt) {
    _talkCounter += dt;

    engine::SceneObject* bubble = dialog.get();
    if (bubble && bubble->activeSelf()) {
        if (auto* ani = _ani.get()) {
            ani->SetBool("IsRun", false);
            ani->SetTrigger("Talk");
        }
    } else {
        engine::Vec3 pos = transform().position();
        const float maxStep = static_cast<float>(speed) * dt;
        const float reach = _dir.length();
        if (reach > 0 && maxStep > 0) {
            const float step = std::min(maxStep, reach);
            transform().setPosition(pos + _dir * (step / reach));
        }
        if (auto* ani = _ani.get()) ani->SetBool("IsRun", true);
    }

    const float x = transform().position().x;
    // _dir starts at zero and gets a heading only here, so the companion has to be placed at or
    // beyond one of the lines to begin its patrol. The test follows the move, so a step may
    // overshoot a line slightly.
    if (x <= kLeftTurnX) {
        transform().setLocalScale({-1, 1, 1});
        _dir = {1, 0, 0};
    } else if (x >= kRightTurnX) {
        transform().setLocalScale({1, 1, 1});
        _dir = {-1, 0, 0};
    }

    // Exact comparison works because _dir only holds the literals assigned above. The counter also
    // runs on rightward legs and while talking; an open bubble stops the walk with the heading
    // still left, so the same interval later closes it.
    if (_dir == engine::Vec3{-1, 0, 0} && _talkCounter >= talkFrequence) {
        _talkCounter = 0;
        _switchDialog();
    }
}

// Toggles the bubble. The local `bubble` is the `dialog` object and hides the member of that name,
// which is the picture.
void ShuPianUnit::_switchDialog() {
    engine::SceneObject* bubble = dialog.get();
    if (!bubble) return;
    Dialog* words = bubble->getComponentInChildren<Dialog>(true);
    if (bubble->activeSelf()) {
        if (words) words->hide();
        bubble->setActive(false);
        return;
    }
    bubble->setActive(true);
    if (!words) return;
    const float height = Game::dataMgr ? Game::dataMgr->SaveData().Height() : 0.0f;
    // Without a save record the height is 0, which gives floor 1; without a table row the Dialog's
    // present text is shown.
    auto line = TableData::getTDialogData(floorFor(height));
    _placeBubble();
    words->show(line ? line->text : words->text, words->transform().localPosition());
}

namespace {
// Design units between the bubble and what it keeps clear of.
constexpr float kGap = 16;
// The HUD's band at the top of the screen, in design units.
constexpr float kHudBand = 330;
// World units around the frog's position that its picture covers.
constexpr float kFrogReach = 1.1f;

bool overlaps(const engine::RectF& a, const engine::RectF& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
} // namespace

ShuPianUnit::Place ShuPianUnit::placeBubble(engine::Vec2 head, engine::Vec2 size, engine::Vec2 pivot,
                                            engine::Vec2 screen, engine::RectF frog, float topBand, bool canMirror) {
    if (canMirror) {
        // Both calls leave canMirror false, so the recursion is one level deep. Take a head at x =
        // 50, a bubble 300 wide and pivot.x 0.8, with the frog out of the way: the left edge is
        // clamped to 16 and the tail lands at 256, 206 from the head. Mirrored, it lands at 16 +
        // 60 = 76, only 26 away, and 26 + 16 < 206 picks it.
        const Place own = placeBubble(head, size, pivot, screen, frog, topBand);
        Place other = placeBubble(head, size, {1 - pivot.x, pivot.y}, screen, frog, topBand);
        // The other side only when its tail comes clearly nearer the companion.
        if (std::abs(other.tail.x - head.x) + kGap < std::abs(own.tail.x - head.x)) {
            other.mirrored = true;
            return other;
        }
        return own;
    }
    const float top = std::max(size.y + 2 * kGap, screen.y - topBand);
    auto fit = [&](float x0, float y0) {
        // The inner max keeps the upper bound from dropping below the lower, which std::clamp
        // requires; a bubble too wide for the screen starts at 16.
        x0 = std::clamp(x0, kGap, std::max(kGap, screen.x - kGap - size.x));
        y0 = std::clamp(y0, kGap, std::max(kGap, top - kGap - size.y));
        return engine::RectF{x0, y0, size.x, size.y};
    };
    const engine::RectF clear{frog.x - kGap, frog.y - kGap, frog.w + 2 * kGap, frog.h + 2 * kGap};
    // Just above the head, then above or below the frog, then beside it.
    const engine::RectF tries[] = {
        fit(head.x - pivot.x * size.x, head.y + kGap),
        fit(head.x - pivot.x * size.x, frog.y + frog.h + 2 * kGap),
        fit(head.x - pivot.x * size.x, frog.y - 2 * kGap - size.y),
        fit(frog.x - 2 * kGap - size.x, head.y + kGap),
        fit(frog.x + frog.w + 2 * kGap, head.y + kGap),
    };
    // When every candidate meets the frog, the spot above the head is used all the same.
    engine::RectF chosen = tries[0];
    for (const engine::RectF& r : tries)
        if (!overlaps(r, clear)) {
            chosen = r;
            break;
        }
    // Off screen the companion has nothing to say that the player could tie to it.
    const bool shown = head.x > -size.y / 2 && head.x < screen.x + size.y / 2 && head.y > 0 && head.y < screen.y;
    return {{chosen.x + pivot.x * size.x, chosen.y + pivot.y * size.y}, shown};
}

// Checks the dialog and not the canvas, since _placeBubble disables the canvas off screen and must
// run again to enable it.
void ShuPianUnit::lateUpdate(float /*dt*/) {
    if (engine::SceneObject* d = dialog.get(); d && d->activeSelf()) _placeBubble();
}

void ShuPianUnit::_placeBubble() {
    engine::SceneObject* pic = bubble.get();
    engine::SceneObject* speaker = dialog.get();
    if (!pic || !speaker) return;
    auto* rect = pic->getComponent<engine::ui::RectTransform>();
    auto* canvas = speaker->getComponent<engine::ui::Canvas>();
    engine::Camera* camera = nullptr;
    if (Game::root) camera = Game::root->object().getComponentInChildren<engine::Camera>();
    if (!rect || !canvas || !camera || camera->orthographicSize <= 0) return;

    const float w = static_cast<float>(engine().screenWidth()), h = static_cast<float>(engine().screenHeight());
    const float k = canvas->scaleFactor();
    if (k <= 0 || h <= 0) return;
    // A screen 1920 pixels high with orthographicSize 10 gives 96 pixels per world unit, or 48
    // design units at scale factor 2.
    const float ppu = h / (2 * camera->orthographicSize);
    const engine::Vec2 eye = camera->transform().position().xy();
    // World point -> design units from the screen's bottom-left corner.
    auto design = [&](engine::Vec2 p) {
        return engine::Vec2{(w / 2 + (p.x - eye.x) * ppu) / k, (h / 2 + (p.y - eye.y) * ppu) / k};
    };
    // Without a frog the rectangle lies far off screen, so no candidate meets it.
    engine::RectF frog{-1e6f, -1e6f, 0, 0};
    if (engine::SceneObject* f = DynamicGameData::frog.get()) {
        const engine::Vec2 a = design(f->transform().position().xy() - engine::Vec2{kFrogReach, kFrogReach});
        const engine::Vec2 b = design(f->transform().position().xy() + engine::Vec2{kFrogReach, kFrogReach});
        frog = {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    // Read once, a negative x marking it unread: rect->pivot is overwritten below, and reading it
    // again after a mirrored placement would flip the tail back and forth.
    if (_pivot.x < 0) _pivot = rect->pivot;
    engine::ui::Image* art = nullptr;
    for (const auto& child : pic->children())
        if (!art) art = child->getComponent<engine::ui::Image>();
    if (art && _art.empty()) _art = art->sprite;
    const bool canMirror = art && !mirroredArt.empty() && !_art.empty();
    const Place place = placeBubble(design(speaker->transform().position().xy()), rect->sizeDelta, _pivot,
                                    {w / k, h / k}, frog, kHudBand, canMirror);
    rect->pivot = place.mirrored ? engine::Vec2{1 - _pivot.x, _pivot.y} : _pivot;
    if (canMirror) {
        const std::string& want = place.mirrored ? mirroredArt : _art;
        if (art->sprite != want) art->setSprite(want);
    }
    rect->anchoredPosition = place.tail;
    canvas->setEnabled(place.shown);
}

} // namespace hopspire
