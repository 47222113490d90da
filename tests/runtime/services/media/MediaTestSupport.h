#pragma once

#include <stdlib.h>

namespace tavix::mediatest {

// OpenAL's null output for every test of this program: no sound reaches a speaker, and the mix
// still runs at the pace of real time. Set before the first OpenAL call, which reads it.
inline const bool kNullAudioOutput = (setenv("ALSOFT_DRIVERS", "null", 0), true);

}  // namespace tavix::mediatest
