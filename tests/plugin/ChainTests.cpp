/*
 * Renders test signals through whole processors built from lists of settings, and compares the
 * result with the input, with a second render or with a level. Most comparisons are exact or down
 * to a small residual, and where stages delay, the expected signal is shifted by the latency the
 * processor reports. The tests cover preparing, mixing, blocks longer than announced, bypass,
 * notes, meters and memory, and then the dose, which scales the settings of many stages at once.
 * Settings are joined with +, and a later entry for the same id replaces an earlier one.
 */
#include "plugin/Processor.h"
#include "support/Singing.h"

#include <gtest/gtest.h>

#include <limits>
#include <malloc.h>

namespace tarnovela::test {
namespace {

// Each call builds a new processor, so no filter, delay or glide of one render reaches the next,
// and two renders differ only through their arguments.
Signal rendered(const Settings& settings, const Signal& input, double sampleRate = testRate) {
    Processor processor{settings};
    processor.prepare(sampleRate);
    return channelOf(processor.play(toAudio(input)));
}

// There is no call to prepare() here. Although the stages are switched on, the samples have to
// come back bit for bit.
TEST(Chain, PassesTheAudioUntilItIsPrepared) {
    Processor processor{everythingOn};
    const Signal input = noise(-6.0, 0.1);
    EXPECT_EQ(channelOf(processor.play(toAudio(input))), input);
}

// NaN compares false with any number while infinity is greater than zero, so a check for positive
// rates alone would still let infinity through.
TEST(Chain, TakesARateOfZeroOrLessOrNotFiniteAs48k) {
    const Signal input = speech(0.5);
    const Signal expected = rendered(everythingOn, input);
    for (const double rate :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(rendered(everythingOn, input, rate), expected) << rate;
}

TEST(Chain, TellsTheLatencyOfANewSetupAsPreparingForItWould) {
    // The dose is tried at both ends because it changes the settings the stages get, and the
    // latency told must follow from the same settings as the one prepared. The loop below adds
    // each delaying stage by itself, so that two errors cannot cancel out in the sum.
    std::vector<Settings> cases{{},
                                delayingStagesOn,
                                delayingStagesOn + Settings{{"tune_mode", 1}},
                                delayingStagesOn + Settings{{"g_dose", 0}},
                                delayingStagesOn + Settings{{"g_dose", 100}}};
    for (const auto& stage : delayingStagesOn) cases.push_back({stage});

    for (const Settings& stages : cases) {
        for (const double rate : {8000.0, 22050.0, 44100.0, 50000.0, 50001.0, 100000.0, 176400.0, 192000.0, 384000.0,
                                  0.0, std::numeric_limits<double>::quiet_NaN()}) {
            // A new processor for each rate keeps the latency of an earlier preparation from
            // answering for this one.
            Processor processor{everythingOff + stages};
            processor->setRateAndBufferSizeDetails(rate, 512);
            processor->getVST3ClientExtensions()->processingWasSetUp();
            // This has to be read before prepare(), which sets the value it is compared with.
            const int told = processor->getLatencySamples();
            processor.prepare(rate, 512);
            EXPECT_EQ(told, processor->getLatencySamples()) << stages.size() << " settings at " << rate << " Hz";
        }
    }
}

TEST(Chain, WithEverythingOffOnlyTheGainsAct) {
    const Signal input = noise(-6.0, 0.1);
    EXPECT_EQ(rendered(everythingOff, input), input);

    // Together the gains make -6 dB, so ones end near 0.501. A jump would be a step of about 0.5,
    // while an even glide over 512 samples takes steps of about 0.001, far below the limit of
    // 0.02.
    const Signal output = rendered(everythingOff + Settings{{"g_in", 12}, {"g_out", -18}}, Signal(512, 1.0f));
    EXPECT_EQ(output.front(), 1.0f);
    EXPECT_LT(largestStep(output), 0.02) << "the gains glide over a block";
    EXPECT_NEAR(dbOf(output.back()), -6.0, 1e-4);
}

TEST(Chain, TheMixLiesBetweenTheGains) {
    const Settings settings = everythingOn + Settings{{"g_in", 6}};
    const Signal input = speech(1.0);
    Signal expected = rendered(settings, input);
    const Signal dry = rendered(settings + Settings{{"g_mix", 0}}, input);
    EXPECT_NEAR(rmsDb(dry), rmsDb(input) + 6.0, 0.5);

    // Until here expected is the full mix. A mix of 25 has to give a quarter of it and three
    // quarters of the dry signal, which holds only if both paths are aligned to the sample.
    for (std::size_t i = 0; i < dry.size(); ++i) expected[i] = 0.25f * expected[i] + 0.75f * dry[i];
    const Signal output = rendered(settings + Settings{{"g_mix", 25}, {"g_out", -6}}, input);
    // The first 10 ms are left out because the output gain is still gliding there, while scaled()
    // applies its -6 dB from the first sample.
    EXPECT_LT(residualDb(between(output, 0.01, 1.0), between(scaled(expected, -6.0), 0.01, 1.0)), -120.0);
}

TEST(Chain, SwitchingAStageOrMovingTheMixMakesNoClick) {
    // At 110 Hz, 0.2 s holds 22 whole cycles, so the tone can be played three times in a row
    // without a step of its own at the joins.
    const Signal tone = sine(110.0, -6.0, 0.2);
    for (const auto& [id, on] : delayingStagesOn + Settings{{"g_mix", 1}}) {
        Processor processor{everythingOff + Settings{{"g_mix", 50}}};
        processor.prepare();
        Signal output;
        for (const float value : {0.0f, on, 0.0f}) {
            processor.set({{id, value}});
            // The three passes go through one processor and are joined, so a click at the moment
            // of switching counts as a step like any other.
            output = joined({output, channelOf(processor.play(toAudio(tone), 240))});
        }
        EXPECT_LT(largestStep(output), 2.0 * largestStep(tone)) << id;
    }
}

// With the mix at 0 the output has to be the input, delayed by the latency. When a block is too
// long for the dry path to be kept, the mix must be ignored altogether: mix 0 then gives the same
// samples as mix 100, never a blend with the wrong part of the dry signal.
TEST(Chain, ABlockLongerThanAnnouncedIsMixedRightOrNotAtAll) {
    constexpr double rate = 192000.0;
    const Signal input = noise(-20.0, 0.5, rate);
    const auto render = [&](float mix, int blockSize) {
        Processor processor{everythingOff + delayingStagesOn + Settings{{"g_mix", mix}}};
        processor.prepare(rate, 64);
        return std::pair{channelOf(processor.play(toAudio(input), blockSize)), processor->getLatencySamples()};
    };

    // 3200 samples are fifty times the announced 64 and still have to be mixed.
    const auto [fitting, latency] = render(0, 3200);
    EXPECT_EQ(fitting, delayed(input, latency));
    for (const int tooLong : {6000, 24000}) EXPECT_EQ(render(0, tooLong), render(100, tooLong)) << tooLong;
}

TEST(Chain, MixesBlocksShorterThanHalfTheDryRing) {
    // At 48 kHz the ring holds every delaying stage's longest latency, one sample and four blocks of 512.
    Processor processor{everythingOff + Settings{{"eq_on", 1}, {"eq_high_gain", 12}, {"g_mix", 0}}};
    processor.prepare(testRate, 256);
    // The fixed part is 4063 samples of latency of the other stages, one sample, and 4 x 512 =
    // 2048. The drive's latency is read after prepare(). Changing the longest latency of another
    // stage changes the 6112.
    const int ringLength = 6112 + processor->driveEngine.latencySamples.load();

    // The two sizes lie on either side of the limit: one sample below half the ring is mixed,
    // exactly half is not.
    for (const int blockSize : {ringLength / 2 - 1, ringLength / 2}) {
        const Signal input = noise(-20.0, static_cast<double>(blockSize) / testRate);
        Audio block = toAudio(input);
        processor.process(block);
        EXPECT_EQ(channelOf(block) == input, blockSize < ringLength / 2) << blockSize;
    }
}

// The stages that delay go on delaying while they are off, and the chain keeps that delay out of the signal. A host
// may play a block longer than announced, and longer than the chain can keep a copy of.
TEST(Chain, KeepsTheDelayOfAStageThatIsOffOutOfABlockOfAnyLength) {
    Processor processor{everythingOff};
    processor.prepare(testRate, 512);
    const Signal input = noise(-6.0, 1.0);
    for (const int blockSize : {8192, 8193, 20011})
        EXPECT_EQ(channelOf(processor.play(toAudio(input), blockSize)), input);
}

TEST(Chain, TakesANoteAtItsOwnSampleInABlockOfAnyLength) {
    const Signal input = speech(2.0);
    const auto render = [&](int blockSize) {
        constexpr int noteOnSample = 40001;
        Processor processor{everythingOff + Settings{{"tune_on", 1}, {"tune_midi", 1}}};
        processor.prepare(testRate, 512);
        return channelOf(inBlocks(toAudio(input), blockSize, [&](Audio& block, int start) {
            // Rounds the note's position down to the start of its block. In blocks of 256 that is
            // 156 x 256 = 39936, and the note goes in at offset 65. In blocks of 30000 it is
            // offset 10001 of the second block.
            if (start == noteOnSample / blockSize * blockSize)
                processor.midi.addEvent(juce::MidiMessage::noteOn(1, 57, 1.0f), noteOnSample - start);
            processor.process(block);
        }));
    };
    EXPECT_TRUE(render(256) == render(30000));
}

// The stages stay switched on, so the processor goes on reporting their latency, and the bypassed
// signal has to arrive just as late.
TEST(Chain, BypassDelaysABlockOfAnyLength) {
    Processor processor{everythingOn + Settings{{"g_power", 0}}};
    processor.prepare();
    const Signal input = noise(-6.0, 1.0);
    EXPECT_EQ(channelOf(processor.play(toAudio(input), 20011)), delayed(input, processor->getLatencySamples()));
}

TEST(Chain, RecoversFromSamplesThatAreNoAudio) {
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const Signal clean = speech(1.5);
    for (const Settings& settings : {Settings{}, everythingOn + Settings{{"g_mix", 50}}}) {
        const double cleanDb = rmsDb(between(rendered(settings, clean), 0.5, 1.5));
        // 1e30 is finite, but its square is beyond the range of a float, so a level detector can
        // overflow on it although a check for finite input lets it pass.
        for (const float fault : {std::nanf(""), infinity, -infinity, 1e30f}) {
            Signal input = clean;
            // Ten bad samples at 0.2 s leave 0.3 s until the level is measured. The check for
            // finite samples covers the whole output, the fault included.
            std::fill_n(input.begin() + samplesIn(0.2), 10, fault);
            const Signal output = rendered(settings, input);
            EXPECT_TRUE(allFinite(output)) << fault;
            EXPECT_NEAR(rmsDb(between(output, 0.5, 1.5)), cleanDb, 0.1) << fault;
        }
    }
}

TEST(Chain, ANoteOnPumpsInTimeWithTheDelayedAudio) {
    constexpr int noteSample = 100;
    const auto firstChange = [](const juce::MidiMessage& message) {
        const Settings settings =
            everythingOff +
            Settings{{"gate_on", 1}, {"formant_on", 1}, {"limiter_on", 1}, {"sc_depth", 100}, {"sc_trigger", 1}};
        // Two equal processors hear the same tone, and only one gets the message, so the first
        // sample that differs marks where the message took effect.
        Processor quiet{settings}, played{settings};
        const Audio tone = toAudio(sine(997.0, -12.0, 0.2));
        for (Processor* processor : {&quiet, &played}) {
            // The first pass lets both settle, so that the stages are past their start when the
            // message comes.
            processor->prepare();
            processor->play(tone);
        }
        played.midi.addEvent(message, noteSample);
        const Signal without = channelOf(quiet.play(tone)), with = channelOf(played.play(tone));
        const auto change = std::ranges::mismatch(with, without).in1;
        // Taking off the latency turns the output position back into an input position, which can
        // be compared with the sample the note was placed at.
        return change == with.end() ? -1 : static_cast<int>(change - with.begin()) - played->getLatencySamples();
    };

    EXPECT_NEAR(firstChange(juce::MidiMessage::noteOn(3, 60, 0.5f)), noteSample, 1);
    // By the MIDI standard a note-on with velocity 0 is a note-off, so it must not start the pump,
    // nor may a controller.
    EXPECT_EQ(firstChange(juce::MidiMessage{0x90, 60, 0}), -1);
    EXPECT_EQ(firstChange(juce::MidiMessage::controllerEvent(1, 1, 64)), -1);
}

/// The meters in the order in which the block meets them, but for the outputs of the stages that delay: the block
/// holds what those meters read only while their stage is on.
std::vector<const dsp::LevelMeter*> metersAlongTheChain(const TarnovelaAudioProcessor& chain) {
    // The numbers in firstMeterAfter count into this list, from 0 for the chain's input to 13 for
    // its output. A meter added or moved here shifts the numbers behind it.
    return {&chain.inputMeter,
            &chain.gateEngine.inputMeter,
            &chain.tuneEngine->inputMeter,
            &chain.formantDsp.inputMeter,
            &chain.compEngine.inputMeter,
            &chain.compEngine.outputMeter,
            &chain.deEssDsp.inputMeter,
            &chain.driveEngine.inputMeter,
            &chain.doubleDsp.inputMeter,
            &chain.doubleDsp.outputMeter,
            &chain.modEngine.inputMeter,
            &chain.modEngine.outputMeter,
            &chain.limiterEngine.inputMeter,
            &chain.outputMeter};
}

// A new meter with a single update knows nothing but this block, so the reading shown must not
// carry anything over from earlier blocks.
dsp::LevelMeter::Reading measured(const Audio& block) {
    dsp::LevelMeter meter;
    meter.prepare(testRate);
    meter.update(block, 2);
    return meter.lastReading;
}

void expectSameReading(const dsp::LevelMeter::Reading& shown, const dsp::LevelMeter::Reading& fresh) {
    EXPECT_EQ(shown.mean, fresh.mean);
    EXPECT_EQ(shown.weight, fresh.weight);
    EXPECT_EQ(shown.peak, fresh.peak);
    EXPECT_EQ(shown.samples, fresh.samples);
    EXPECT_EQ(shown.channels, fresh.channels);
}

/// A meter may take the reading of another that saw the same samples, and must then show what it would have measured.
/// With one stage at work and the rest passing the block untouched, the meters ahead of it see the input and those
/// after it the output, while it works, while it fades in or out, and while it is off.
TEST(Chain, EveryMeterShowsWhatItWouldMeasure) {
    struct Case {
        Settings stage;
        std::size_t firstMeterAfter;
    };
    // The first setting of each stage has to be the one that takes it out of action when set to 0,
    // because the test below rests the stage through it alone. For the gains 0 means 0 dB, and in
    // the last case it means fully dry.
    const Case cases[] = {{{{"g_out", -6}}, 13},
                          {{{"gate_on", 1}, {"gate_threshold", -30}}, 2},
                          {{{"tune_on", 1}}, 3},
                          {{{"formant_on", 1}, {"formant_shift", 3}}, 4},
                          {{{"eq_on", 1}, {"eq_high_gain", 12}}, 4},
                          {{{"comp_on", 1}, {"comp_makeup", 6}}, 5},
                          {{{"deess_on", 1}}, 7},
                          {{{"drive_on", 1}}, 8},
                          {{{"double_on", 1}}, 9},
                          {{{"mod_on", 1}}, 11},
                          {{{"dly_on", 1}}, 12},
                          {{{"rev_on", 1}}, 12},
                          {{{"sc_depth", 100}}, 12},
                          {{{"limiter_on", 1}, {"limiter_input", 12}}, 13},
                          {{{"g_mix", 50}, {"limiter_on", 1}, {"limiter_input", 12}}, 13}};
    // Speech on one side and noise on the other give the channels different levels, so swapped or
    // merged channels show up.
    const Audio voice = toAudio(speech(0.6), noise(-20.0, 0.6));
    for (const auto& [stage, firstMeterAfter] : cases) {
        Processor processor{everythingOff + stage};
        processor.prepare();
        const auto meters = metersAlongTheChain(*processor);
        inBlocks(voice, 256, [&](Audio& block, int start) {
            // The stage works, rests and works again, for about 0.2 s each. At 48 kHz the first
            // resting block starts at 9728, the first multiple of 256 from 9600 on, and the stage
            // returns at 19200.
            const bool resting = start >= samplesIn(0.2) && start < samplesIn(0.4);
            processor.set(resting ? Settings{{stage.front().first, 0}} : stage);
            Audio input;
            // The processor writes its output over the block, so the input has to be copied first.
            input.makeCopyOf(block);
            processor.process(block);
            for (std::size_t point = 0; point < meters.size(); ++point) {
                SCOPED_TRACE(testing::Message() << stage.front().first << ", meter " << point << ", at " << start);
                // With the gate at work, meters 0 and 1 have to show the input and meters 2 to 13
                // the output.
                expectSameReading(meters[point]->lastReading, measured(point < firstMeterAfter ? input : block));
            }
        });
    }
}

/// A reader that fills the wrong field, or none, leaves its parameter without effect.
TEST(Chain, EveryParameterIsHeard) {
    // The comparison works both ways: these two must stay without effect, so the test also fails
    // when one of them starts to be heard.
    const std::set<juce::String> withoutEffect{"comp_lofi", "comp_lofi_hold"};
    // Some parameters act only beside other settings, as a delay time does with sync off. The
    // entry goes into both renders, so the difference comes from the parameter alone. The
    // tune_voice entry names itself and thereby sets the value its far end is compared with.
    const std::map<juce::String, Settings> needs{{"dly_time", {{"dly_sync", 0}}},
                                                 {"comp_attack", {{"comp_mode", 1}}},
                                                 {"comp_release", {{"comp_mode", 1}}},
                                                 {"comp_knee", {{"comp_mode", 1}}},
                                                 {"comp_sc_hpf", {{"comp_mode", 1}}},
                                                 {"deess_width", {{"deess_mode", 0}}},
                                                 {"mod_div", {{"mod_sync", 1}}},
                                                 {"mod_notches", {{"mod_type", 2}}},
                                                 {"tune_key", {{"tune_scale", 5}}},
                                                 {"tune_scale", {{"tune_note_4", 0}}},
                                                 {"tune_voice", {{"tune_voice", 0}}},
                                                 {"tune_midi_oct", {{"tune_midi", 1}}},
                                                 {"limiter_release", {{"limiter_ceiling", -30}}},
                                                 {"limiter_ceiling", {{"g_in", 12}}}};
    // 40.3 and 64.3 lie off pitch by 0.3, so the tuning has something to correct. 40 and 64 are
    // both 4 above a multiple of twelve, the note that the tune_scale entry switches off.
    const Signal input = joined({speech(0.8), vowel(hzOfPitch(40.3), 0.3), vowel(hzOfPitch(64.3), 0.3)});
    const auto render = [&](const Settings& settings) {
        Processor processor{everythingOn + settings};
        processor.prepare();
        // Without a note the parameters that answer to MIDI could not be heard.
        processor.midi.addEvent(juce::MidiMessage::noteOn(1, 67, 0.5f), 0);
        return processor.play(toAudio(input));
    };

    const Audio plain = render({});
    const Processor reference{everythingOn};
    for (const auto* listed : reference->getParameters()) {
        const auto& parameter = dynamic_cast<const juce::RangedAudioParameter&>(*listed);
        const juce::String& id = parameter.paramID;
        if (id.startsWith("tune_note_") || id.startsWith("tune_byp_")) continue;

        const Settings base = needs.contains(id) ? needs.at(id) : Settings{};
        // Picks the end farther away, so the parameter moves by at least half its range: from
        // position 0.25 it goes to 1, from 0.5 to 0.
        const float farEnd = parameter.convertFrom0to1(parameter.getValue() < 0.5f ? 1.0f : 0.0f);
        const bool heard = render(base + Settings{{id.toRawUTF8(), farEnd}}) != (base.empty() ? plain : render(base));
        EXPECT_EQ(heard, !withoutEffect.contains(id)) << id;
    }
}

// The allocator of glibc maps large blocks on their own and counts them in hblkhd and not in
// uordblks, so big buffers would be missed without the sum.
double heapMib() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

// A mix has this plug-in on dozens of tracks. Counted with the framework's own share, so it is an upper bound.
TEST(Chain, AnInstanceHoldsAtMost24MiB) {
    constexpr double mostMib = 24.0;
    constexpr int largeHostBlock = 8192;
    const double before = heapMib();
    Processor processor{everythingOn};
    processor.prepare(testRate, largeHostBlock);
    // Playing before the second count includes what is allocated on first use. The input and the
    // returned audio are temporaries, freed when this statement ends.
    processor.play(toAudio(speech(1.0)), largeHostBlock);
    const double held = heapMib() - before;
    std::printf("one instance holds %.1f MiB\n", held);
    EXPECT_LT(held, mostMib);
}

TEST(Chain, EachNoteSwitchHasItsOwnBit) {
    Processor processor{{{"tune_note_0", 0}, {"tune_note_11", 0}, {"tune_byp_1", 1}, {"tune_byp_10", 1}}};
    processor.prepare();
    // Bit n stands for note n. The notes switched off clear bits 0 and 11 here, and the bypassed
    // ones set bits 1 and 10 in the other mask, so a mirrored order would pass: the pairs tell the
    // masks and their ends apart.
    EXPECT_EQ(processor->tuneEngine->settings.customMask, 0b0111'1111'1110);
    EXPECT_EQ(processor->tuneEngine->settings.bypassMask, 0b0100'0000'0010);
}

TEST(Dose, AtFullSoundsLikeTheKnobsTurnedUp) {
    // The gate's range has no knob, so that stage stays out.
    const Settings base = everythingOn + Settings{{"gate_on", 0}};
    const Settings knobs{{"tune_amount", 25}, {"tune_retune", 40},   {"formant_shift", 3}, {"eq_low_gain", -3},
                         {"eq_mid_gain", 3},  {"eq_high_gain", 6},   {"eq_air_gain", 0},   {"eq_lowcut_res", 3},
                         {"comp_ratio", 4},   {"comp_makeup", -6},   {"deess_range", 15},  {"drive_amount", 25},
                         {"drive_mix", 25},   {"double_amount", 25}, {"mod_mix", 25},      {"dly_mix", 25},
                         {"rev_mix", 75},     {"limiter_input", 9}};
    // Full dose is a factor of 2, but not each value simply doubles. The ratio grows from 1, so 4
    // becomes 1 + 3 x 2 = 7, and the retune time halves from 40 to 20. The de-esser range, the
    // reverb mix and the limiter input stop at 20, 100 and 12, the makeup rises from -6 to 0, and
    // drive_mix stays as it is.
    const Settings doubled{{"tune_amount", 50}, {"tune_retune", 20},  {"formant_shift", 6}, {"eq_low_gain", -6},
                           {"eq_mid_gain", 6},  {"eq_high_gain", 12}, {"eq_lowcut_res", 6}, {"comp_ratio", 7},
                           {"comp_makeup", 0},  {"deess_range", 20},  {"drive_amount", 50}, {"double_amount", 50},
                           {"mod_mix", 50},     {"dly_mix", 50},      {"rev_mix", 100},     {"limiter_input", 12}};
    const Signal input = speech(1.5);
    EXPECT_LT(
        residualDb(rendered(base + knobs + Settings{{"g_dose", 100}}, input), rendered(base + knobs + doubled, input)),
        -70.0);
}

TEST(Dose, AtZeroLeavesOnlyTheLowestCut) {
    // Drive's dry path goes through the oversampler's all-passes even at mix 0, so it would not subtract.
    Processor processor{everythingOn + Settings{{"g_dose", 0}, {"eq_lowcut_res", 6}, {"drive_on", 0}}};
    processor.prepare();
    const Signal input = speech(1.5);
    // The equaliser is the one stage left in the expected signal, and the delay is that of the
    // processor under test, since stages at zero dose still add their latency.
    const Signal expected =
        delayed(rendered(everythingOff + Settings{{"eq_on", 1}}, input), processor->getLatencySamples());
    EXPECT_LT(residualDb(channelOf(processor.play(toAudio(input))), expected), -80.0);
}

TEST(Dose, FollowsItsRulesWhereNoKnobCould) {
    using dsp::dosed;
    EXPECT_EQ(dosed(dsp::GateSettings{.rangeDb = 30}, 1.5f).rangeDb, 45.0f);
    EXPECT_EQ(dosed(dsp::SidechainPumpSettings{.depth = 0.75f}, 2.0f).depth, 1.0f);
    // Twice 12 dB would be 24, but the dosed gain stops at 18.
    EXPECT_EQ(dosed(dsp::EqSettings{.low = {12, 150, 1}}, 2.0f).low.gainDb, 18.0f);
    // The cut moves down two octaves, from 320 to 80 Hz, where halving the number would give 160.
    EXPECT_FLOAT_EQ(dosed(dsp::EqSettings{.lowCutHz = 320}, 0.5f).lowCutHz, 80.0f);
    // Below a factor of 1 the dose turns down the drive's mix and leaves its amount alone. Above 1
    // it is the other way round, as the full dose test shows.
    EXPECT_EQ(dosed(dsp::DriveSettings{}, 0.25f).mix, 0.25f);
    EXPECT_EQ(dosed(dsp::DriveSettings{.amount = 0.5f}, 0.25f).amount, 0.5f);
    EXPECT_EQ(dosed(dsp::TuneSettings{.retuneMs = 20}, 0.5f).retuneMs, 20.0f);
    // At 50 % not even the dose's own limits apply.
    EXPECT_EQ(dosed(dsp::CompSettings{.makeupDb = -6}, dsp::doseFactor(50)).makeupDb, -6.0f);
    // 50 % is a factor of exactly 1 and must hand the settings through untouched: the gain of 24
    // dB below is kept although a dosed gain stops at 18. A dose that is not a number counts as 50
    // % too.
    EXPECT_EQ(dosed(dsp::CompSettings{.ratio = 150}, dsp::doseFactor(50)).ratio, 150.0f);
    EXPECT_EQ(dosed(dsp::EqSettings{.low = {24, 150, 1}}, dsp::doseFactor(50)).low.gainDb, 24.0f);
    EXPECT_EQ(dosed(dsp::FormantSettings{.shiftSemitones = 20}, dsp::doseFactor(50)).shiftSemitones, 20.0f);
    EXPECT_EQ(dsp::doseFactor(std::nanf("")), 1.0f);
}

TEST(Dose, GlidesAndLandsExactly) {
    Processor processor{{{"g_dose", 100}}};
    processor.prepare();
    // The gate's range is 30 dB before the dose, so the dosed range divided by 30 is the factor in
    // use.
    const auto factor = [&] { return processor->gateEngine.settings.rangeDb / 30.0f; };
    EXPECT_EQ(factor(), 2.0f);

    processor.set({{"g_dose", 50}});
    processor.play(toAudio(silence(0.03)), 480);
    // 0.03 s is three blocks of 480. The distance to the target has shrunk from 1 to 1/e by then,
    // which leaves a factor of about 1.368.
    EXPECT_NEAR(factor(), 1.0 + std::exp(-1.0), 1e-5);
    processor.play(toAudio(silence(0.19)), 480);
    // After 0.22 s a plain exponential would still be about 0.00065 off, so exact equality
    // requires that the glide snaps to its target.
    EXPECT_EQ(factor(), 1.0f);
}

} // namespace
} // namespace tarnovela::test
