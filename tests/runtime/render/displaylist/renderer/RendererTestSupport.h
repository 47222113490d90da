#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/render/displaylist/renderer/Renderer.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"

namespace tavix::displaylisttest {

// A command as recorded: its words, the id first.
using RecordedCommand = std::vector<int32_t>;

// The recording renderer without GL: what it would execute is kept, batch by batch.
class RecordingOnlyRenderer : public Renderer {
public:
    explicit RecordingOnlyRenderer(DisplayList* list) : Renderer(list) {}

    struct Batch {
        std::vector<RecordedCommand> commands;
        float vertices = 0;
        uint16_t triangles = 0;
    };
    std::vector<Batch> executed;

    // The commands recorded so far, split by their lengths.
    std::vector<RecordedCommand> commands() const { return split(commandWords(), commandWordsUsed()); }

    static std::vector<RecordedCommand> split(const int32_t* words, size_t used) {
        std::vector<RecordedCommand> out;
        size_t at = 1;
        while (at < used) {
            const size_t length = renderCommandLength(words[at]);
            if (length == 0 || at + length > used) {
                out.push_back({words[at]});
                ++at;
                continue;
            }
            out.emplace_back(words + at, words + at + length);
            at += length;
        }
        return out;
    }
    // The command ids in order.
    std::vector<int32_t> ids() const {
        std::vector<int32_t> out;
        for (const RecordedCommand& command : commands()) {
            out.push_back(command[0]);
        }
        return out;
    }

protected:
    void executeRecording() override {
        executed.push_back(Batch{commands(), vertexArray()[0], indexArray()[0]});
    }
};

inline int32_t floatWord(float value) {
    int32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

inline float wordFloat(int32_t word) {
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// The colour bytes of vertex `index` of the recording.
inline std::array<uint8_t, 4> vertexColourBytes(const Renderer& renderer, size_t index) {
    std::array<uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), renderer.vertexArray() + 1 + index * Renderer::kFloatsPerVertex + 4, 4);
    return bytes;
}

// (x, y) of vertex `index` of the recording.
inline std::pair<float, float> vertexPosition(const Renderer& renderer, size_t index) {
    const float* at = renderer.vertexArray() + 1 + index * Renderer::kFloatsPerVertex;
    return {at[0], at[1]};
}

// (u, v) of vertex `index` of the recording.
inline std::pair<float, float> vertexUv(const Renderer& renderer, size_t index) {
    const float* at = renderer.vertexArray() + 1 + index * Renderer::kFloatsPerVertex;
    return {at[2], at[3]};
}

// A display list, a recording renderer with a 100 x 100 screen, and helpers to make bitmap data
// with an image source.
class RecordingTest : public DisplayListTest {
protected:
    void SetUp() override {
        DisplayListTest::SetUp();
        renderer = std::make_unique<RecordingOnlyRenderer>(list.get());
        renderer->init();
        renderer->resize(100, 100);
    }
    void TearDown() override {
        renderer.reset();
        DisplayListTest::TearDown();
    }

    // Bitmap data standing for image `imageId`; its id.
    int32_t imageData(int32_t imageId = 1) {
        ObjectRef<BitmapDataHolder> holder = list->newBitmapData();
        holder->entry()->setSource(BitmapSourceImage, imageId);
        holders.push_back(holder);
        return holder->entry()->id();
    }

    // One frame of `node` (begin, clear, render, finish) with the screen's identity matrix.
    void record(DisplayNode& node) {
        renderer->begin();
        renderer->clear();
        renderer->render(node, Matrix{});
        renderer->flush();
    }

    std::unique_ptr<RecordingOnlyRenderer> renderer;
    std::vector<ObjectRef<BitmapDataHolder>> holders;
};

}  // namespace tavix::displaylisttest
