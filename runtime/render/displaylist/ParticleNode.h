#pragma once

#include "runtime/render/displaylist/BitmapDataRef.h"
#include "runtime/render/displaylist/DisplayNode.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tavix {

// One particle of a particle node: where it is, how it looks and how it changes per millisecond.
struct Particle {
    float x = 0;
    float y = 0;
    float scale = 1;
    float rotation = 0;  // degrees
    float alpha = 1;
    float currentTime = 0;
    float totalTime = 1000;
    int32_t blendMode = 0;
    float startX = 0;
    float startY = 0;
    float velocityX = 0;
    float velocityY = 0;
    float radialAcceleration = 0;
    float tangentialAcceleration = 0;
    float rotationDelta = 0;
    float scaleDelta = 0;
    float alphaDelta = 0;

    void reset() { *this = Particle(); }
    // Rotated (unless a whole number of turns), scaled and placed so that a quad of `width` x
    // `height` at the origin is centred on the particle.
    Matrix drawingMatrix(float width, float height) const;
};

// A gravity particle emitter (node type 10). The script configures it with numbered values, starts
// and stops it; while running it is updated once per frame through the display tables' frame
// callbacks: it emits, moves, ages and retires particles, and when a finite emission is over and
// the last particle is gone it calls "oncomplete" on its script object. Main thread only.
class ParticleNode final : public DisplayNode {
public:
    // Configuration keys.
    enum Key : int {
        KeyEmitterX = 0,
        KeyEmitterY = 1,
        KeyDuration = 2,
        KeyMaxParticles = 3,
        KeyEmitterXVariance = 4,
        KeyEmitterYVariance = 5,
        KeyGravityX = 6,
        KeyGravityY = 7,
        KeySpeed = 8,
        KeySpeedVariance = 9,
        KeyLifespan = 10,
        KeyLifespanVariance = 11,
        KeyAngle = 12,
        KeyAngleVariance = 13,
        KeyStartSize = 14,
        KeyStartSizeVariance = 15,
        KeyEndSize = 16,
        KeyEndSizeVariance = 17,
        KeyStartRotation = 18,
        KeyStartRotationVariance = 19,
        KeyEndRotation = 20,
        KeyEndRotationVariance = 21,
        KeyRadialAcceleration = 22,
        KeyRadialAccelerationVariance = 23,
        KeyTangentialAcceleration = 24,
        KeyTangentialAccelerationVariance = 25,
        KeyStartAlpha = 26,
        KeyStartAlphaVariance = 27,
        KeyEndAlpha = 28,
        KeyEndAlphaVariance = 29,
        KeyBlendMode = 30,
        KeyBoundsX = 31,
        KeyBoundsY = 32,
        KeyBoundsWidth = 33,
        KeyBoundsHeight = 34,
        KeyEmitAtOnce = 35,
        KeyCount = 36,
    };
    // More particles than this are not kept, whatever the script asks (each is drawn every frame).
    static constexpr int32_t kMostParticles = 65536;

    ParticleNode();
    ~ParticleNode() override;

    BitmapDataEntry* bitmapEntry() const { return m_bitmapData.entry(); }
    // Command 170.
    void setBitmapData(BitmapDataHolder* holder) { m_bitmapData.reset(holder); }
    const TextureRegion& region() const { return m_region; }
    void setRegion(const TextureRegion& region) { m_region = region; }

    // Commands 901 and 904: (key, value) pairs; keys outside 0-35 are ignored.
    void configure(std::span<const float> values);
    float config(int key) const { return key >= 0 && key < KeyCount ? m_config[key] : 0; }
    int32_t maxParticles() const { return m_maxParticles; }
    float emissionInterval() const { return m_emissionInterval; }
    // Joins the frame callbacks; nothing unless configured with particles and a lifespan.
    void start();
    // Command 903: emission ends; `clear` also drops every particle and the bounds clip.
    void stop(bool clear);
    bool running() const { return m_running; }
    // One frame of `ms` milliseconds.
    void update(float ms);

    const std::vector<Particle>& particles() const { return m_particles; }
    void measureContentBounds(Rect& rect) override;

    // The random source of every particle node (uniform in [-1, 1]); tests seed it.
    static void seedRandom(uint32_t seed);

private:
    float varied(int key);
    void emit();
    void initParticle(Particle& particle);
    void advanceParticle(Particle& particle, float ms);
    void leaveFrameCallbacks();

    BitmapDataRef m_bitmapData;
    TextureRegion m_region;
    int32_t m_maxParticles = 200;
    float m_emitTime = 0;
    float m_emissionInterval = 0;
    float m_emitterX = 0;
    float m_emitterY = 0;
    float m_remainingTime = -1;
    bool m_finiteEmission = false;
    bool m_running = false;
    Rect m_configuredBounds;
    Rect m_lastBounds;
    std::vector<Particle> m_particles;
    bool m_clipsToBounds = false;
    float m_config[KeyCount] = {};
};

}  // namespace tavix
