/*
 * Checks the logging module through its public calls: the level threshold, script messages, thread
 * announcements, repeat folding, the default stderr console and the optional log file. The Log
 * fixture installs a console sink that appends each (thread, tag, text) triple to a mutex-guarded
 * list, and takeLines hands that list over and empties it, so each check sees only the lines
 * logged since the last take. TearDown removes the sink, restores the warning threshold, closes
 * the log file and resets AppPaths, so no setting leaks into the next test. LogFile points the
 * data directory into a scratch folder, and a last test stresses the shared LogLines capture from
 * several threads.
 */
#include "runtime/core/Log.h"

#include "oskit/app/AppPaths.h"
#include "tests/runtime/core/ScratchDirectory.h"
#include "tests/support/LogCapture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavix {
namespace {

// One call of the console sink; the defaulted equality compares all three fields, so whole
// expected lists can be checked with a single EXPECT_EQ.
struct ConsoleLine {
    int thread;
    std::string tag;
    std::string text;
    bool operator==(const ConsoleLine&) const = default;
};

// Lets gtest print a mismatched line in the same colon-separated form the default console writes,
// without the newline.
std::ostream& operator<<(std::ostream& out, const ConsoleLine& line) {
    return out << ":" << line.thread << ":" << line.tag << ":" << line.text;
}

// True when `text` has the shape's length and characters, '#' standing for any digit.
bool matchesShape(const std::string& text, const std::string& shape) {
    // Unequal lengths fail at once, so each '#' stands for exactly one character, never more or
    // fewer.
    if (text.size() != shape.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast to unsigned char keeps isdigit defined for bytes above 0x7F; for example, the
        // shape "##" matches "07" but not "7a".
        bool ok =
            shape[i] == '#' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == shape[i];
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Fixture shared by the console tests and, through LogFile, by the file tests; m_lines is filled
// from whatever thread logs, so every access takes m_mutex.
class Log : public ::testing::Test {
protected:
    void SetUp() override {
        // Recorded before any worker starts, so tests can tell main-thread lines from a worker's
        // by their id.
        m_mainId = currentThreadLogId();
        // Warning is also the level TearDown restores, so every test starts from the same
        // threshold.
        setLogLevel(LogWarning);
        captureConsole();
    }
    void captureConsole() {
        // The lambda captures this, so TearDown must clear the sink before the fixture goes away;
        // calling captureConsole again installs a fresh sink, which the folding test relies on.
        setConsoleSink([this](int thread, const char* tag, const char* text) {
            std::lock_guard lock(m_mutex);
            // The tag and text are copied into strings here, so a stored line does not depend on
            // the pointers after the call returns.
            m_lines.push_back({thread, tag, text});
        });
    }
    void TearDown() override {
        // The sink is removed first, so a late line cannot reach a lambda whose fixture is being
        // torn down.
        setConsoleSink(nullptr);
        setLogLevel(LogWarning);
        // Closing the file and resetting AppPaths undo what the LogFile tests set up, so a later
        // test starts with no file and with default paths.
        closeLogFile();
        oskit::AppPaths::reset();
    }
    std::vector<ConsoleLine> takeLines() {
        std::lock_guard lock(m_mutex);
        // std::exchange returns the collected lines and leaves an empty list under the same lock,
        // so a line logged meanwhile lands either in this result or in the next take.
        return std::exchange(m_lines, {});
    }

    int m_mainId = 0;
    std::mutex m_mutex;
    std::vector<ConsoleLine> m_lines;
};

TEST_F(Log, LinesBelowThresholdAreDropped) {
    struct Case {
        int threshold;
        int level;
        const char* tag;  // null: dropped
    };
    // Each row gives a threshold, a level, and the expected tag, or null for none. For example, a
    // warning threshold with an info line logs nothing, while a debug threshold lets info through
    // as INFO; a threshold of 5 drops even LogAlways.
    const Case cases[] = {
        {LogWarning, LogInfo, nullptr},  {LogWarning, LogWarning, "WARNING"},
        {LogWarning, LogError, "ERROR"}, {LogWarning, LogAlways, "ALWAYS"},
        {LogWarning, LogDebug, nullptr}, {LogDebug, LogDebug, "DEBUG"},
        {LogDebug, LogInfo, "INFO"},     {5, LogAlways, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " level " << c.level);
        setLogLevel(c.threshold);
        // logMessage formats the %d itself, so the captured text is "text 42".
        logMessage(c.level, "text %d", 42);
        // Taking the lines in every row keeps one row's output out of the next row's check.
        std::vector<ConsoleLine> lines = takeLines();
        if (c.tag) {
            EXPECT_EQ(lines, (std::vector<ConsoleLine>{{m_mainId, c.tag, "text 42"}}));
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

// Even with the threshold at LogAlways, script levels 0 to 3 all reach the console, tagged
// JS:DEBUG, JS:INFO, JS:WARNING and JS:ERROR in that order.
TEST_F(Log, JsMessagesIgnoreThreshold) {
    setLogLevel(LogAlways);
    for (int level = 0; level < 4; ++level) {
        logJsMessage(level, "from script");
    }
    EXPECT_EQ(takeLines(), (std::vector<ConsoleLine>{{m_mainId, "JS:DEBUG", "from script"},
                                                     {m_mainId, "JS:INFO", "from script"},
                                                     {m_mainId, "JS:WARNING", "from script"},
                                                     {m_mainId, "JS:ERROR", "from script"}}));
}

// The announcements only help a developer: they show at the debug level, not by default.
TEST_F(Log, NewThreadIsAnnouncedBeforeItsFirstLineAndOnExitAtTheDebugLevel) {
    // Each threshold gets its own worker: the error line must show at both levels, and the
    // announcements only at debug.
    for (const int threshold : {LogDebug, LogWarning}) {
        SCOPED_TRACE(testing::Message() << "threshold " << threshold);
        setLogLevel(threshold);
        int workerId = 0;
        std::thread worker([&] {
            logMessage(LogError, "worker line");
            // Read from inside the worker, so it is the id the worker's lines carry; the join
            // below makes the write visible to the main thread.
            workerId = currentThreadLogId();
        });
        worker.join();
        EXPECT_NE(workerId, m_mainId);
        if (threshold == LogDebug) {
            // Order matters: thread_attached comes before the first line and thread_destroyed
            // after it, both tagged TavixNative under the worker's id.
            EXPECT_EQ(takeLines(), (std::vector<ConsoleLine>{{workerId, "TavixNative", "thread_attached"},
                                                             {workerId, "ERROR", "worker line"},
                                                             {workerId, "TavixNative", "thread_destroyed"}}));
        } else {
            EXPECT_EQ(takeLines(), (std::vector<ConsoleLine>{{workerId, "ERROR", "worker line"}}));
        }
    }
}

// A line repeated past its burst is folded; a sink set afterwards (the next test's capture) hears
// it again at once, not only once the quiet period is over.
TEST_F(Log, ANewSinkHearsALineTheFoldingHeldBackFromTheOldOne) {
    // Thirty identical errors in a row pass the burst, so fewer than 30 reach the sink.
    for (int i = 0; i < 30; ++i) {
        logMessage(LogError, "again and again");
    }
    EXPECT_LT(takeLines().size(), 30u) << "the repeats are folded";
    // A new sink replaces the old one; the very next repeat must reach it, although the quiet
    // period has not yet passed.
    captureConsole();
    logMessage(LogError, "again and again");
    EXPECT_EQ(takeLines(), (std::vector<ConsoleLine>{{m_mainId, "ERROR", "again and again"}}));
}

TEST_F(Log, MessageLongerThanInlineBufferIsLoggedWhole) {
    // The text is 2003 characters with a distinct tail, so cutting it off at any point fails the
    // comparison.
    std::string longText(2000, 'x');
    longText += "end";
    logMessage(LogError, "%s", longText.c_str());
    std::vector<ConsoleLine> lines = takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, longText);
}

TEST_F(Log, DefaultConsoleWritesOneLinePerCallToStderr) {
    test::ScratchDirectory dir;
    std::string capturePath = dir / "stderr.txt";
    // With no sink set, the logger writes to stderr.
    setConsoleSink(nullptr);
    // Flushing first keeps anything already buffered for stderr out of the capture file.
    std::fflush(stderr);
    // The real stderr descriptor is saved so it can be restored later; in the meantime the capture
    // file takes over descriptor 2.
    int saved = dup(STDERR_FILENO);
    int capture = open(capturePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(capture, 0);
    dup2(capture, STDERR_FILENO);
    logMessage(LogWarning, "careful %s", "now");
    logJsMessage(3, "broken");
    // A script's NUL is part of its line.
    logJsMessage(1, std::string_view("a\0b", 3));
    // Restored before the checks, so gtest's own failure output goes back to the real stderr.
    dup2(saved, STDERR_FILENO);
    close(capture);
    close(saved);
    // Each call yields one ':id:TAG:text' line. The script's NUL stays in the middle of the third
    // line, so those pieces are built with explicit lengths.
    std::string expected = ":" + std::to_string(m_mainId) + ":WARNING:careful now\n" + ":" +
                           std::to_string(m_mainId) + ":JS:ERROR:broken\n" + ":" + std::to_string(m_mainId) +
                           ":JS:INFO:" + std::string("a\0b", 3) + "\n";
    EXPECT_EQ(test::readText(capturePath), expected);
}

// Adds a scratch folder and points the data directory into it; dated debug logs are then expected
// under data/Documents/games/log.
class LogFile : public Log {
protected:
    void SetUp() override {
        Log::SetUp();
        // Runs after Log::SetUp, so the console capture is already in place; m_dir is a member, so
        // it lasts through the test body and TearDown.
        oskit::AppPaths::setDataDirectory(m_dir / "data");
    }
    test::ScratchDirectory m_dir;
};

TEST_F(LogFile, LineHasLocalTimeStampTagAndText) {
    // The test creates the log folder under the root itself before the file is opened there.
    std::filesystem::create_directories(m_dir / "root/log");
    // Outside debug mode, the option "true" puts the file at root/log/log.txt.
    initLogFile(false, "true", m_dir / "root/");
    ASSERT_EQ(logFilePath(), m_dir / "root/log/log.txt");
    logMessage(LogWarning, "first %d", 1);
    logJsMessage(1, "second");
    logJsMessage(2, std::string_view("third\0line", 10));
    // Each line is a bracketed local time to the millisecond, then the tag and the text. The third
    // shape has a length of 47: 25 for the stamp, 11 for "JS:WARNING:", 10 for the text with its
    // NUL, and 1 for the newline.
    EXPECT_TRUE(matchesShape(test::readText(logFilePath()),
                             "[####-##-## ##:##:##.###]WARNING:first 1\n"
                             "[####-##-## ##:##:##.###]JS:INFO:second\n" +
                                 std::string("[####-##-## ##:##:##.###]JS:WARNING:third\0line\n", 47)))
        << test::readText(logFilePath());
}

TEST_F(LogFile, FileCanBeRemovedBetweenLines) {
    std::filesystem::create_directories(m_dir / "root/log");
    initLogFile(false, "true", m_dir / "root/");
    logMessage(LogError, "before");
    // Deleting the file between lines must not stop logging: the next line recreates the file,
    // which then holds only the later text.
    ASSERT_TRUE(std::filesystem::remove(logFilePath()));
    logMessage(LogError, "after");
    std::string text = test::readText(logFilePath());
    EXPECT_EQ(text.find("before"), std::string::npos);
    EXPECT_NE(text.find("]ERROR:after\n"), std::string::npos) << text;
}

TEST_F(LogFile, InitChoosesFileByDebugModeAndOption) {
    enum class Expect { DatedUnderDocuments, UnderRoot, NoFile };
    struct Case {
        const char* name;
        bool debug;
        const char* option;
        Expect expect;
    };
    // Debug mode always picks a dated file under the documents folder, even over the option
    // "true"; without debug mode only the exact string "true" logs under the root, so "1" gives no
    // file.
    const Case cases[] = {
        {"debug mode makes a dated file", true, "", Expect::DatedUnderDocuments},
        {"debug mode wins over the option", true, "true", Expect::DatedUnderDocuments},
        {"option true logs under the root", false, "true", Expect::UnderRoot},
        {"option other than true", false, "1", Expect::NoFile},
        {"neither", false, "", Expect::NoFile},
    };
    const std::string root = m_dir / "root/";
    const std::string logDirectory = m_dir / "data/Documents/games/log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closed before each case, because initLogFile does nothing while file logging is on, as a
        // later test shows.
        closeLogFile();
        initLogFile(c.debug, c.option, root);
        switch (c.expect) {
            case Expect::DatedUnderDocuments: {
                std::filesystem::path path = logFilePath();
                EXPECT_EQ(path.parent_path(), logDirectory);
                // The name is eight digits, an underscore, three dash-separated pairs of digits,
                // and then -log.txt.
                EXPECT_TRUE(matchesShape(path.filename().string(), "########_##-##-##-log.txt")) << path;
                // The dated folder exists after init without the test making it.
                EXPECT_TRUE(std::filesystem::is_directory(logDirectory));
                // A line at LogAlways passes the warning threshold and shows that the dated file
                // is written to.
                logMessage(LogAlways, "launched");
                EXPECT_NE(test::readText(path).find("]ALWAYS:launched\n"), std::string::npos);
                break;
            }
            case Expect::UnderRoot:
                EXPECT_TRUE(isLogFileEnabled());
                EXPECT_EQ(logFilePath(), root + "log/log.txt");
                break;
            case Expect::NoFile:
                EXPECT_FALSE(isLogFileEnabled());
                // With no file, the path reads as empty.
                EXPECT_EQ(logFilePath(), "");
                break;
        }
    }
}

TEST_F(LogFile, InitDoesNothingWhileFileLoggingIsOn) {
    initLogFile(false, "true", m_dir / "root/");
    // This call asks for debug mode yet changes nothing, because the first call left file logging
    // on.
    initLogFile(true, "", m_dir / "root/");
    EXPECT_EQ(logFilePath(), m_dir / "root/log/log.txt");
}

TEST_F(LogFile, ClosedFileReceivesNoLines) {
    std::filesystem::create_directories(m_dir / "root/log");
    initLogFile(false, "true", m_dir / "root/");
    // Kept before closing, since the check needs the path the file would have had.
    std::string path = logFilePath();
    closeLogFile();
    logMessage(LogError, "after close");
    EXPECT_FALSE(isLogFileEnabled());
    // No line was written before the close, and the line logged after it did not create the file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A worker writing lines while the main thread closes and reopens the file must never read a path
// that is being replaced (run under the sanitizers to see a fault).
TEST_F(LogFile, WorkerWritingWhileFileIsClosedAndReopened) {
    // A do-nothing sink keeps the worker's many lines off the capture list.
    setConsoleSink([](int, const char*, const char*) {});
    std::filesystem::create_directories(m_dir / "root/log");
    std::atomic<bool> done{false};
    std::thread worker([&] {
        while (!done) {
            logMessage(LogError, "worker");
        }
    });
    // 2000 open-and-close rounds race the worker's writes; the check is that nothing faults and
    // that the file ends closed.
    for (int i = 0; i < 2000; ++i) {
        initLogFile(false, "true", m_dir / "root/");
        closeLogFile();
    }
    done = true;
    worker.join();
    EXPECT_FALSE(isLogFileEnabled());
}

// The tests' shared log capture: lines logged by several threads while the test reads and clears
// the list all arrive whole, and a capture that goes while a worker still logs is not touched.
TEST(LogLinesCapture, WorkersLogWhileTheTestReadsAndClears) {
    constexpr int kThreads = 4;
    constexpr int kLines = 2000;
    // Builds a thread that logs kLines numbered warnings for one worker index.
    auto logFrom = [](int worker) {
        return std::thread([worker] {
            for (int i = 0; i < kLines; ++i) {
                logMessage(LogWarning, "worker %d line %d", worker, i);
            }
        });
    };
    // Each new thread announces itself too; only the workers' own lines are counted.
    auto workerLines = [](const test::LogLines& lines) {
        std::size_t count = 0;
        for (const std::string& line : lines.lines()) {
            // rfind at position 0 is a prefix test, so announcement lines and any other lines are
            // not counted.
            count += line.rfind("WARNING:worker ", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    {
        test::LogLines lines;
        std::vector<std::thread> workers;
        for (int w = 0; w < kThreads; ++w) {
            workers.push_back(logFrom(w));
        }
        // Spins until worker 3's last line arrives, calling size meanwhile so reads race the
        // writes; the other workers may still be running, hence the joins below.
        while (!lines.contains("worker 3 line 1999")) {
            lines.size();
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        // All 4 × 2000 = 8000 worker lines must be present, none split or lost.
        EXPECT_EQ(workerLines(lines), static_cast<std::size_t>(kThreads * kLines));
        EXPECT_TRUE(lines.contains("WARNING:worker 0 line 0"));

        workers.clear();
        for (int w = 0; w < kThreads; ++w) {
            workers.push_back(logFrom(w));
        }
        // These clears race the second round of workers, so only an upper bound can be checked.
        for (int i = 0; i < 200; ++i) {
            lines.clear();
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        EXPECT_LE(workerLines(lines), static_cast<std::size_t>(kThreads * kLines));
    }
    // Workers still logging while the capture goes.
    std::vector<std::thread> late;
    {
        // This capture is destroyed while the late workers may still be logging; the workers are
        // joined afterwards and must not touch the destroyed capture.
        test::LogLines lines(test::LogLines::Form::Text);
        for (int w = 0; w < kThreads; ++w) {
            late.push_back(logFrom(w));
        }
    }
    for (std::thread& worker : late) {
        worker.join();
    }
}

}  // namespace
}  // namespace tavix
