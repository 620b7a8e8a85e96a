// Whoever makes the code faster saves the sound set before starting, and subtracts it afterwards.

#include "plugin/SoundSet.h"
#include "support/Measurements.h"

#include <cstdio>

namespace tarnovela::test {
namespace {

// The position of a take is part of its file name and also its column in the printed table.
// Reordering or inserting takes therefore mismatches files saved earlier, and the headings in
// run() have to change along with them.
constexpr std::array takes{Take{}, Take{.controlsMove = true},
                           Take{.sampleRate = 44100.0, .numChannels = 1, .blockSize = 37},
                           Take{.sampleRate = 96000.0, .blockSize = 1024},
                           Take{.sampleRate = 192000.0, .numChannels = 1, .blockSize = 480, .controlsMove = true}};

// Lays the right channel after the left, so that one file and one residual cover both.
Signal channelsInARow(const Audio& audio) {
    return audio.getNumChannels() == 1 ? channelOf(audio) : joined({channelOf(audio, 0), channelOf(audio, 1)});
}

// The third take of a sound called "gate" is kept in "gate-2.f32".
juce::File fileOf(const juce::File& folder, const Sound& sound, std::size_t take) {
    return folder.getChildFile(sound.name + "-" + std::to_string(take) + ".f32");
}

void save(const juce::File& folder, const Sound& sound) {
    for (std::size_t take = 0; take < takes.size(); ++take) {
        const Signal signal = channelsInARow(render(sound, takes[take]));
        const juce::File file = fileOf(folder, sound, take);
        // create() also makes missing parent folders. The samples are written as raw floats
        // without a header, so neither rate nor channel count is stored; both follow from the
        // take.
        if (!file.create() || !file.replaceWithData(signal.data(), signal.size() * sizeof(float)))
            throw std::runtime_error{"cannot write " + file.getFullPathName().toStdString()};
    }
}

void compare(const juce::File& folder, const Sound& sound) {
    std::printf("%-22s", sound.name.c_str());
    for (std::size_t take = 0; take < takes.size(); ++take) {
        juce::MemoryBlock saved;
        if (!fileOf(folder, sound, take).loadFileAsData(saved)) throw std::runtime_error{"it was not saved there"};
        // A view into the loaded block, not a copy, so `saved` has to outlive it.
        const Samples reference{static_cast<const float*>(saved.getData()), saved.getSize() / sizeof(float)};
        std::printf("%14.1f", residualDb(channelsInARow(render(sound, takes[take])), reference));
    }
    std::printf("\n");
}

void run(const juce::StringArray& words) {
    // Indexing a StringArray out of range yields an empty string, so this works even without
    // arguments.
    const bool saving = words[0] == "save";
    if (words.size() < 2 || (!saving && words[0] != "compare"))
        throw std::runtime_error{"usage: tarnovela_compare_sound save|compare FOLDER [START-OF-A-NAME]"};

    // An absolute path in the argument replaces the working directory.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(words[1]);
    if (!saving)
        std::printf("%-22s%14s%14s%14s%14s%14s\n", "residual in dB", "48k", "48k moving", "44.1k mono", "96k",
                    "192k moving");
    // Without a third word the prefix is empty, which each name starts with, so the whole set is
    // processed.
    for (const Sound& sound : soundSet())
        if (sound.name.starts_with(words[2].toStdString())) (saving ? save : compare)(folder, sound);
}

} // namespace
} // namespace tarnovela::test

// Turns exceptions into a message and a failing exit code. Residuals are only printed, so a large
// one does not make the program fail.
int main(int argc, char** argv) {
    try {
        tarnovela::test::run(juce::StringArray{argv + 1, argc - 1});
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
