#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace tavix::pagerun {

struct ChildResult {
    bool started = false;
    int exitCode = -1;       // -1 when it ended on a signal (or was ended by us)
    bool timedOut = false;   // ended by us when the time-out passed
    bool sawMarker = false;  // ended by us when its output showed the marker
    std::string out;
    std::string err;
};

struct ChildOptions {
    std::vector<std::string> arguments;  // arguments[0] is the program's path
    std::string directory;               // where stdout.txt / stderr.txt of the run are written
    std::string outputName = "child";    // prefix of those files
    std::chrono::milliseconds timeout{60000};
    // When not empty: the run ends (successfully) as soon as stdout or stderr contains this text.
    std::string marker;
    std::vector<std::pair<std::string, std::string>> environment;  // variables set in the child
};

// Runs a program in a process group of its own and waits for it. A program that outlives the
// time-out, or that showed the marker, is ended together with every process it started (browsers
// leave helpers behind otherwise).
ChildResult runChild(const ChildOptions& options);

// The full path of `name` found along PATH, or "" when it is not installed.
std::string findProgram(const std::string& name);

}  // namespace tavix::pagerun
