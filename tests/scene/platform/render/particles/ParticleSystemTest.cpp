/*
 * Steps particle systems through a bare engine at a fixed 1/60 s a frame and checks how many
 * particles are emitted, how long they live and how they move, tint and shrink. A test sets the
 * component's fields before the first frame that should see them, runs simulated seconds, then
 * reads the counters or the particle list. Nothing waits for real time, so the expected numbers
 * follow from rate, lifetime and frame count.
 */
#include "platform/core/Engine.h"
#include "platform/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    // Sets the fields after the component is added, and callers change more of them on the
    // returned reference. That works as long as no frame has run in between.
    ParticleSystem& make(float rate, float lifetime) {
        SceneObject& o = engine.createObject("fx");
        auto& ps = o.addComponent<ParticleSystem>();
        ps.rateOverTime = rate;
        ps.startLifetime = lifetime;
        ps.startSpeed = 2;
        return ps;
    }
    void seconds(float s) {
        // The added half rounds to the nearest frame, since a product that lands just under a
        // whole number would otherwise lose one: 0.25 s gives 15.5, cut to 15 frames.
        int n = static_cast<int>(s * 60 + 0.5f);
        for (int i = 0; i < n; ++i) engine.runFrame(1.0f / 60);
    }
    Engine engine{EngineConfig{}};
};

TEST_F(ParticleSystemTest, EmitsAtItsRateOverTime) {
    struct Case {
        float rate;
        float seconds;
        int expected;
    };
    const std::vector<Case> cases = {{10, 2, 20}, {15, 1, 15}, {0.5f, 4, 2}, {120, 0.5f, 60}, {0, 3, 0}};
    for (const auto& c : cases) {
        // A lifetime of 100 s outlasts the longest case of 4 s, so no particle dies and the live
        // count must equal the total emitted.
        ParticleSystem& ps = make(c.rate, 100);
        seconds(c.seconds);
        EXPECT_NEAR(ps.totalEmitted(), c.expected, 1) << c.rate << "/s for " << c.seconds << " s";
        EXPECT_EQ(ps.particleCount(), ps.totalEmitted());
        engine.destroy(ps.object());
    }
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndLetsLiveParticlesFinish) {
    ParticleSystem& ps = make(20, 1);
    seconds(0.5f);
    const int alive = ps.particleCount();
    ASSERT_GT(alive, 5);
    ps.stop();
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());
    seconds(0.25f);
    EXPECT_EQ(ps.particleCount(), alive); // nobody new, nobody gone yet (the oldest is 0.75 s)
    seconds(0.5f);
    EXPECT_GT(ps.particleCount(), 0); // the youngest are 0.75 s old
    EXPECT_LT(ps.particleCount(), alive);
    // By now 1.05 s have passed since the stop, more than the 1 s lifetime, so even a particle
    // born in the last frame before it has expired.
    seconds(0.3f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());

    ps.play();
    seconds(0.5f);
    EXPECT_GT(ps.particleCount(), 5);
    // With true the live particles go at once: the count is zero without another frame.
    ps.stop(true);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystemTest, TheEmissionHandleChangesTheRateLive) {
    ParticleSystem& ps = make(30, 10);
    auto emission = ps.emission();
    EXPECT_FLOAT_EQ(emission.rateOverTime(), 30);
    emission.setRateOverTime(0); // what the trail does on the ground
    seconds(1);
    EXPECT_EQ(ps.totalEmitted(), 0);
    // A rate of zero is not a stop. The system still counts as emitting, so raising the rate later
    // needs no new play().
    EXPECT_TRUE(ps.isEmitting());
    emission.setRateOverTime(30);
    seconds(1);
    EXPECT_NEAR(ps.totalEmitted(), 30, 1);
    engine.destroy(ps.object());
    engine.runFrame(1.0f / 60);
    EXPECT_FALSE(emission.valid());
    emission.setRateOverTime(5); // harmless once the system is gone
}

