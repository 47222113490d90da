/*
 * Runs a gravity particle emitter. configure stores numbered values and derives the particle
 * limit, the emission interval and an optional clip rect. start joins the per-frame callbacks.
 * Each update emits from a time accumulator, advances and ages live particles, and compacts away
 * expired ones. drawingMatrix places each particle for drawing and also bounds it in
 * measureContentBounds. One shared engine, seeded from std::random_device, feeds every random
 * variation, and seedRandom makes runs repeatable.
 */
#include "runtime/render/displaylist/ParticleNode.h"

#include "runtime/core/CoreObject.h"
#include "runtime/core/Log.h"
#include "runtime/render/displaylist/DisplayTables.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tavix {

namespace {

std::minstd_rand& randomEngine() {
    // A function-local static, so every node shares one engine, created on first use.
    static std::minstd_rand engine(std::random_device{}());
    return engine;
}

// Uniform in [-1, 1].
float randomMinusOneToOne() {
    std::minstd_rand& engine = randomEngine();
    // The engine's raw range is mapped onto [0, 1] before being stretched, so both -1 and 1 can
    // come out.
    const float unit = static_cast<float>(engine() - engine.min()) / static_cast<float>(engine.max() - engine.min());
    return unit * 2 - 1;
}

constexpr float kDegreesToRadians = 3.1415927f / 180;

}  // namespace

// The translation is set last so that the quad centre, after rotation and scale, lands on (x, y).
// Example: unrotated with scale 2, width 10 and height 4 gives tx = x - 10 and ty = y - 4.
Matrix Particle::drawingMatrix(float width, float height) const {
    Matrix m;
    // Whole turns (720, or 360.5 once truncated) leave the particle unrotated.
    if (std::isfinite(rotation) && std::fmod(std::trunc(rotation), 360.0f) != 0) {
        const float radians = rotation * kDegreesToRadians;
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        m = Matrix{c, s, -s, c, 0, 0};
    }
    m.a *= scale;
    m.b *= scale;
    m.c *= scale;
    m.d *= scale;
    const float halfWidth = width / 2;
    const float halfHeight = height / 2;
    m.tx = x - (m.a * halfWidth + m.c * halfHeight);
    m.ty = y - (m.b * halfWidth + m.d * halfHeight);
    return m;
}

ParticleNode::ParticleNode() : DisplayNode(RenderKindParticles) {}

ParticleNode::~ParticleNode() {
    // Leaving the callbacks here keeps the display tables from calling update on a destroyed node.
    leaveFrameCallbacks();
}

void ParticleNode::seedRandom(uint32_t seed) {
    randomEngine().seed(seed);
}

float ParticleNode::varied(int key) {
    // Each key's variance sits at the next key. Example: speed 100 with speed variance 20 gives a
    // value in [80, 120].
    return m_config[key] + m_config[key + 1] * randomMinusOneToOne();
}

void ParticleNode::configure(std::span<const float> values) {
    // Values are read as pairs, and a trailing odd value is ignored. Keys are truncated, so 2.7
    // sets key 2, and a NaN key fails the range test and is skipped.
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
        const float key = values[i];
        if (!(key >= 0 && key < static_cast<float>(KeyCount))) {
            continue;
        }
        const int index = static_cast<int>(key);
        float value = values[i + 1];
        if (index == KeyBlendMode) {
            value = std::trunc(value);
        }
        m_config[index] = value;
        // Setting a duration also restarts the remaining time. Exactly -1 (within 1e-7) means
        // endless emission; any other value is finite.
        if (index == KeyDuration) {
            m_remainingTime = value;
            m_finiteEmission = std::fabs(value - -1.0f) > 1e-7f;
        }
    }
    m_emitterX = m_config[KeyEmitterX];
    m_emitterY = m_config[KeyEmitterY];
    // A zero, negative or NaN request gives no particles. Too many are capped with a warning, and
    // fractions are truncated.
    const float most = m_config[KeyMaxParticles];
    if (!(most > 0)) {
        m_maxParticles = 0;
    } else if (most > kMostParticles) {
        logMessage(LogWarning, "ParticleNode: %g particles asked for, %d kept", static_cast<double>(most),
                   kMostParticles);
        m_maxParticles = kMostParticles;
    } else {
        m_maxParticles = static_cast<int32_t>(most);
    }
    // One particle per lifespan / max means a full emitter refills at the rate particles expire.
    // Example: lifespan 2000 ms and 100 particles give one every 20 ms.
    m_emissionInterval = m_maxParticles > 0 ? m_config[KeyLifespan] / static_cast<float>(m_maxParticles) : 0;
    // Bounds apply only when both sides are positive; a configure without them leaves any earlier
    // clip in place.
    if (m_config[KeyBoundsWidth] > 0 && m_config[KeyBoundsHeight] > 0) {
        m_configuredBounds = Rect{m_config[KeyBoundsX], m_config[KeyBoundsY], m_config[KeyBoundsWidth],
                                  m_config[KeyBoundsHeight]};
        setMaskRect(m_configuredBounds);
        m_clipsToBounds = true;
    }
    // The burst is capped at the limit and truncated, so 2.9 emits 2. It counts particles already
    // alive, so reconfiguring does not add a second burst on top.
    const float atOnce = std::min(m_config[KeyEmitAtOnce], static_cast<float>(m_maxParticles));
    while (atOnce > 0 && static_cast<float>(m_particles.size()) < std::trunc(atOnce)) {
        emit();
    }
}

