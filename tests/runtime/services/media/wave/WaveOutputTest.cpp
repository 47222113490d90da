// What the engine mixes, as heard: OpenAL's wave output writes the mix to a file at the pace of
// real time, and the file is measured. OpenAL reads its output choice at its first call, so this
// program makes no OpenAL call before the fixture has chosen the wave output.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/runtime/services/media/MediaTestSupport.h"

namespace tavix::test {
namespace {

// OpenAL keeps the output it chose at its first call, the file's name included, for the life of the
// process: every test of the process writes to the same file, whose folder lasts until the process
// ends; each test starts without it.
class WaveOutputTest : public MediaEngineTest {
protected:
    void SetUp() override {
        static const testsupport::ScratchDirectory output;
        mix = output / "mix.wav";
        std::filesystem::remove(mix);
        std::ofstream(output / "alsoft.conf") << "[general]\nsample-type = int16\nchannels = stereo\n"
                                                 "frequency = 44100\n[wave]\nfile = "
                                              << mix << "\n";
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        ::setenv("ALSOFT_CONF", (output / "alsoft.conf").c_str(), 1);
        MediaEngineTest::SetUp();
    }

    std::string mix;
};

TEST_F(WaveOutputTest, TheMixHasTheSoundsFrequencyAndLength) {
    loadTone("a");
    // The output opens with the first sound, which is heard whole from its start.
    EXPECT_FALSE(audio().hasDevice());
    eval("a.play();");
    ASSERT_TRUE(audio().hasDevice());
    pump(80);  // the 0.5 s tone, then silence
    EXPECT_EQ(log(), "Play,End");
    // Closing the device completes the file.
    engine->destroy();
    engine.reset();
    context.reset();

    std::vector<int16_t> samples;
    int rate = 0, channels = 0;
    ASSERT_TRUE(testsupport::readWavChannel(mix, &samples, &rate, &channels));
    ASSERT_EQ(rate, 44100);
    auto loud = [](int16_t s) { return std::abs(s) > 1000; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    ASSERT_NE(first, samples.end()) << "the mix is silent";
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    EXPECT_GT(*std::max_element(first, last), 8000) << "the tone at its full level";
    const double seconds = static_cast<double>(last - first) / rate;
    const std::vector<int16_t> sound(first, last);
    const double frequency = testsupport::toneFrequency(sound, 1, rate);
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("frequency", std::to_string(frequency));
    EXPECT_NEAR(seconds, 0.5, 0.02);
    EXPECT_NEAR(frequency, 440, 5);
}

}  // namespace
}  // namespace tavix::test
