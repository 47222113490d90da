#pragma once

namespace tavix {

// Lets the GLBatch executor hand 2D contexts their records and run the batched 2D commands
// (3001-3044) on them.
void installCanvas2dBatchCommands();

}  // namespace tavix
