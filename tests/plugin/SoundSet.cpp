/*
 * Lists named settings and renders speech through the plug-in with a chosen one. A render makes
 * its own processor from the sound's settings, notes where the continuous parameters stand,
 * prepares the processor and then passes a stereo signal through it block by block. If the take
 * asks for moving controls, they are set just before each block from that block's place in the
 * signal, not from a clock, so the movement does not depend on how fast the machine renders.
 */
#include "plugin/SoundSet.h"

namespace tarnovela::test {
namespace {

// everythingOff comes first because the later of two values for one id holds. For "eq" the list
// has eq_on at 0 and then at 1, so that stage is on while dly_on and rev_on stay at 0.
Sound alone(std::string name, const Settings& settings) { return {std::move(name), everythingOff + settings}; }

} // namespace

// Built on the first call and kept until the program ends, so references to its sounds stay valid.
// The last two entries do not go through alone: "defaults" sets nothing, and everythingOn names
// neither eq_on, dly_on nor rev_on, so in both these three stand where a new processor has them.
const std::vector<Sound>& soundSet() {
    static const std::vector<Sound> sounds{
        alone("gate", {{"gate_on", 1}, {"gate_threshold", -30}}),
        alone("pump-sync", {{"gate_on", 1}, {"gate_threshold", -60}, {"sc_depth", 70}}),
        alone("pump-audio", {{"gate_on", 1}, {"sc_depth", 70}, {"sc_trigger", 2}, {"sc_shape", 3}, {"sc_offset", 10}}),
        alone("tune-studio", {{"tune_on", 1}, {"tune_scale", 1}}),
        alone("tune-studio-formant", {{"tune_on", 1}, {"tune_retune", 0}, {"tune_formant", 2}, {"tune_voice", 2}}),
        alone("tune-live", {{"tune_on", 1}, {"tune_scale", 1}, {"tune_mode", 1}}),
        alone("formant-up", {{"formant_on", 1}, {"formant_shift", 3}}),
        alone("formant-down", {{"formant_on", 1}, {"formant_shift", -7}, {"formant_mix", 70}}),
        alone("eq", {{"eq_on", 1},
                     {"eq_lowcut", 80},
                     {"eq_lowcut_res", 3},
                     {"eq_low_gain", -3},
                     {"eq_mid_gain", 4},
                     {"eq_high_gain", 3},
                     {"eq_air_gain", 5}}),
        alone("comp-classic", {{"comp_on", 1}, {"comp_makeup", 6}}),
        alone("comp-modern",
              {{"comp_on", 1}, {"comp_mode", 1}, {"comp_knee", 6}, {"comp_autogain", 1}, {"comp_mix", 80}}),
        alone("deess-full", {{"deess_on", 1}}),
        alone("deess-bell", {{"deess_on", 1}, {"deess_mode", 0}, {"deess_thresh", -15}}),
        alone("deess-high-band", {{"deess_on", 1}, {"deess_mode", 1}, {"deess_thresh", -15}}),
        alone("drive", {{"drive_on", 1}}),
        alone("drive-hard", {{"drive_on", 1}, {"drive_amount", 100}, {"drive_tone", 60}, {"drive_mix", 80}}),
        alone("double", {{"double_on", 1}}),
        alone("mod-chorus", {{"mod_on", 1}}),
        alone("mod-ensemble", {{"mod_on", 1}, {"mod_chorus_mode", 1}, {"mod_shape", 1}, {"mod_feedback", 30}}),
        alone("mod-flanger",
              {{"mod_on", 1}, {"mod_type", 1}, {"mod_feedback", -70}, {"mod_sync", 1}, {"mod_tone", 40}}),
        alone("mod-phaser", {{"mod_on", 1}, {"mod_type", 2}, {"mod_feedback", 50}, {"mod_shape", 2}}),
        alone("tape-normal", {{"dly_on", 1}, {"dly_mix", 40}}),
        alone("tape-worn", {{"dly_on", 1},
                            {"dly_mix", 40},
                            {"dly_stereo", 1},
                            {"dly_fb", 100},
                            {"dly_drive", 9},
                            {"dly_wow", 80},
                            {"dly_flutter", 80},
                            {"dly_age", 80},
                            {"dly_duck", 50}}),
        alone("tape-back-and-forth",
              {{"dly_on", 1}, {"dly_mix", 40}, {"dly_mode", 1}, {"dly_sync", 0}, {"dly_time", 220}}),
        alone("tape-reverse", {{"dly_on", 1}, {"dly_mix", 40}, {"dly_mode", 2}}),
        alone("spring", {{"rev_on", 1}, {"rev_mix", 50}}),
        alone("spring-dripping", {{"rev_on", 1},
                                  {"rev_mix", 50},
                                  {"rev_decay", 4},
                                  {"rev_damp", 80},
                                  {"rev_shape", -3},
                                  {"rev_chaos", 80},
                                  {"rev_drip", 70}}),
        alone("spring-bright", {{"rev_on", 1}, {"rev_mix", 50}, {"rev_damp", 0}, {"rev_tone", 90}, {"rev_width", 40}}),
        alone("plate", {{"rev_on", 1}, {"rev_mix", 50}, {"rev_mode", 1}, {"rev_decay", 2.5f}}),
        alone("plate-wandering", {{"rev_on", 1},
                                  {"rev_mix", 50},
                                  {"rev_mode", 1},
                                  {"rev_decay", 8},
                                  {"rev_size", 10},
                                  {"rev_tone", 90},
                                  {"rev_chaos", 100},
                                  {"rev_width", 40}}),
        alone("limiter", {{"limiter_on", 1}, {"limiter_input", 12}}),
        {"defaults", {}},
        {"everything-on", everythingOn},
    };
    return sounds;
}

// The right side lags by three samples, not by a fixed time: 0.0625 ms at 48000 Hz and half of
// that at 96000 Hz.
Audio stereoSpeech(double seconds, double sampleRate) {
    const Signal left = speech(seconds, sampleRate);
    return toAudio(left, scaled(delayed(left, 3), -2.0));
}

// Centres are read once, as normalised values from 0 to 1, so the sound's settings must be in
// place before this. Discrete parameters are left out, which keeps switches and modes where the
// sound put them. The pointers belong to the processor, which must outlive this object.
MovingControls::MovingControls(const Processor& processor) {
    for (juce::AudioProcessorParameter* parameter : processor->getParameters())
        if (!parameter->isDiscrete()) centres.emplace_back(parameter, parameter->getValue());
}

// Works from the stored centres and not from the current values, so calls do not add up. One sweep
// takes two seconds.
void MovingControls::moveTo(double seconds) const {
    constexpr double travel = 0.1, rateHz = 0.5;
    for (int index = 0; const auto& [parameter, centre] : centres) {
        // Holding the centre between 0.1 and 0.9 keeps the swing within 0 to 1: a parameter that
        // stands at 0 sweeps from 0 to 0.2. The index shifts each one's phase by a radian, so that
        // they do not all move in step.
        const double position = std::clamp<double>(centre, travel, 1.0 - travel) +
                                travel * std::sin(dsp::twoPi * rateHz * seconds + index++);
        parameter->setValueNotifyingHost(static_cast<float>(position));
    }
}

Audio render(const Sound& sound, const Take& take) {
    Processor processor{sound.settings};
    const MovingControls controls{processor};
    processor.prepare(take.sampleRate, take.blockSize, take.numChannels);

    Audio input = stereoSpeech(take.seconds, take.sampleRate);
    // The last argument keeps the samples while the channel count changes. A mono take is left
    // with the left side.
    input.setSize(take.numChannels, input.getNumSamples(), true);
    return inBlocks(std::move(input), take.blockSize, [&](Audio& block, int start) {
        // The start counts samples: at 48000 Hz the second block of 256 gets the values for 5.3
        // ms. Values change once per block, so a moving render depends on the block size.
        if (take.controlsMove) controls.moveTo(start / take.sampleRate);
        processor.process(block);
    });
}

} // namespace tarnovela::test
