#include "runtime/render/displaylist/ParticleNode.h"

namespace tavix {

void ParticleNode::stop(bool) {
    m_running = false;
}

}  // namespace tavix
