#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tools/page-runner/ThreadTimes.h"

namespace tavix::pagerun {

struct ChildResult {
    bool started = false;
    int exitCode = -1;       // -1 when it ended on a signal (or was ended by us at once)
    bool timedOut = false;   // ended by us when the time-out passed
    bool sawMarker = false;  // its output showed the marker (and we ended it, or asked it to end)
    std::string out;
    std::string err;
    // The threads' CPU times when the output first showed each of ChildOptions::cpuMarks (empty
    // for a mark it never showed).
    std::vector<std::vector<ThreadTime>> cpuAtMarks;
};

struct ChildOptions {
    std::vector<std::string> arguments;  // arguments[0] is the program's path
    std::string directory;               // where stdout.txt / stderr.txt of the run are written
    std::string outputName = "child";    // prefix of those files
    std::chrono::milliseconds timeout{60000};
    // When not empty: the run ends (successfully) as soon as stdout or stderr contains this text.
    std::string marker;
    // On the marker the program gets SIGTERM and the rest of the time-out to finish by itself (to
    // write its files), instead of being ended at once; its exit code is then kept.
    bool markerEndsPolitely = false;
    // Texts whose first showing in stdout or stderr has the program's threads' CPU times read (the
    // marker may be one of them: they are read before the program is ended).
    std::vector<std::string> cpuMarks;
    std::vector<std::pair<std::string, std::string>> environment;  // variables set in the child
    // The child reads from its fd 3 and writes to its fd 4, both pipes to us (a browser's
    // remote-debugging pipe).
    bool pipes = false;
};

// A program started in a process group of its own, with its output going to files in the
// options' folder. The group is ended when the object is finished or destroyed, and when this
// process ends on SIGINT, SIGTERM, SIGHUP or SIGQUIT (unless it handles them itself); killed
// outright, the program still dies with it. The kernel ties that last to the thread that started
// the program: start and finish a Child on one thread.
class Child {
public:
    explicit Child(const ChildOptions& options);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Our ends of the pipes (-1 without them): we write to `input`, read from `output`.
    int input() const { return m_input; }
    int output() const { return m_output; }
    // Whether the program has ended by itself (collects its status when it has).
    bool exited();
    // What the program wrote so far to stdout and stderr.
    std::string outText() const;
    std::string errText() const;
    // Ends the group (politely first) unless the program already ended, and collects the result.
    ChildResult finish(bool timedOut = false, bool sawMarker = false);

private:
    std::string m_outPath;
    std::string m_errPath;
    std::string m_failure;
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_exited = false;
    int m_input = -1;
    int m_output = -1;
};

// Runs a program in a process group of its own and waits for it. A program that outlives the
// time-out, or that showed the marker, is ended together with every process it started (browsers
// leave helpers behind otherwise).
ChildResult runChild(const ChildOptions& options);

// The full path of `name` found along PATH, or "" when it is not installed.
std::string findProgram(const std::string& name);

}  // namespace tavix::pagerun
