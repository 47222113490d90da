// bench_displaylist [rounds]: 10,000 node changes a frame (x, y, rotation, scale and alpha of each
// node, 15 words) interpreted from a command buffer, on stages of 1,000, 10,000 and 100,000
// bitmap nodes. The peer makes the same changes by calling the nodes' setters directly: it is the
// floor the interpreter's own cost is measured against. Each round alternates which side runs
// first; printed are nodes/s of both, the interpreter's cost above the direct calls and min/median/max
// of the time ratio, per stage size. Times are this thread's CPU time.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/support/Rounds.h"
#include "runtime/core/ScriptBufferReader.h"
#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/NodeFactory.h"

namespace {

using namespace tavix;

constexpr int kChangesPerFrame = 10000;
constexpr int kFramesPerSample = 20;
constexpr int kChildrenPerLayer = 100;

struct Stage {
    std::vector<BitmapNode*> nodes;
    std::vector<ContainerNode*> layers;
};

Stage buildStage(DisplayList& list, int count) {
    Stage stage;
    auto* root = static_cast<ContainerNode*>(createDisplayNode(NodeTypeStage));
    ObjectRef<BitmapDataHolder> data = list.newBitmapData();
    for (int i = 0; i < count; ++i) {
        if (i % kChildrenPerLayer == 0) {
            stage.layers.push_back(static_cast<ContainerNode*>(createDisplayNode(NodeTypeContainer)));
            root->addChildAt(*stage.layers.back(), -1);
        }
        auto* node = static_cast<BitmapNode*>(createDisplayNode(NodeTypeBitmap));
        node->setTexture(data.get());
        stage.layers.back()->addChildAt(*node, -1);
        stage.nodes.push_back(node);
    }
    return stage;
}

struct Change {
    BitmapNode* node;
    float x, y, rotation, scale, alpha;
};

// The frame's changes: 10,000 consecutive nodes from where the last frame stopped. `salt` makes
// every sample's values new, so no setter meets the value it already holds.
std::vector<Change> frameChanges(const Stage& stage, int frame, int salt) {
    std::vector<Change> changes;
    changes.reserve(kChangesPerFrame);
    const size_t count = stage.nodes.size();
    for (int k = 0; k < kChangesPerFrame; ++k) {
        const size_t index = (static_cast<size_t>(frame) * kChangesPerFrame + static_cast<size_t>(k)) % count;
        const float t = static_cast<float>(frame * 7 + k + salt * 100003);
        changes.push_back({stage.nodes[index], t * 0.5f, t * 0.25f, t,
                           1.0f + static_cast<float>(k % 3) * 0.1f, static_cast<float>(k % 10) / 10.0f});
    }
    return changes;
}

void put(std::vector<uint32_t>& words, int32_t value) {
    words.push_back(static_cast<uint32_t>(value));
}
void put(std::vector<uint32_t>& words, float value) {
    uint32_t word;
    std::memcpy(&word, &value, 4);
    words.push_back(word);
}

std::vector<uint32_t> encode(const std::vector<Change>& changes) {
    std::vector<uint32_t> words = {0, 0};
    for (const Change& c : changes) {
        const int32_t id = c.node->id();
        const std::pair<int32_t, float> commands[] = {
            {101, c.x}, {102, c.y}, {103, c.rotation}, {104, c.scale}, {108, c.alpha}};
        for (const auto& [command, value] : commands) {
            put(words, command);
            put(words, id);
            put(words, value);
        }
    }
    words[0] = static_cast<uint32_t>(changes.size() * 5);
    words[1] = static_cast<uint32_t>(words.size());
    return words;
}

// What the render walk does between frames: the change marks go.
void clearMarks(const Stage& stage) {
    for (BitmapNode* node : stage.nodes) {
        node->clearDirty();
    }
    for (ContainerNode* layer : stage.layers) {
        layer->clearDirty();
        if (layer->parent()) {
            layer->parent()->clearDirty();
        }
    }
}

// Seconds per frame, median of the frames run.
template <class Apply>
double sample(const Stage& stage, const std::vector<std::vector<Change>>& frames, Apply apply) {
    std::vector<double> seconds;
    for (size_t f = 0; f < frames.size(); ++f) {
        clearMarks(stage);
        const double start = bench::threadCpuSeconds();
        apply(f);
        seconds.push_back(bench::threadCpuSeconds() - start);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

void runSize(int count, int rounds) {
    DisplayList list;
    DisplayList::setCurrent(&list);
    const Stage stage = buildStage(list, count);
    std::vector<std::vector<Change>> frames(kFramesPerSample);
    std::vector<std::vector<uint32_t>> buffers(kFramesPerSample);
    int salt = 0;
    auto prepare = [&] {
        ++salt;
        for (int f = 0; f < kFramesPerSample; ++f) {
            frames[static_cast<size_t>(f)] = frameChanges(stage, f, salt);
            buffers[static_cast<size_t>(f)] = encode(frames[static_cast<size_t>(f)]);
        }
    };
    auto interpreted = [&](size_t f) {
        std::vector<uint32_t>& words = buffers[f];
        list.execute(ScriptBufferReader(words.data(), words.size() * 4));
    };
    auto direct = [&](size_t f) {
        for (const Change& c : frames[f]) {
            c.node->setX(c.x);
            c.node->setY(c.y);
            c.node->setRotation(c.rotation);
            c.node->setScaleX(c.scale);
            c.node->setAlpha(c.alpha);
        }
    };
    auto measure = [&](auto apply) {
        prepare();
        return sample(stage, frames, apply);
    };
    std::vector<double> ratios;
    std::vector<double> ours;
    std::vector<double> peers;
    for (int round = 0; round < rounds; ++round) {
        double a = 0;
        double b = 0;
        if (round % 2 == 0) {
            a = measure(interpreted);
            b = measure(direct);
        } else {
            b = measure(direct);
            a = measure(interpreted);
        }
        ours.push_back(a);
        peers.push_back(b);
        ratios.push_back(a / b);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(ours.begin(), ours.end());
    std::sort(peers.begin(), peers.end());
    const double oursMedian = ours[ours.size() / 2];
    const double peerMedian = peers[peers.size() / 2];
    // The interpreter's own share: what it costs per node beyond the same setters called directly.
    const double overhead = (oursMedian - peerMedian) / kChangesPerFrame * 1e9;
    std::printf(
        "%7d nodes: interpreter %5.1f M nodes/s (%.0f ns/node, %.0f ns above direct), direct calls "
        "%5.1f M nodes/s; ratio min %.2f median %.2f max %.2f\n",
        count, kChangesPerFrame / oursMedian / 1e6, oursMedian / kChangesPerFrame * 1e9, overhead,
        kChangesPerFrame / peerMedian / 1e6, ratios.front(), ratios[ratios.size() / 2], ratios.back());
    DisplayTables::deleteAll();
    DisplayList::setCurrent(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::printf("10,000 node changes a frame (5 commands each), median of %d frames, %d rounds\n",
                kFramesPerSample, rounds);
    for (int count : {1000, 10000, 100000}) {
        runSize(count, rounds);
    }
    return 0;
}
