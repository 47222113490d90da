#pragma once

#include "runtime/render/displaylist/CommandReader.h"
#include "runtime/render/displaylist/DisplayTables.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tavix {

class DisplayList;
class DisplayNode;

// What a command handler works with: the list, the reader positioned after the command id, and
// scratch arrays for runs of values.
struct CommandContext {
    DisplayList& list;
    CommandReader& in;
    int32_t commandId;
    std::vector<float>& floats;
    std::vector<double>& doubles;

    // The live node named by the next word, or null.
    DisplayNode* node() { return DisplayTables::node(in.int32()); }
    // The next `count` words as floats in `floats`; false when they do not fit.
    bool readFloats(int32_t count);
};

using CommandHandler = void (*)(CommandContext&);

// The command ids of the display-list buffer and their handlers. A row with a fixed length (words
// counted with the id) is checked to fit before it runs and always advances by that length; a
// row of length 0 reads its own counts and checks them.
class CommandTable {
public:
    static constexpr int32_t kLargestId = 904;

    struct Row {
        int32_t words = 0;
        CommandHandler run = nullptr;
    };

    CommandTable();
    static const CommandTable& shared();

    void set(int32_t id, int32_t words, CommandHandler run) {
        m_rows[static_cast<size_t>(id)] = Row{words, run};
    }
    // The row of a known id, or null.
    const Row* find(int32_t id) const {
        if (id < 0 || id > kLargestId || !m_rows[static_cast<size_t>(id)].run) {
            return nullptr;
        }
        return &m_rows[static_cast<size_t>(id)];
    }

private:
    std::array<Row, kLargestId + 1> m_rows{};
};

// Tree, order, transform and appearance of any node.
void addNodeCommands(CommandTable& table);
// Bitmap, bitmap-list, mesh, particle, text and graphics content.
void addContentCommands(CommandTable& table);
// Bitmap data, filters and deletion by id.
void addResourceCommands(CommandTable& table);

}  // namespace tavix