TEST_F(ParticleSystemTest, MaxParticlesCapsTheLiveCountAndBurstsComeAtPlay) {
    ParticleSystem& ps = make(1000, 5);
    ps.maxParticles = 25;
    // Uncapped this would emit about 1000, and none would die within the 5 s lifetime, so the 25
    // comes from the cap alone.
    seconds(1);
    EXPECT_EQ(ps.particleCount(), 25);

    ParticleSystem& boom = make(0, 0.5f);
    boom.playOnAwake = false;
    boom.burstCount = 12;
    boom.looping = false;
    boom.duration = 0.1f;
    seconds(0.2f);
    EXPECT_EQ(boom.particleCount(), 0);
    boom.play();
    // The burst is released inside play() itself, as no frame runs between the call and this
    // check.
    EXPECT_EQ(boom.particleCount(), 12);
    // 0.2 s is past the 0.1 s cycle but within the 0.5 s lifetime, so emission has ended while the
    // twelve are still alive. After 0.7 s they are gone too.
    seconds(0.2f);
    EXPECT_FALSE(boom.isEmitting()); // one cycle only
    EXPECT_TRUE(boom.isPlaying());
    seconds(0.5f);
    EXPECT_FALSE(boom.isPlaying());
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheObjectWorldOnesStayBehind) {
    ParticleSystem& local = make(0, 10);
    ParticleSystem& world = make(0, 10);
    world.simulationSpace = SimulationSpace::World;
    for (ParticleSystem* ps : {&local, &world}) {
        // With no speed and no rate, the single hand-emitted particle can change position only
        // because its object moved.
        ps->startSpeed = 0;
        ps->playOnAwake = false;
        ps->emit(1);
    }
    engine.runFrame(1.0f / 60);
    for (ParticleSystem* ps : {&local, &world}) ps->transform().setPosition({5, 3, 0});
    engine.runFrame(1.0f / 60);
    EXPECT_EQ(local.particles().at(0).position, (Vec3{5, 3, 0}));
    EXPECT_EQ(world.particles().at(0).position, (Vec3{0, 0, 0}));
}

TEST_F(ParticleSystemTest, ColourSizeAndGravityChangeOverLife) {
    ParticleSystem& ps = make(0, 1);
    ps.playOnAwake = false;
    ps.startSpeed = 0;
    ps.gravityModifier = 1;
    ps.startColor = {1, 0, 0, 1};
    ps.endColor = {0, 0, 1, 0};
    ps.startSize = 2;
    ps.endSizeMultiplier = 0.5f;
    ps.emit(1);
    // Half of the 1 s life: red runs from 1 to 0 and stands at 0.5, and size is 2 times a factor
    // halfway between 1 and 0.5, which is 1.5.
    seconds(0.5f);
    auto p = ps.particles().at(0);
    EXPECT_NEAR(p.color.r, 0.5f, 0.02f);
    EXPECT_NEAR(p.color.b, 0.5f, 0.02f);
    EXPECT_NEAR(p.color.a, 0.5f, 0.02f);
    EXPECT_NEAR(p.size, 1.5f, 0.02f);
    EXPECT_LT(p.position.y, -1.0f); // about g t^2 / 2 = 1.2 m down
    EXPECT_GT(p.position.y, -1.4f);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    // Each run builds its own engine from the seed and copies the x positions out before that
    // engine is destroyed. The wide angle and random speed give the seed something to vary.
    auto run = [](std::uint64_t seed) {
        Engine e(EngineConfig{.seed = seed});
        auto& ps = e.createObject("fx").addComponent<ParticleSystem>();
        ps.shapeAngle = 90;
        ps.startSpeedRandom = 3;
        for (int i = 0; i < 30; ++i) e.runFrame(1.0f / 60);
        std::vector<float> xs;
        for (auto& p : ps.particles()) xs.push_back(p.position.x);
        return xs;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

} // namespace
