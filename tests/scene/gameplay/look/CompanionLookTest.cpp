#include "scene/gameplay/look/LookWorld.h"

#include "data/TableData.h"
#include "gameplay/ShuPianUnit.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/GameScene.h"
#include "units/BaseUnit.h"

#include <cmath>
#include <string>

namespace {

using hopspire::Game;

struct CompanionMap {
    const char* name;
    const char* map;
};

void PrintTo(const CompanionMap& m, std::ostream* os) { *os << m.map; }

bool overlap(const engine::RectF& a, const engine::RectF& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The companion as a player meets it at the foot of the tower: above the ground, and its
// bubble saying the line of the frog's floor, on screen and clear of the frog.
class CompanionLook : public ::testing::TestWithParam<CompanionMap> {
protected:
    void SetUp() override {
        hopspire::tower::TowerMap::mapOverride = GetParam().map;
        look.render->setDrawEveryFrame(true);
        scene = look.w.play([](hopspire::SaveData& s) { s.GlobalSetting().isGuideEnd = true; });
        ASSERT_NE(scene, nullptr);
        engine::SceneObject* unit = nullptr;
        look.w.eng->forEachObject([&](engine::SceneObject& o) {
            if (!unit && o.activeInHierarchy() && o.getComponent<hopspire::ShuPianUnit>()) unit = &o;
        });
        ASSERT_NE(unit, nullptr);
        shu = unit->getComponent<hopspire::ShuPianUnit>();
        frog = &scene->character()->object();
    }

    // The frog's picture on the screen of the last drawn frame.
    engine::RectF frogOnScreen() const {
        auto* art = frog->getComponentInChildren<engine::SpriteRenderer>();
        const engine::Vec2 p = frog->transform().position().xy();
        const engine::Vec2 a = look.render->worldToScreen(p - art->size.get() * 0.5f);
        const engine::Vec2 b = look.render->worldToScreen(p + art->size.get() * 0.5f);
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }

    LookWorld look;
    hopspire::GameScene* scene = nullptr;
    hopspire::ShuPianUnit* shu = nullptr;
    engine::SceneObject* frog = nullptr;
};

TEST_P(CompanionLook, FliesAboveTheGround) {
    engine::SceneObject* ground = scene->object().find("tower/map/floor1/ground");
    ASSERT_NE(ground, nullptr);
    const float floorTop = ground->getComponent<engine::BoxCollider2D>()->bounds().max.y;
    auto* body = shu->object().getComponentInChildren<engine::SpriteRenderer>();
    ASSERT_NE(body, nullptr);
    for (int i = 0; i < 600; i += 10) {
        look.w.frames(10);
        const float bottom = body->transform().position().y - body->size->y / 2;
        ASSERT_GT(bottom, floorTop + 0.5f) << "drawn over the ground's stones";
    }
}

TEST_P(CompanionLook, ItsBubbleTypesTheFloorsLineOnScreenAndClearOfTheFrog) {
    engine::SceneObject* dialog = shu->dialog.get();
    ASSERT_NE(dialog, nullptr);
    auto* word = dialog->getComponentInChildren<engine::ui::Text>(true);
    ASSERT_NE(word, nullptr) << "the bubble has no words";
    // The bubble's picture is the rectangle the words sit in.
    engine::SceneObject* pic = word->object().parent();
    auto* rect = pic ? pic->getComponent<engine::ui::RectTransform>() : nullptr;
    ASSERT_NE(rect, nullptr);
    const auto line = hopspire::TableData::getTDialogData(1);
    ASSERT_TRUE(line);

    // The frog stands right under the companion's beat, so the bubble must make room for it.
    engine::SceneObject* ground = scene->object().find("tower/map/floor1/ground");
    ASSERT_NE(ground, nullptr);
    const float floorTop = ground->getComponent<engine::BoxCollider2D>()->bounds().max.y;
    frog->transform().setPosition({7.5f, floorTop + 0.7f, 0});
    look.w.frames(60);

    int talks = 0, framesShown = 0;
    bool was = false;
    for (int i = 0; i < 60 * 25; ++i) {
        look.w.frames(1);
        const bool now = dialog->activeInHierarchy();
        if (now && !was) ++talks;
        was = now;
        if (!now) continue;
        ++framesShown;
        if (!rect->object().activeInHierarchy()) continue;
        const engine::RectF r = rect->screenRect();
        ASSERT_GE(r.x, 0) << "cut by the left edge, frame " << i;
        ASSERT_GE(r.y, 0) << "frame " << i;
        ASSERT_LE(r.x + r.w, LookWorld::W) << "cut by the right edge, frame " << i;
        ASSERT_LE(r.y + r.h, LookWorld::H) << "frame " << i;
        ASSERT_FALSE(overlap(r, frogOnScreen())) << "over the frog, frame " << i;
    }
    ASSERT_GE(talks, 2) << "the companion never spoke";
    EXPECT_GT(framesShown, 60 * 3);
    // Once it has had time to type, the bubble holds the line of the frog's floor.
    while (!dialog->activeInHierarchy()) look.w.frames(1);
    look.w.frames(80);
    ASSERT_TRUE(dialog->activeInHierarchy());
    EXPECT_EQ(word->text, line->text);

    // And it is drawn: the bubble's picture with dark letters on it.
    const LookWorld::Picture shot = look.capture(std::string("companion-") + GetParam().name);
    ASSERT_TRUE(shot);
    const engine::RectF r = rect->screenRect();
    int dark = 0, light = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
            const SDL_Color c = shot.at(x, y);
            dark += c.r < 110 && c.g < 90 && c.b < 70;
            light += c.r > 240 && c.g > 230 && c.b > 200;
        }
    const float area = r.w * r.h;
    EXPECT_GT(light, area * 0.4f) << "no bubble drawn";
    EXPECT_GT(dark, area * 0.02f) << "no words in the bubble";
}

// With the frog a little up the middle, the companion talks near the screen's right edge,
// which pushes its bubble to the left; the bubble's tail must still point at the companion,
// not at the air beside it.
TEST_P(CompanionLook, ItsBubblesTailPointsAtIt) {
    engine::SceneObject* dialog = shu->dialog.get();
    ASSERT_NE(dialog, nullptr);
    engine::SceneObject* ground = scene->object().find("tower/map/floor1/ground");
    ASSERT_NE(ground, nullptr);
    frog->transform().setPosition({1, ground->getComponent<engine::BoxCollider2D>()->bounds().max.y + 0.7f, 0});
    look.w.frames(60);
    auto* word = dialog->getComponentInChildren<engine::ui::Text>(true);
    ASSERT_NE(word, nullptr);
    auto* rect = word->object().parent()->getComponent<engine::ui::RectTransform>();
    ASSERT_NE(rect, nullptr);
    int checked = 0;
    for (int i = 0; i < 60 * 25; ++i) {
        look.w.frames(1);
        if (!dialog->activeInHierarchy() || !rect->object().activeInHierarchy()) continue;
        const engine::Vec2 head = look.render->worldToScreen(dialog->transform().position().xy());
        if (head.x < 0 || head.x > LookWorld::W || head.y < 0 || head.y > LookWorld::H) continue;
        const engine::RectF r = rect->screenRect();
        if (r.y + r.h > head.y) continue; // moved aside (under the head) to keep clear of the frog
        const float tail = r.x + rect->pivot.x * r.w;
        ASSERT_LE(std::abs(tail - head.x), 0.35f * r.w)
            << "the tail is " << tail - head.x << " px beside the companion, frame " << i;
        ++checked;
    }
    EXPECT_GT(checked, 60) << "the bubble was hardly ever seen over the companion";
}

INSTANTIATE_TEST_SUITE_P(Maps, CompanionLook,
                         ::testing::Values(CompanionMap{"tower", "levels/tower"}, CompanionMap{"demo", "levels/demo"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