void ParticleNode::start() {
    // Without particles or a lifespan there is nothing to emit (an interval of 0, infinite or NaN).
    if (m_running || m_maxParticles <= 0 || !(m_emissionInterval > 0) || !std::isfinite(m_emissionInterval)) {
        return;
    }
    m_running = true;
    DisplayTables::addFrameCallback(
        *this, [](DisplayNode& node, float ms) { static_cast<ParticleNode&>(node).update(ms); });
}

void ParticleNode::leaveFrameCallbacks() {
    // Loops until none is left, which also covers a node registered more than once.
    while (DisplayTables::hasFrameCallback(*this)) {
        DisplayTables::removeFrameCallback(*this);
    }
}

void ParticleNode::stop(bool clear) {
    // Zeroing the remaining time ends emission. Without clear the particles stay, but once the
    // callbacks are left update no longer runs.
    m_remainingTime = 0;
    if (clear) {
        m_particles.clear();
        m_particles.shrink_to_fit();
        if (m_clipsToBounds) {
            setMaskRect(Rect{});
            m_clipsToBounds = false;
        }
    }
    leaveFrameCallbacks();
    m_running = false;
}

void ParticleNode::emit() {
    m_particles.emplace_back();
    initParticle(m_particles.back());
}

void ParticleNode::initParticle(Particle& p) {
    // A lifespan of zero or less gives totalTime 0. The next update drops that particle without
    // advancing it, and its other fields keep their defaults.
    const float lifespan = varied(KeyLifespan);
    p.currentTime = 0;
    p.totalTime = std::max(lifespan, 0.0f);
    if (!(lifespan > 0)) {
        return;
    }
    // The position varies around the emitter, but startX and startY stay on the emitter itself, so
    // radial acceleration acts away from that point.
    p.x = m_emitterX + m_config[KeyEmitterXVariance] * randomMinusOneToOne();
    p.y = m_emitterY + m_config[KeyEmitterYVariance] * randomMinusOneToOne();
    p.startX = m_emitterX;
    p.startY = m_emitterY;
    // The angle is in degrees. Example: angle 90 and speed 50 give a velocity of about (0, 50).
    const float angle = varied(KeyAngle) * kDegreesToRadians;
    const float speed = varied(KeySpeed);
    p.velocityX = std::cos(angle) * speed;
    p.velocityY = std::sin(angle) * speed;
    p.radialAcceleration = varied(KeyRadialAcceleration);
    p.tangentialAcceleration = varied(KeyTangentialAcceleration);
    // Sizes are floored at 0.1 so the scale never starts at zero or below. Example: size 32 on a
    // 64-wide texture gives scale 0.5.
    const float startSize = std::max(varied(KeyStartSize), 0.1f);
    const float endSize = std::max(varied(KeyEndSize), 0.1f);
    // A region without size is drawn at its sizes as they are.
    const float textureWidth = m_region.textureWidth > 0 ? m_region.textureWidth : 1;
    p.scale = startSize / textureWidth;
    // The deltas are per millisecond across the lifespan, so a particle reaches its end values as
    // its time runs out.
    p.scaleDelta = (endSize - startSize) / lifespan / textureWidth;
    p.rotation = varied(KeyStartRotation);
    p.rotationDelta = (varied(KeyEndRotation) - p.rotation) / lifespan;
    p.alpha = varied(KeyStartAlpha);
    p.alphaDelta = (varied(KeyEndAlpha) - p.alpha) / lifespan;
    // Every new particle sets the node's blend mode, so the most recent one decides it.
    p.blendMode = static_cast<int32_t>(m_config[KeyBlendMode]);
    setBlendMode(p.blendMode);
}

