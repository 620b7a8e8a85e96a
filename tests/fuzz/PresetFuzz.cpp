#include "Presets/PresetBridge.h"

#include "Require.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A preset file's bytes, read as the preset store reads them. A preset it accepts keeps its name and category when it
// is imported (written out and read again), under a file name that stays inside the folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tarnovela::PresetBridge;
    const auto text = juce::String::createStringFromData(data, static_cast<int>(size));
    const juce::var preset = PresetBridge::parsePreset(text, "Fuzzed");
    if (preset.isVoid()) return 0;

    const juce::String name = preset["name"].toString();
    const juce::String category = preset["cat"].toString();
    const juce::var imported = PresetBridge::parsePreset(PresetBridge::presetToJson(name, category, preset["p"]), {});
    require(!imported.isVoid(), "an accepted preset does not read again once written\n");
    require(imported["name"].toString() == name && imported["cat"].toString() == category,
            "an accepted preset changes its name or category once written\n");

    const juce::File folder{"/presets"};
    require(folder.getChildFile(PresetBridge::fileNameFor(name)).getParentDirectory() == folder,
            "a preset's file lies outside the folder\n");
    return 0;
}
