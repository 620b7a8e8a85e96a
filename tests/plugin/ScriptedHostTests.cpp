#include "host/HostedPlugin.h"
#include "plugin/Settings.h"
#include "support/Measurements.h"
#include "support/MessageLoop.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <limits>

namespace tarnovela::test {
namespace {

namespace vst = Steinberg::Vst;

constexpr int blockSize = 512;

/// A host built on the framework's VST3 hosting, as scripts and command-line renderers are: it sets up processing,
/// asks for the latency and only then activates, and it runs no message loop, so what it heard before activating is
/// what it compensates by. It plays a song that starts at the first block after each activation.
class ScriptedHost {
public:
    explicit ScriptedHost(const Settings& settings, double bpm = 120.0) {
        set(settings);
        plugin.transport.bpm = bpm;
    }

    void set(const Settings& settings) {
        for (const auto& [id, value] : settings) plugin.set(id, value);
    }

    /// What the host hears when it asks for the latency between setting up processing and activating.
    int setUp(double sampleRate, int maxBlockSize = blockSize) {
        plugin.instance().releaseResources();
        vst::ProcessSetup setup{vst::kRealtime, vst::kSample32, maxBlockSize, sampleRate};
        EXPECT_EQ(processor()->setupProcessing(setup), Steinberg::kResultTrue);
        return latency();
    }

    /// Sets up and activates in the framework's own order. Returns the latency the plug-in has once it is active.
    int activate(double sampleRate, int maxBlockSize = blockSize) {
        plugin.prepare(sampleRate, maxBlockSize, 2);
        return latency();
    }

    /// What the plug-in answers when asked.
    int latency() const { return static_cast<int>(processor()->getLatencySamples()); }

    Signal play(const Signal& input) {
        return channelOf(inBlocks(toAudio(input), blockSize, [&](Audio& block, int) { plugin.process(block); }));
    }

private:
    Steinberg::FUnknownPtr<vst::IAudioProcessor> processor() const {
        struct ComponentOf final : juce::ExtensionsVisitor {
            void visitVST3Client(const VST3Client& client) override {
                component = static_cast<vst::IComponent*>(client.getIComponentPtr());
            }
            vst::IComponent* component = nullptr;
        } visitor;
        plugin.instance().getExtensions(visitor);
        Steinberg::FUnknownPtr<vst::IAudioProcessor> audioProcessor{visitor.component};
        if (audioProcessor == nullptr) throw std::runtime_error{"the plug-in has no audio processor"};
        return audioProcessor;
    }