void ParticleNode::advanceParticle(Particle& p, float ms) {
    // t is in seconds and clipped to the particle's remaining life, so the last frame does not
    // overshoot. The per-millisecond deltas are scaled back by 1000.
    const float t = std::min(ms / 1000, (p.totalTime - p.currentTime) / 1000);
    const float dx = p.x - p.startX;
    const float dy = p.y - p.startY;
    // The 0.01 floor avoids dividing by zero for a particle on its start point, whose direction
    // then becomes (0, 0).
    const float distance = std::max(std::sqrt(dx * dx + dy * dy), 0.01f);
    const float ux = dx / distance;
    const float uy = dy / distance;
    // Radial acceleration acts along the direction from the start point, and tangential
    // acceleration at right angles to it.
    p.velocityX += t * (m_config[KeyGravityX] + p.radialAcceleration * ux - p.tangentialAcceleration * uy);
    p.velocityY += t * (m_config[KeyGravityY] + p.radialAcceleration * uy + p.tangentialAcceleration * ux);
    p.x += t * p.velocityX;
    p.y += t * p.velocityY;
    // Scale is clamped at zero, while rotation and alpha are not clamped.
    p.scale = std::max(p.scale + t * 1000 * p.scaleDelta, 0.0f);
    p.rotation += t * 1000 * p.rotationDelta;
    p.alpha += t * 1000 * p.alphaDelta;
}

void ParticleNode::update(float ms) {
    if (!m_running) {
        return;
    }
    if ((!m_finiteEmission || m_remainingTime > 0) && m_emissionInterval > 0) {
        m_emitTime += ms;
        // Frame time accumulates and each emission spends one interval, so a long frame can emit
        // several particles. Example: interval 20 and a 50 ms frame emit 3 and leave -10, so the
        // next frame needs over 10 ms to emit.
        while (m_emitTime > 0) {
            if (static_cast<int32_t>(m_particles.size()) >= m_maxParticles) {
                // Full: what is left of the time emits nothing, however many intervals it holds.
                m_emitTime -= std::ceil(m_emitTime / m_emissionInterval) * m_emissionInterval;
                break;
            }
            emit();
            m_emitTime -= m_emissionInterval;
        }
        // Only a positive remaining time counts down, and it stops at 0; the endless value -1 is
        // left as it is.
        if (m_remainingTime > 0) {
            m_remainingTime = std::max(m_remainingTime - ms, 0.0f);
        }
    }
    // Retired particles leave the list; the others keep their order.
    size_t kept = 0;
    // Particles are compacted in place: kept is where the next live one goes, and a copy happens
    // only after a drop. Particles emitted this frame are advanced in this same pass.
    for (size_t i = 0; i < m_particles.size(); ++i) {
        Particle& p = m_particles[i];
        if (p.currentTime < p.totalTime) {
            advanceParticle(p, ms);
            p.currentTime += ms;
            if (kept != i) {
                m_particles[kept] = p;
            }
            ++kept;
        }
    }
    m_particles.resize(kept);
    markDirty(true);
    // The run ends when nothing is alive and the remaining time is 0. An endless emitter keeps -1,
    // so it never ends this way.
    if (m_particles.empty() && std::fabs(m_remainingTime) <= 1e-7f) {
        leaveFrameCallbacks();
        m_running = false;
        // Last: the script may drop the node, and this object with it.
        if (auto* object = dynamic_cast<CoreObject*>(owner())) {
            CoreObject::callMethod(object, VariantUndefined, "oncomplete", 0, nullptr);
        }
    }
}

void ParticleNode::measureContentBounds(Rect& rect) {
    // Configured bounds win. Otherwise each particle's quad, taken from the region and rounded up,
    // is mapped by its drawing matrix and padded by 1 on every side before the boxes are joined.
    if (m_configuredBounds.width > 0 && m_configuredBounds.height > 0) {
        rect = m_configuredBounds;
        return;
    }
    if (!m_particles.empty() && bitmapEntry()) {
        const Rect quad{0, 0, std::ceil(m_region.bitmapWidth), std::ceil(m_region.bitmapHeight)};
        RectUnion all;
        for (const Particle& p : m_particles) {
            Rect box = transformRect(quad, p.drawingMatrix(quad.width, quad.height));
            all.add(Rect{box.x - 1, box.y - 1, box.width + 2, box.height + 2});
        }
        m_lastBounds = all.rect();
        rect = m_lastBounds;
        return;
    }
    // The last particles' bounds once more, so the area they covered is redrawn.
    rect = m_lastBounds;
    // Clearing the stored bounds means the old bounds are reported once, and later calls give an
    // empty rect.
    m_lastBounds = Rect{};
}

}  // namespace tavix
