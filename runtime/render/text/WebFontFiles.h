#pragma once

#include <string>

namespace tavix {

// Where web fonts given as bytes are kept: the font system reads a registered font by its path for
// the rest of the process, so each process keeps its files in a folder of its own under the game
// root's webfonts/, beside a lock file that the process holds while it runs. A folder whose lock
// nobody holds was left by a process that ended (or was killed) and is removed at the next start;
// a process that ends through exit() removes its own then. Main thread only.
class WebFontFiles {
public:
    // This process's folder under `root`, ending in "/", made (after a sweep) on first use; "" when
    // it cannot be made.
    static std::string folderFor(const std::string& root);
    // Removes what ended processes left under `root`'s webfonts/, and the loose files of the flat
    // layout of older versions; the folders of running processes stay.
    static void sweep(const std::string& root);
};

}  // namespace tavix
