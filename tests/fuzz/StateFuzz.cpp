#include "PluginProcessor.h"
#include "Require.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Whatever bytes a host hands over, the processor loads or ignores; its parameters stay finite and in range, and what
// it saves then loads again to the same sound.
namespace {

class Plugin {
public:
    juce::MemoryBlock save() {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return block;
    }

    void load(const void* data, std::size_t size) { processor.setStateInformation(data, static_cast<int>(size)); }
    void load(const juce::MemoryBlock& block) { load(block.getData(), block.getSize()); }

    /// Every input starts from the same sound, so that a kept case does the same when replayed alone.
    void reset() { load(freshState); }

    /// The normalised values, once each has been checked as the host and the audio thread read it.
    std::vector<float> checkedValues() {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters()) {
            const auto& ranged = dynamic_cast<juce::RangedAudioParameter&>(*parameter);
            const auto& range = ranged.getNormalisableRange();
            const float value = ranged.getValue();
            const float plain = processor.apvts.getRawParameterValue(ranged.paramID)->load();
            require(value >= 0.0f && value <= 1.0f, "a normalised value is out of range or not finite\n");
            require(plain >= range.start && plain <= range.end, "a plain value is out of range or not finite\n");
            values.push_back(value);
        }
        return values;
    }

    juce::String uiBlob() const { return processor.getUiBlob(); }

private:
    juce::ScopedJuceInitialiser_GUI framework;
    TarnovelaAudioProcessor processor;
    const juce::MemoryBlock freshState = save();
};

bool isSameSound(const std::vector<float>& a, const std::vector<float>& b) {
    constexpr float tolerance = 1.0e-6f;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return a.size() == b.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Plugin plugin;
    plugin.reset();
    plugin.load(data, size);
    const juce::MemoryBlock saved = plugin.save();
    const auto values = plugin.checkedValues();
    const juce::String uiBlob = plugin.uiBlob();

    plugin.reset();
    plugin.load(saved);
    require(isSameSound(plugin.checkedValues(), values), "the saved sound loads as another\n");
    require(plugin.uiBlob() == uiBlob, "the saved page state loads as another\n");
    return 0;
}
