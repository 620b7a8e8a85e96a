/*
 * Renders a thousand blocks from a RestlessHost in stereo and then in mono at nine sample rates,
 * and stops at the first block with a sample that is not finite.
 */
#include "plugin/RestlessHost.h"
#include "support/Measurements.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

struct AutomationSweep : testing::TestWithParam<double> {};
INSTANTIATE_TEST_SUITE_P(Rates, AutomationSweep,
                         testing::Values(1234.5678, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0,
                                         1234567.8));

TEST_P(AutomationSweep, LeavesTheOutputFinite) {
    Processor processor{everythingOn};
    // The cast drops the fraction: at 1234.5678 the host gets 1234, the processor the exact rate.
    RestlessHost host{processor, static_cast<unsigned>(GetParam())};
    for (const int numChannels : {2, 1}) {
        processor.prepare(GetParam(), 512, numChannels);
        for (int block = 0; block < 1000; ++block)
            ASSERT_TRUE(allFinite(host.playBlock(numChannels))) << numChannels << " channels, block " << block;
    }
}

} // namespace
} // namespace tarnovela::test