    juce::ScopedJuceInitialiser_GUI framework;

public:
    host::HostedPlugin plugin;
};

const Settings delayingStages = everythingOff + delayingStagesOn;

struct RateChange {
    double from, to;
};
constexpr std::array rateChanges{RateChange{44100.0, 48000.0}, RateChange{48000.0, 96000.0},
                                 RateChange{96000.0, 44100.0}, RateChange{48000.0, 192000.0}};

TEST(ScriptedHost, HearsTheLatencyOfTheNewRateBeforeItActivates) {
    for (const Settings& stages :
         {everythingOff + Settings{{"gate_on", 1}}, everythingOff + Settings{{"tune_on", 1}}, delayingStages}) {
        for (const auto [from, to] : rateChanges) {
            ScriptedHost host{stages};
            const int before = host.activate(from);
            host.play(speech(0.2, from));
            const int told = host.setUp(to);
            const int active = host.activate(to);
            EXPECT_NE(active, before) << stages.size() << " stages, " << from << " > " << to;
            EXPECT_EQ(told, active) << stages.size() << " stages, " << from << " > " << to;
        }
    }
}

TEST(ScriptedHost, HearsOfAStageSwitchedOnInTheLastBlocks) {
    for (const double to : {48000.0, 96000.0}) {
        ScriptedHost host{everythingOff};
        EXPECT_EQ(host.activate(48000.0), 0);
        host.set({{"tune_on", 1}});
        host.play(silence(0.05));
        const int told = host.setUp(to);
        EXPECT_GT(told, 0) << to;
        // In a host that does run one, the report that the block posted must not come after this one.
        runMessagesFor(std::chrono::milliseconds{100});
        EXPECT_EQ(host.latency(), told) << to;
        EXPECT_EQ(told, host.activate(to)) << to;
    }
}

TEST(ScriptedHost, AlignsTheFirstRenderAfterARateChange) {
    for (const auto [from, to] : rateChanges) {
        ScriptedHost host{delayingStages + Settings{{"g_mix", 0}}};
        host.activate(from);
        host.play(speech(0.3, from));
        const int told = host.setUp(to);
        host.activate(to);
        const Signal input = noise(-12.0, 0.5, to);
        const Signal output = host.play(input);
        EXPECT_EQ(delayBetween(Samples{input}.first(2048), output, samplesIn(0.1, to)), told) << from << " > " << to;
        EXPECT_TRUE(output == delayed(input, told)) << from << " > " << to;
    }
}

TEST(ScriptedHost, SurvivesASetupThatMakesNoSense) {
    const int fallback = ScriptedHost{delayingStages}.activate(48000.0);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
    struct Setup {
        double sampleRate;
        int maxBlockSize;
    };
    for (const auto [sampleRate, maxBlockSize] :
         {Setup{0.0, blockSize}, Setup{-44100.0, blockSize}, Setup{nan, blockSize}, Setup{infinity, blockSize},
          Setup{48000.0, 0}, Setup{48000.0, -1}}) {
        ScriptedHost host{delayingStages + Settings{{"g_mix", 0}}};
        const int told = host.setUp(sampleRate, maxBlockSize);
        EXPECT_EQ(told, fallback) << sampleRate << " Hz, blocks of " << maxBlockSize;
        EXPECT_EQ(host.activate(sampleRate, maxBlockSize), fallback) << sampleRate << " Hz, blocks of " << maxBlockSize;
        const Signal input = noise(-12.0, 0.3);
        EXPECT_TRUE(host.play(input) == delayed(input, fallback)) << sampleRate << " Hz, blocks of " << maxBlockSize;
    }
}

/// The place of "1/2" among the delay's divisions.
constexpr float halfNoteDivision = 10;

/// Only the echo of a click, half a bar of 4/4 after it.
const Settings halfNoteEcho =
    everythingOff + Settings{{"dly_on", 1},      {"dly_sync", 1}, {"dly_div", halfNoteDivision},
                             {"dly_mix", 100},   {"dly_fb", 0},   {"dly_wow", 0},
                             {"dly_flutter", 0}, {"dly_age", 0},  {"dly_duck", 0}};

double echoMs(ScriptedHost& host, double bpm) {
    constexpr double clickSeconds = 0.1;
    const double halfNoteSeconds = 2.0 * 60.0 / bpm;
    const Signal output = host.play(joined({silence(clickSeconds), impulse(halfNoteSeconds * 1.5)}));
    const auto from = output.begin() + samplesIn(clickSeconds + halfNoteSeconds / 2.0);
    const auto loudest =
        std::max_element(from, output.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
    return 1000.0 * static_cast<double>(loudest - output.begin() - samplesIn(clickSeconds)) / testRate;
}

TEST(ScriptedHost, HearsASyncedEchoOnTheBeatFromTheFirstBlock) {
    for (const double bpm : {60.0, 90.0, 150.0}) {
        const double wantedMs = 2.0 * 60000.0 / bpm;
        ScriptedHost fresh{halfNoteEcho, bpm};
        fresh.activate(testRate);
        EXPECT_NEAR(echoMs(fresh, bpm), wantedMs, 0.2) << bpm << " bpm, fresh";

        ScriptedHost again{halfNoteEcho, 120.0};
        again.activate(testRate);
        again.play(speech(1.0));
        again.plugin.transport.bpm = bpm;
        again.activate(testRate);
        EXPECT_NEAR(echoMs(again, bpm), wantedMs, 0.2) << bpm << " bpm, after playing at 120";
    }
}

} // namespace
} // namespace tarnovela::test
