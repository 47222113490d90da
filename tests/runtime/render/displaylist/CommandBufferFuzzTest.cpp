// Random and mutated command buffers against a populated display list: nothing may crash, read
// outside the buffer or leak (the sanitizer build checks the last two).
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/MeshNode.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"

namespace tavix {
namespace {

using displaylisttest::CommandWriter;
using displaylisttest::DisplayListTest;

// Every command id the interpreter knows, and a few it does not.
constexpr int32_t kIds[] = {2,   3,   4,   5,   101, 102, 103, 104, 105, 106, 107, 108, 114, 115, 116,
                            117, 118, 124, 125, 126, 127, 128, 131, 134, 135, 136, 137, 140, 142, 144,
                            145, 146, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160,
                            161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,
                            176, 177, 178, 179, 180, 901, 903, 904, 999, 0,   -1};

// Keeps the ids of everything populate creates, so the generators can aim commands at live
// objects. Its fixed-seed generator makes every run replay the same buffers.
class CommandBufferFuzz : public DisplayListTest {
protected:
    // Nodes of every type in a tree under a stage, bitmap data and filters.
    void populate() {
        // The stage is the first container. Each new node joins a randomly chosen container made
        // so far, so later containers can nest under earlier ones and the tree shape follows the
        // seed.
        std::vector<ContainerNode*> containers{make<ContainerNode>(NodeTypeStage)};
        for (int32_t type : {0, 1, 7, 8, 9, 10, 11, 12, 14, 0, 1, 9, 12}) {
            DisplayNode* node = make(type);
            ContainerNode* parent = containers[m_random() % containers.size()];
            parent->addChildAt(*node, -1);
            if (ContainerNode* container = node->asContainer()) {
                containers.push_back(container);
            }
            m_nodeIds.push_back(node->id());
        }
        // The stage id goes in last, so commands can also target the root.
        m_nodeIds.push_back(containers[0]->id());
        for (int i = 0; i < 3; ++i) {
            m_data.push_back(list->newBitmapData());
            m_dataIds.push_back(m_data.back()->entry()->id());
            // Each filter is given three uniform names, which gives uniform-value commands
            // something to match or mismatch.
            auto* filter = new FilterRecord();
            filter->setFilterData("", "", "a b c ");
            m_filterIds.push_back(filter->id());
        }
    }

    // Half the time this picks a node id. Otherwise it picks a bitmap data id, a filter id, or
    // m_random() % 64 - 8. That last value ranges from -8 to 55 and may name nothing or an object
    // of the wrong kind.
    int32_t anyId() {
        switch (m_random() % 6) {
            case 0:
                return m_dataIds[m_random() % m_dataIds.size()];
            case 1:
                return m_filterIds[m_random() % m_filterIds.size()];
            case 2:
                return static_cast<int32_t>(m_random() % 64) - 8;
            default:
                return m_nodeIds[m_random() % m_nodeIds.size()];
        }
    }

    // A plausible buffer: known ids followed by plausible argument words.
    std::vector<uint32_t> plausible() {
        CommandWriter w;
        // Makes 1 to 40 commands, each followed by 0 to 13 argument words, so argument counts
        // rarely match what a command reads.
        const int commands = 1 + static_cast<int>(m_random() % 40);
        for (int c = 0; c < commands; ++c) {
            w.command(kIds[m_random() % std::size(kIds)]);
            const int args = static_cast<int>(m_random() % 14);
            for (int a = 0; a < args; ++a) {
                switch (m_random() % 5) {
                    case 0:
                        // Floats from -1000/7 to 999/7, about -142.9 to 142.7, including
                        // fractions.
                        w.f(static_cast<float>(static_cast<int32_t>(m_random() % 2000) - 1000) / 7.0f);
                        break;
                    case 1:
                        // Small ints from -2 to 9, covering small counts and indices as well as
                        // negatives.
                        w.i(static_cast<int32_t>(m_random() % 12) - 2);
                        break;
                    case 2:
                        // A one-element float64 run holding 0 to 4.
                        w.f64({static_cast<double>(m_random() % 5)});
                        break;
                    default:
                        w.i(anyId());
                        break;
                }
            }
        }
        return w.words();
    }

    void mutate(std::vector<uint32_t>& words) {
        // Makes one to six edits. A truncation can empty the vector, which ends the loop early.
        const int edits = 1 + static_cast<int>(m_random() % 6);
        for (int e = 0; e < edits && !words.empty(); ++e) {
            const size_t at = m_random() % words.size();
            switch (m_random() % 6) {
                case 0:
                    words[at] = m_random();
                    break;
                case 1:
                    words[at] ^= 1u << (m_random() % 32);
                    break;
                case 2:
                    // The largest positive int32 here and all ones below probe overflow in counts
                    // and lengths read from the buffer.
                    words[at] = 0x7FFFFFFF;
                    break;
                case 3:
                    words[at] = 0xFFFFFFFF;
                    break;
                case 4:
                    // Truncates at a random word, leaving a buffer shorter than its header claims.
                    words.resize(at);
                    break;
                default:
                    // Rewrites word 1, the count of words in use, to anything from 0 up to 39 past
                    // the real length.
                    words[1] = m_random() % (words.size() + 40);
                    break;
            }
        }
    }

    // Fixed seed, so any failure reproduces on every run.
    std::mt19937 m_random{20240611};
    std::vector<int32_t> m_nodeIds;
    std::vector<int32_t> m_dataIds;
    std::vector<int32_t> m_filterIds;
    // Holds a reference to each bitmap data, so it stays alive across rounds until the next
    // rebuild.
    std::vector<ObjectRef<BitmapDataHolder>> m_data;
};

TEST_F(CommandBufferFuzz, RandomAndMutatedBuffers) {
    populate();
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint32_t> words;
        // One round in four is pure noise of up to 63 words. One in four is a plausible buffer
        // left intact. The other half are plausible buffers that get mutated.
        if (round % 4 == 0) {
            words.resize(m_random() % 64);
            for (uint32_t& word : words) {
                word = m_random();
            }
        } else {
            words = plausible();
            if (round % 4 != 1) {
                mutate(words);
            }
        }
        // Exactly as long as the words, so a read past them is caught.
        auto bytes = std::make_unique<uint32_t[]>(words.size());
        std::copy(words.begin(), words.end(), bytes.get());
        // An empty buffer is passed as a null pointer with zero length. Otherwise the length is
        // four bytes per word.
        list->execute(ScriptBufferReader(words.empty() ? nullptr : bytes.get(), words.size() * 4));
        // What a frame does with the tree afterwards.
        if (DisplayNode* root = list->root()) {
            Rect bounds;
            root->measureBounds(bounds);
        }
        // The commands may have deleted nodes, so each id is looked up again before its node is
        // used.
        for (int32_t id : m_nodeIds) {
            if (DisplayNode* node = DisplayTables::node(id)) {
                node->getConcatenatedMatrix();
                if (node->renderKind() == RenderKindMesh) {
                    static_cast<MeshNode*>(node)->update();
                }
            }
        }
        // Flushing releases whatever the commands queued, as a frame's end would.
        list->releaseQueue().flush();
        // Every 500 rounds the tables are wiped and rebuilt. The id lists are cleared first
        // because they name deleted objects, and commands then meet a full tree again.
        if (round % 500 == 499) {
            DisplayTables::deleteAll();
            m_nodeIds.clear();
            m_dataIds.clear();
            m_filterIds.clear();
            m_data.clear();
            populate();
        }
    }
    SUCCEED();
}

}  // namespace
}  // namespace tavix
