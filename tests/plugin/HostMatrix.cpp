#include "plugin/HostMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace tarnovela::test {
namespace {

const Settings allSwitchesOff{{"gate_on", 0}, {"tune_on", 0},  {"formant_on", 0}, {"eq_on", 0},
                              {"comp_on", 0}, {"deess_on", 0}, {"drive_on", 0},   {"double_on", 0},
                              {"mod_on", 0},  {"dly_on", 0},   {"rev_on", 0},     {"limiter_on", 0}};

const std::vector<Subject> subjects{
    {"Gate", everythingOff + Settings{{"gate_on", 1}, {"gate_threshold", -30}}, {{"gate_on", 0}}},
    {"Pump", everythingOff + Settings{{"gate_on", 1}, {"sc_depth", 60}, {"sc_trigger", 2}}, {{"gate_on", 0}}},
    {"TuneStudio", everythingOff + Settings{{"tune_on", 1}, {"tune_formant", 2}}, {{"tune_on", 0}}, true},
    {"TuneLive", everythingOff + Settings{{"tune_on", 1}, {"tune_mode", 1}}, {{"tune_on", 0}}, true},
    {"Formant", everythingOff + Settings{{"formant_on", 1}, {"formant_shift", 3}}, {{"formant_on", 0}}},
    {"Eq",
     everythingOff + Settings{{"eq_on", 1}, {"eq_lowcut", 80}, {"eq_mid_gain", 4}, {"eq_air_gain", 4}},
     {{"eq_on", 0}}},
    {"Comp", everythingOff + Settings{{"comp_on", 1}, {"comp_makeup", 6}}, {{"comp_on", 0}}},
    {"DeEss", everythingOff + Settings{{"deess_on", 1}}, {{"deess_on", 0}}},
    {"Drive", everythingOff + Settings{{"drive_on", 1}}, {{"drive_on", 0}}},
    {"Double", everythingOff + Settings{{"double_on", 1}}, {{"double_on", 0}}},
    {"Mod", everythingOff + Settings{{"mod_on", 1}}, {{"mod_on", 0}}},
    {"Delay", everythingOff + Settings{{"dly_on", 1}, {"dly_mix", 50}}, {{"dly_on", 0}}},
    {"ReverseDelayAndPlate",
     everythingOff + Settings{{"dly_on", 1}, {"dly_mode", 2}, {"dly_stereo", 1}, {"rev_on", 1}, {"rev_mode", 1}},
     {{"dly_on", 0}, {"rev_on", 0}}},
    {"Spring", everythingOff + Settings{{"rev_on", 1}, {"rev_mix", 50}}, {{"rev_on", 0}}},
    {"Limiter", everythingOff + Settings{{"limiter_on", 1}, {"limiter_input", 9}}, {{"limiter_on", 0}}},
    {"EverythingOff", everythingOff, {}},
    {"Defaults", {}, {{"eq_on", 0}, {"dly_on", 0}, {"rev_on", 0}}},
    // The pump's cycle is worked out from the host's position at each block, and where a cycle begins can round to
    // a sample either side; with the reverb ringing under it, that is heard while the pump's gain glides.
    {"EverythingOn", everythingOn, allSwitchesOff, true, -70.0},
};

/// Tune looks five seconds back at most; every other stage a frame or a delay's length.
constexpr double pitchMemorySeconds = 5.2, otherMemorySeconds = 0.3;

/// Blocks of one sample cost the most by far: a few seconds of them at the top rates take minutes.
constexpr double fastestRateForSingleSamples = 50000.0;

/// What an offline bounce announces; the far ends of the rates are played with it.
constexpr int bounceBlock = 4096;

bool wholeMatrix() { return std::getenv("TARNOVELA_WHOLE_MATRIX") != nullptr; }

} // namespace

std::string nameOf(const HostCell& cell) {
    return std::string{cell.subject->name} + "_" + std::to_string(cell.announcedBlock) + "_" +
           std::to_string(static_cast<int>(cell.sampleRate)) + "Hz_" + (cell.numChannels == 1 ? "mono" : "stereo");
}

std::vector<HostCell> hostCellsFor(const Subject& subject) {
    const bool whole = wholeMatrix();
    const auto announced =
        whole ? std::vector{1, 64, 512, 1024, 2048, 4096, 8192, 16384, 32768} : std::vector{1, 512, 4096, 32768};
    const auto rates = whole ? std::vector{44100.0, 48000.0, 96000.0, 192000.0} : std::vector{44100.0, 192000.0};

    std::vector<HostCell> cells;
    for (const int block : announced)
        for (const double rate : rates)
            if (whole || block > 1 || rate < fastestRateForSingleSamples)
                for (const int channels : {1, 2}) cells.push_back({&subject, block, rate, channels});
    // The far ends of the rates a host may run at, once.
    for (const double rate : {8000.0, 384000.0})
        for (const int channels : whole ? std::vector{1, 2} : std::vector{2})
            cells.push_back({&subject, bounceBlock, rate, channels});
    return cells;
}

std::vector<HostCell> hostCells() {
    std::vector<HostCell> cells;
    for (const Subject& subject : subjects) {
        const std::vector<HostCell> ofSubject = hostCellsFor(subject);
        cells.insert(cells.end(), ofSubject.begin(), ofSubject.end());
    }
    return cells;
}

int Take::length() const {
    int total = 0;
    for (const int block : blocks) total += block;
    return total;
}

Take takeFor(const HostCell& cell) {
    const int announced = cell.announcedBlock;
    std::mt19937 random{static_cast<unsigned>(announced * 7 + cell.numChannels)};
    const auto oddBelow = [&] { return announced <= 2 ? 1 : static_cast<int>(random() % (announced / 2)) * 2 + 1; };

    Take take;
    const auto playPart = [&](double seconds) {
        const int start = take.length();
        const int least = static_cast<int>(std::ceil(seconds * cell.sampleRate));
        const std::vector<int> pattern{announced, 1, oddBelow(), announced + 1 + oddBelow(), oddBelow(), announced};
        for (std::size_t i = 0; i < pattern.size() || take.length() - start < least; ++i)
            take.blocks.push_back(i < pattern.size() ? pattern[i] : std::vector{announced, 1, oddBelow()}[i % 3]);
        // Parts end where a take in even blocks has a block boundary, so that both switch at the same sample.
        if (const int over = take.length() % evenBlock; over != 0) take.blocks.push_back(evenBlock - over);
    };

    playPart(otherMemorySeconds);
    take.switchOffAt = take.length();
    playPart(cell.subject->keepsSecondsOfPitch ? pitchMemorySeconds : otherMemorySeconds);
    take.switchOnAt = take.length();
    playPart(otherMemorySeconds);
    return take;
}

Take evenTakeLike(const Take& take) {
    return {std::vector<int>(static_cast<std::size_t>(take.length() / evenBlock), evenBlock), take.switchOffAt,
            take.switchOnAt};
}

Audio voiceFor(const HostCell& cell, int length) {
    Signal left = speech(length / cell.sampleRate, cell.sampleRate), right = delayed(scaled(left, -3.0), 7);
    left.resize(static_cast<std::size_t>(length));
    right.resize(left.size());
    return cell.numChannels == 1 ? toAudio(left, 1) : toAudio(left, right);
}

int settledAfter(const Take& take, int samples) {
    int start = 0;
    for (const int block : take.blocks) {
        if (start >= take.switchOffAt + samples) return start;
        start += block;
    }
    return start;
}

} // namespace tarnovela::test
