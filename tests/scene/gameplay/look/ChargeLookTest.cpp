#include "scene/gameplay/look/LookWorld.h"

#include "gameplay/ChargeLook.h"
#include "gameplay/PlayerController.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "scenes/GameScene.h"
#include "units/BaseUnit.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Share of the pixels of a square around `centre` that differ clearly between two shots.
float changed(const LookWorld::Picture& a, const LookWorld::Picture& b, engine::Vec2 centre, int half) {
    int n = 0, diff = 0;
    for (int y = std::max(0, static_cast<int>(centre.y) - half); y < std::min(LookWorld::H, static_cast<int>(centre.y) + half); ++y)
        for (int x = std::max(0, static_cast<int>(centre.x) - half); x < std::min(LookWorld::W, static_cast<int>(centre.x) + half); ++x) {
            const SDL_Color p = a.at(x, y), q = b.at(x, y);
            ++n;
            diff += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 90;
        }
    return n ? static_cast<float>(diff) / static_cast<float>(n) : 0;
}

// A charge at a fifth, at half and at full must look different on the frog, and the body
// that jumps must not change with it.
TEST(ChargeLook, TwentyFiftyAndAHundredPercentLookDifferent) {
    LookWorld look;
    look.render->setDrawEveryFrame(true);
    hopspire::GameScene* scene = look.w.play([](hopspire::SaveData& s) { s.GlobalSetting().isGuideEnd = true; });
    ASSERT_NE(scene, nullptr);
    engine::SceneObject* frog = &scene->character()->object();
    auto* pc = frog->getComponent<hopspire::PlayerController>();
    auto* lookOf = frog->getComponent<hopspire::ChargeLook>();
    auto* box = frog->getComponent<engine::BoxCollider2D>();
    ASSERT_TRUE(pc && lookOf && box);
    look.w.frames(90);
    ASSERT_FALSE(pc->isJumping());
    const engine::Vec2 boxSize = box->size;

    look.w.touch->press({LookWorld::W * 0.75f, LookWorld::H * 0.7f});
    struct Stage {
        float share;
        LookWorld::Picture shot;
        int pips;
        float scaleY;
    };
    Stage stages[] = {{0.2f, {}, 0, 0}, {0.5f, {}, 0, 0}, {1.0f, {}, 0, 0}};
    for (Stage& s : stages) {
        const float force = hopspire::PlayerController::kStartForce +
                            s.share * (hopspire::PlayerController::kMaxForce - hopspire::PlayerController::kStartForce);
        for (int i = 0; i < 200 && pc->jumpForce() < force; ++i) look.w.frames(1);
        ASSERT_TRUE(pc->IsHold());
        s.shot = look.capture("charge" + std::to_string(static_cast<int>(s.share * 100)));
        ASSERT_TRUE(s.shot);
        s.pips = lookOf->litPips();
        s.scaleY = lookOf->body->transform().localScale().y;
        EXPECT_NEAR(lookOf->fill(), s.share, 0.05f);
        EXPECT_EQ(box->size, boxSize) << "the charge's look reached the collider";
    }
    // Deeper squash, more pips, and the full charge all of them.
    EXPECT_GT(stages[0].scaleY, stages[1].scaleY);
    EXPECT_GT(stages[1].scaleY, stages[2].scaleY);
    EXPECT_LT(stages[0].pips, stages[1].pips);
    EXPECT_EQ(stages[2].pips, 12);
    EXPECT_GE(lookOf->fullFor(), 0);

    // On the screen: the frog's surroundings change visibly from one stage to the next.
    const engine::Vec2 at = look.render->worldToScreen(frog->transform().position().xy());
    const int half = static_cast<int>(2.2f * look.render->pixelsPerUnit());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("stage " + std::to_string(i) + " against " + std::to_string(i + 1));
        EXPECT_GT(changed(stages[i].shot, stages[i + 1].shot, at, half), 0.02f);
    }

    // Let go: the look goes back to the resting frog.
    look.w.touch->release();
    look.w.frames(2);
    EXPECT_FALSE(lookOf->gauge->activeSelf());
    EXPECT_EQ(lookOf->body->transform().localScale().y, 1);
}

} // namespace
