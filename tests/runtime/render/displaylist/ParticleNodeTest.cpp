// The particle node's simulation: configuration, emission, ageing, completion, stopping, bounds
// and the drawing matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/ParticleNode.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"

namespace tavix::displaylisttest {
namespace {

class ParticleNodeTest : public DisplayListTest {
protected:
    // Seeded before the node is made, so every test sees the same random sequence.
    void SetUp() override {
        DisplayListTest::SetUp();
        ParticleNode::seedRandom(7);
        node = make<ParticleNode>(NodeTypeParticles);
        node->setRegion(TextureRegion{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0});
    }
    // (key, value) pairs.
    void configure(std::initializer_list<float> pairs) {
        // Copies the flat key, value list into the vector that configure takes.
        const std::vector<float> values(pairs);
        node->configure(values);
    }
    // Frames of `ms` each, as nrUpdateCallbackList runs them.
    void frames(int count, float ms) {
        // Runs count frames of ms each through the table's frame callbacks.
        for (int i = 0; i < count; ++i) {
            DisplayTables::runFrameCallbacks(ms);
        }
    }

    ParticleNode* node = nullptr;
};

TEST_F(ParticleNodeTest, AnEndlessEmitterKeepsItsMaximumAndNeverCompletes) {
    // A duration of -1 keeps the emitter running with no end.
    configure({ParticleNode::KeyDuration, -1, ParticleNode::KeyMaxParticles, 20, ParticleNode::KeyLifespan, 1000,
               ParticleNode::KeyStartSize, 8, ParticleNode::KeyEndSize, 8, ParticleNode::KeyStartAlpha, 1});
    node->start();
    EXPECT_TRUE(node->running());
    // start registers a single frame callback.
    EXPECT_EQ(DisplayTables::frameCallbackCount(), 1u);
    // 300 frames of 1000/60 ms make 5 s, or five lifespans, and the count stays near the cap of 20
    // as particles die and are replaced.
    frames(300, 1000.0f / 60);
    EXPECT_TRUE(node->running());
    EXPECT_GE(node->particles().size(), 18u);
    EXPECT_LE(node->particles().size(), 20u);
}

TEST_F(ParticleNodeTest, AFiniteEmissionEndsAndCompletesAfterItsLastParticle) {
    configure({ParticleNode::KeyDuration, 500, ParticleNode::KeyMaxParticles, 10, ParticleNode::KeyLifespan, 1000});
    node->start();
    frames(30, 1000.0f / 60);  // 500 ms
    const size_t emitted = node->particles().size();
    // The numbers fit one particle per lifespan / max = 100 ms, so 500 ms gives 5.
    EXPECT_EQ(emitted, 5u);
    // By about 1167 ms the earliest particles, emitted near the start, have passed their 1000 ms
    // lifespan.
    frames(40, 1000.0f / 60);
    EXPECT_TRUE(node->running());
    EXPECT_LT(node->particles().size(), emitted);
    // By about 1833 ms even the last particle, emitted near 500 ms, is gone, so the node stops and
    // removes its callback.
    frames(40, 1000.0f / 60);
    EXPECT_TRUE(node->particles().empty());
    EXPECT_FALSE(node->running());
    EXPECT_EQ(DisplayTables::frameCallbackCount(), 0u);
}

TEST_F(ParticleNodeTest, EmittingAtOnceStopsAtTheMaximum) {
    configure({ParticleNode::KeyMaxParticles, 10, ParticleNode::KeyLifespan, 1000, ParticleNode::KeyEmitAtOnce, 50});
    // Emitting at once happens inside configure, without start, and the 50 requested are cut to
    // the maximum of 10.
    EXPECT_EQ(node->particles().size(), 10u);
}

TEST_F(ParticleNodeTest, StopFreezesOrClearsTheParticles) {
    configure({ParticleNode::KeyMaxParticles, 10, ParticleNode::KeyLifespan, 1000, ParticleNode::KeySpeed, 100,
               ParticleNode::KeyBoundsWidth, 50, ParticleNode::KeyBoundsHeight, 40});
    // The bounds width and height set the mask rect, placed at the origin.
    EXPECT_EQ(node->maskRect(), (Rect{0, 0, 50, 40}));
    node->start();
    frames(10, 16);
    const std::vector<Particle> before = node->particles();
    ASSERT_FALSE(before.empty());
    // stop(false) keeps the particles but no longer moves them.
    node->stop(false);
    frames(10, 16);
    ASSERT_EQ(node->particles().size(), before.size());
    EXPECT_EQ(node->particles()[0].x, before[0].x);
    // stop(true) clears the particles and the mask rect, and removes the frame callback.
    node->stop(true);
    EXPECT_TRUE(node->particles().empty());
    EXPECT_EQ(node->maskRect(), Rect{});
    EXPECT_EQ(DisplayTables::frameCallbackCount(), 0u);
}

TEST_F(ParticleNodeTest, ParticlesMoveByTheirSpeedAndGravity) {
    configure({ParticleNode::KeyMaxParticles, 1, ParticleNode::KeyLifespan, 2000, ParticleNode::KeyEmitterX, 10,
               ParticleNode::KeyEmitterY, 20, ParticleNode::KeySpeed, 100, ParticleNode::KeyGravityY, 50,
               ParticleNode::KeyStartAlpha, 1, ParticleNode::KeyEndAlpha, 0});
    node->start();
    DisplayTables::runFrameCallbacks(1);  // emits the particle at the emitter
    ASSERT_EQ(node->particles().size(), 1u);
    const Particle start = node->particles()[0];
    DisplayTables::runFrameCallbacks(1000);
    const Particle& p = node->particles()[0];
    // Angle 0: along x at 100 per second; gravity adds 50 per second to the y velocity first.
    EXPECT_NEAR(p.x - start.x, 100, 0.5);
    EXPECT_NEAR(p.y - start.y, 50, 0.5);
    // 1000 ms of a 2000 ms lifespan is halfway from alpha 1 to alpha 0.
    EXPECT_NEAR(p.alpha, 0.5, 0.01);
}

TEST_F(ParticleNodeTest, TheSameSeedGivesTheSameParticles) {
    auto run = [&] {
        ParticleNode::seedRandom(42);
        // Clears the previous run's particles, so both runs start empty.
        node->stop(true);
        configure({ParticleNode::KeyMaxParticles, 5, ParticleNode::KeyLifespan, 1000, ParticleNode::KeyEmitterXVariance,
                   30, ParticleNode::KeyAngleVariance, 180, ParticleNode::KeySpeed, 40, ParticleNode::KeyEmitAtOnce, 5});
        std::vector<float> xs;
        for (const Particle& p : node->particles()) {
            xs.push_back(p.x);
            xs.push_back(p.velocityY);
        }
        return xs;
    };
    const std::vector<float> first = run();
    // Reseeding with 42 before each run gives the same positions and velocities.
    EXPECT_EQ(run(), first);
}

TEST_F(ParticleNodeTest, HostileValuesStayBounded) {
    configure({ParticleNode::KeyMaxParticles, 1e12f, ParticleNode::KeyLifespan, 1e-3f});
    // A maximum of 1e12 is clamped to kMostParticles.
    EXPECT_EQ(node->maxParticles(), ParticleNode::kMostParticles);
    node->start();
    // Ages far beyond the lifespan in one step: the emission loop does not run once per interval.
    DisplayTables::runFrameCallbacks(1e9f);
    EXPECT_LE(node->particles().size(), static_cast<size_t>(ParticleNode::kMostParticles));
    // A NaN maximum leaves no particles allowed.
    configure({ParticleNode::KeyMaxParticles, std::nanf(""), ParticleNode::KeyLifespan, INFINITY});
    EXPECT_EQ(node->maxParticles(), 0);
}

TEST_F(ParticleNodeTest, WholeTurnsDrawUnrotatedAndTheQuadIsCentred) {
    struct Case {
        float rotation;
        bool rotated;
    };
    // 720 and 360.5 degrees count as whole turns and draw unrotated; 90 does not.
    for (const Case c : {Case{720, false}, Case{360.5f, false}, Case{90, true}, Case{0, false}}) {
        Particle p;
        p.x = 10;
        p.y = 20;
        p.scale = 2;
        p.rotation = c.rotation;
        // Draws an 8 by 6 quad at scale 2, so its centre is (4, 3).
        const Matrix m = p.drawingMatrix(8, 6);
        EXPECT_EQ(m.b != 0, c.rotated) << c.rotation;
        // The quad's centre (4, 3) lands on the particle.
        EXPECT_NEAR(m.mapX(4, 3), 10, 1e-4) << c.rotation;
        EXPECT_NEAR(m.mapY(4, 3), 20, 1e-4) << c.rotation;
    }
}

TEST_F(ParticleNodeTest, BoundsAreTheParticlesQuadsOrTheConfiguredBox) {
    ObjectRef<BitmapDataHolder> data = list->newBitmapData();
    node->setBitmapData(data.get());
    configure({ParticleNode::KeyMaxParticles, 1, ParticleNode::KeyLifespan, 1000, ParticleNode::KeyEmitterX, 50,
               ParticleNode::KeyEmitterY, 50, ParticleNode::KeyStartSize, 8, ParticleNode::KeyEndSize, 8,
               ParticleNode::KeyEmitAtOnce, 1});
    Rect bounds;
    node->measureContentBounds(bounds);
    EXPECT_EQ(bounds, (Rect{45, 45, 10, 10}));
    node->stop(true);
    // The last particles' box once more, then nothing.
    node->measureContentBounds(bounds);
    EXPECT_EQ(bounds, (Rect{45, 45, 10, 10}));
    node->measureContentBounds(bounds);
    EXPECT_EQ(bounds, Rect{});
    configure({ParticleNode::KeyBoundsX, 1, ParticleNode::KeyBoundsY, 2, ParticleNode::KeyBoundsWidth, 30,
               ParticleNode::KeyBoundsHeight, 40});
    node->measureContentBounds(bounds);
    // A configured bounds box replaces the particles' box.
    EXPECT_EQ(bounds, (Rect{1, 2, 30, 40}));
}

}  // namespace
}  // namespace tavix::displaylisttest
