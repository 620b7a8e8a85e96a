// Everything at once, for a long time. ctest runs it briefly; scripts/soak runs it for ten minutes.

#include "editor/EditorWindow.h"
#include "plugin/RestlessHost.h"
#include "support/Browser.h"
#include "support/Measurements.h"
#include "support/MessageLoop.h"
#include "support/Repeater.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace tarnovela::test {
namespace {

using namespace std::chrono_literals;

constexpr double bytesPerMib = 1024.0 * 1024.0;

std::chrono::milliseconds soakTime() {
    return 1s * juce::SystemStats::getEnvironmentVariable("TARNOVELA_SOAK_SECONDS", "20").getIntValue();
}

/// The least that was in use over a stretch of time: what comes and goes is no leak.
struct Footprint {
    static Footprint over(std::chrono::milliseconds time) {
        constexpr int looks = 20;
        Footprint least;
        for (int look = 0; look < looks; ++look) {
            runMessagesFor(time / looks);
            const auto heap = mallinfo2();
            least.heapMib = std::min(least.heapMib, static_cast<double>(heap.uordblks + heap.hblkhd) / bytesPerMib);
            least.browserMib = std::min(least.browserMib, browserResidentMib());
            least.descriptors = std::min(least.descriptors, countOpenDescriptors());
        }
        std::printf("heap %.2f MiB, browser %.0f MiB, %d descriptors\n", least.heapMib, least.browserMib,
                    least.descriptors);
        return least;
    }

    double heapMib = std::numeric_limits<double>::max();
    double browserMib = std::numeric_limits<double>::max();
    int descriptors = std::numeric_limits<int>::max();
};

std::vector<juce::MemoryBlock> randomProjects() {
    juce::Random random{1};
    const Processor processor;
    std::vector<juce::MemoryBlock> projects(8);
    for (juce::MemoryBlock& project : projects) {
        for (auto* parameter : processor->getParameters()) parameter->setValueNotifyingHost(random.nextFloat());
        processor->getStateInformation(project);
    }
    return projects;
}

TEST(Soak, EditorAudioAutomationAndStateLoadsTogetherUseNothingUp) {
    const auto projects = randomProjects();
    Processor processor{everythingOn};
    processor.prepare(testRate, 512);
    const EditorWindow window{*processor};
    ASSERT_TRUE(runMessagesUntil([&] { return processor->getUiBlob().isNotEmpty(); })) << "the page did not come up";

    std::atomic<int> brokenBlocks{0};
    RestlessHost host{processor, 1};
    const Repeater audio{[&] {
        const Audio block = host.playBlock(2);
        if (!allFinite(block)) ++brokenBlocks;
        std::this_thread::sleep_for(1s * (block.getNumSamples() / testRate));
    }};
    const Repeater loads{[&, next = std::size_t{0}]() mutable {
        const juce::MemoryBlock& project = projects[next++ % projects.size()];
        processor->setStateInformation(project.getData(), static_cast<int>(project.getSize()));
        juce::MemoryBlock saved;
        processor->getStateInformation(saved);
        std::this_thread::sleep_for(700ms);
    }};

    // The first quarter fills the caches.
    const auto quarter = soakTime() / 4;
    Footprint::over(quarter);
    const Footprint early = Footprint::over(quarter);
    Footprint::over(quarter);
    const Footprint late = Footprint::over(quarter);
    std::printf("%d blocks, %d state loads\n", audio.rounds.load(), loads.rounds.load());

    EXPECT_EQ(brokenBlocks, 0);
    EXPECT_TRUE(pageReaches(window.browser(), "!document.body.textContent.startsWith('UI error')"));
    EXPECT_EQ(late.descriptors, early.descriptors);
    EXPECT_LT(late.heapMib, early.heapMib + 1.0);
    // The browser's collector and caches take minutes to settle. After that, whatever the page leaves behind in the
    // browser at each change grows it for as long as the editor stays open.
    if (quarter > 1min) {
        EXPECT_LT(late.browserMib, 1.1 * early.browserMib);
        const double minutesApart = std::chrono::duration<double, std::ratio<60>>{2 * quarter}.count();
        EXPECT_LT((late.browserMib - early.browserMib) / minutesApart, 3.0) << "MiB a minute";
    }
}

} // namespace
} // namespace tarnovela::test
