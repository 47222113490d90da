#include "runtime/core/ThreadName.h"

#include <pthread.h>

namespace tavix {

namespace {
constexpr size_t kMaxNameBytes = 15;
}

void setCurrentThreadName(const std::string& name) {
    size_t length = name.size();
    if (length > kMaxNameBytes) {
        length = kMaxNameBytes;
        // Back up over UTF-8 continuation bytes so no character is split.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    pthread_setname_np(pthread_self(), name.substr(0, length).c_str());
}

}  // namespace tavix
