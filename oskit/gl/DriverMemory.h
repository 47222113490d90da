#pragma once

namespace oskit::gl {

// Keeps memory the GL driver frees at the end of a frame in the process for the next frame, once
// for the process (later calls do nothing). A software driver (Mesa's llvmpipe) gathers each
// frame's triangles in blocks it mallocs on the thread issuing the draws and frees once the frame
// is drawn; with the C library's default limits the freed blocks at the heap's top went back to
// the system, and the next frame faulted them in again page by page (~290 faults and ~15 ms of
// the game's thread a frame at 10,000 sprites on a loaded machine, in runs where nothing else sat
// above them). A malloc limit set in the environment wins.
void keepDriverFrameMemory();

}  // namespace oskit::gl
