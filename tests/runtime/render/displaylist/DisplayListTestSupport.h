/*
 * Helpers for display-list tests. CommandWriter builds a word buffer whose two header words, the
 * command count and the total word count, are filled in only by words(), and run() hands those
 * words to DisplayList::execute as bytes. DisplayListTest makes a fresh DisplayList current for
 * each test and records every console line as "tag:text" so tests can search the log. TearDown
 * empties the display tables while that list is still current, and only then unsets and frees it.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/ScriptBufferReader.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayNode.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/NodeFactory.h"

namespace tavix::displaylisttest {

// Builds a command buffer the way the built-in script writes one: two header words, then
// commands; float64 runs start on an even word.
class CommandWriter {
public:
    // Both header words stay zero here; words() writes them into a copy, so the writer can keep
    // growing after a call to words().
    CommandWriter() : m_words(2, 0) {}

    // Only words added through command() count toward header word 0; its arguments go in with i,
    // f, f64 or text.
    CommandWriter& command(int32_t id) {
        ++m_commands;
        return i(id);
    }
    // The int's bits are copied as they are, so -1 becomes the word 0xFFFFFFFF.
    CommandWriter& i(int32_t value) {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        m_words.push_back(word);
        return *this;
    }
    // The float's raw bits are stored, which is how a reader using the same buffer as a float
    // array sees them.
    CommandWriter& f(float value) {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        m_words.push_back(word);
        return *this;
    }
    // A zero pad word goes in when the count is odd. For example, at size 3 the pad takes word 3
    // and the double takes words 4 and 5, so every double starts on an even word. Its two halves
    // keep host byte order.
    CommandWriter& f64(std::initializer_list<double> values) {
        if (m_words.size() % 2 != 0) {
            m_words.push_back(0);
        }
        for (double value : values) {
            uint32_t halves[2];
            std::memcpy(halves, &value, 8);
            m_words.push_back(halves[0]);
            m_words.push_back(halves[1]);
        }
        return *this;
    }
    CommandWriter& text(const std::string& value) {
        std::vector<char> bytes(value.begin(), value.end());
        // This rounds up to whole words with at least one NUL: "abc" takes one word and "abcd"
        // takes two, so the text always ends with a terminator inside the buffer.
        bytes.resize((value.size() + 4) / 4 * 4, '\0');
        for (size_t at = 0; at < bytes.size(); at += 4) {
            uint32_t word;
            std::memcpy(&word, bytes.data() + at, 4);
            m_words.push_back(word);
        }
        return *this;
    }

    // The buffer with its header filled in.
    std::vector<uint32_t> words() const {
        std::vector<uint32_t> out = m_words;
        out[0] = m_commands;
        out[1] = static_cast<uint32_t>(m_words.size());
        return out;
    }
    // This count includes the two header words and any pad words.
    size_t size() const { return m_words.size(); }

private:
    std::vector<uint32_t> m_words;
    uint32_t m_commands = 0;
};

// Runs `words` (header included) on `list`.
inline void run(DisplayList& list, std::vector<uint32_t> words) {
    // The vector is taken by value so its storage lives through the whole execute call; the byte
    // length is four times the word count.
    list.execute(ScriptBufferReader(words.data(), words.size() * 4));
}

// A current display list for the test; every node, filter and render buffer made goes at the end,
// and the log lines are kept.
class DisplayListTest : public ::testing::Test {
protected:
    void SetUp() override {
        setConsoleSink([this](int, const char* tag, const char* text) {
            lines.push_back(std::string(tag) + ":" + text);
        });
        list = std::make_unique<DisplayList>();
        DisplayList::setCurrent(list.get());
    }
    // The tables are emptied before the current list is unset and freed, so nothing in them
    // outlives the list they belong to.
    void TearDown() override {
        DisplayTables::deleteAll();
        DisplayList::setCurrent(nullptr);
        list.reset();
        DisplayTables::clearCustomFonts();
        setConsoleSink(nullptr);
    }

    // The result of createDisplayNode is cast to T without a check, so the caller must pass a type
    // whose node really is a T.
    template <class T = DisplayNode>
    T* make(int32_t type) {
        return static_cast<T*>(createDisplayNode(type));
    }
    void run(const CommandWriter& writer) { displaylisttest::run(*list, writer.words()); }
    bool logged(const std::string& text) const {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<DisplayList> list;
    std::vector<std::string> lines;
};

}  // namespace tavix::displaylisttest
