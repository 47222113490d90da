#pragma once

#include "runtime/render/displaylist/BitmapDataRef.h"
#include "runtime/render/displaylist/DisplayNode.h"

#include <span>
#include <vector>

namespace tavix {

// A particle system of the game's engine (node type 10). This is the part the command interpreter
// drives: its texture, region and configuration values; the simulation comes with the renderer.
class ParticleNode final : public DisplayNode {
public:
    ParticleNode() : DisplayNode(RenderKindParticles) {}

    BitmapDataEntry* bitmapEntry() const { return m_bitmapData.entry(); }
    // Command 170.
    void setBitmapData(BitmapDataHolder* holder) { m_bitmapData.reset(holder); }
    const TextureRegion& region() const { return m_region; }
    void setRegion(const TextureRegion& region) { m_region = region; }

    // Commands 901 and 904.
    void configure(std::span<const float> values) { m_config.assign(values.begin(), values.end()); }
    const std::vector<float>& config() const { return m_config; }
    void start() { m_running = true; }
    // Command 903; `clear` drops the live particles at once.
    void stop(bool clear);
    bool running() const { return m_running; }

private:
    BitmapDataRef m_bitmapData;
    TextureRegion m_region;
    std::vector<float> m_config;
    bool m_running = false;
};

}  // namespace tavix
