#pragma once

#include <string>

#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/FileSystem.h"
#include "tests/support/ScratchDirectory.h"

namespace tavix::webgltest {

// The mini-game roots in a scratch folder while it lives; afterwards none again, as in run mode 0,
// and the previous work folder back.
class ScratchRoots {
public:
    ScratchRoots() : m_previousWork(FileSystem::shared().rootPath()) {
        FileSystem::shared().setWorkDirectory(m_folder.path());
        FileRoots::createMiniGameRoots();
    }
    ~ScratchRoots() {
        FileRoots::clearRoots();
        if (m_previousWork.empty()) {
            FileSystem::shared().reset();
        } else {
            FileSystem::shared().setWorkDirectory(m_previousWork);
        }
    }
    ScratchRoots(const ScratchRoots&) = delete;
    ScratchRoots& operator=(const ScratchRoots&) = delete;
    std::string tmp() const { return m_folder / "tmp/"; }

private:
    testsupport::ScratchDirectory m_folder;
    std::string m_previousWork;
};

}  // namespace tavix::webgltest
