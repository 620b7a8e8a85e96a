/*
 * Checks how raw parameter values become the settings that the engines receive: rounding, limits,
 * units and on/off thresholds. Readers binds the parameter references once to a real processor; a
 * test then stores a raw value and calls a read function, which sees it without binding again.
 * Tables of cases go through expectReadings, and small functions turn each field into a double so
 * that one table can hold them all.
 */
#include "plugin/Processor.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarnovela::test {
namespace {

/// The parameters as the audio thread reads them. A raw value may be one that no host could set.
struct Readers {
    Readers() {
        bindGateParameters(gate, processor->apvts);
        bindTuneParameters(tune, processor->apvts);
        bindCompParameters(comp, processor->apvts);
        bindDeEssParameters(deEss, processor->apvts);
        bindDriveParameters(drive, processor->apvts);
        bindModParameters(mod, processor->apvts);
        bindSpaceParameters(space, processor->apvts);
    }

    // Writes straight to the stored value, past the range and steps that setting the parameter
    // through a host would apply, which is how values such as 7 for a three-way choice get in.
    void setRaw(const char* id, float value) const { processor->apvts.getRawParameterValue(id)->store(value); }

    // Declared first and so destroyed last, as the references below are bound to its parameters.
    Processor processor;
    GateParamRefs gate;
    TuneParamRefs tune;
    CompParamRefs comp;
    DeEssParamRefs deEss;
    DriveParamRefs drive;
    ModParamRefs mod;
    SpaceParamRefs space;
};

struct Case {
    const char* id;
    float raw;
    std::function<double(const Readers&)> read;
    // Compared exactly. A float widens to double without loss, so the expected value has to come
    // from the same float arithmetic as the reading.
    double expected;
};

void expectReadings(std::initializer_list<Case> cases) {
    for (const auto& [id, raw, read, expected] : cases) {
        // A new processor for each case, so all other parameters are at their defaults and no raw
        // value is left from the case before.
        const Readers readers;
        readers.setRaw(id, raw);
        EXPECT_EQ(read(readers), expected) << id << " at " << raw;
    }
}

double modType(const Readers& r) { return static_cast<int>(readModSettings(r.mod).type); }
double notches(const Readers& r) { return readModSettings(r.mod).notches; }
double reverbMode(const Readers& r) { return static_cast<int>(readSpaceSettings(r.space).reverbMode); }
double delayDivision(const Readers& r) { return readSpaceSettings(r.space).division; }
double pumpRate(const Readers& r) { return readSidechainPumpSettings(r.gate).rate; }
double pumpShape(const Readers& r) { return readSidechainPumpSettings(r.gate).shape; }
double pumpTrigger(const Readers& r) { return readSidechainPumpSettings(r.gate).trigger; }
double modern(const Readers& r) { return readCompSettings(r.comp).modern; }

TEST(Readers, RoundChoicesAwayFromZeroAndKeepThemInTheirLists) {
    // Rounding comes before the limit: 1.5 gives 2, while 7 is held to 2, the last type. Notches
    // are counted from one, so index 2 means 3, 9 is held to index 5 and gives 6, and -3 is held
    // to 0 and gives 1.
    expectReadings({
        {"mod_type", 1.5f, modType, 2},
        {"mod_type", 0.49f, modType, 0},
        {"mod_type", -1.0f, modType, 0},
        {"mod_type", 7.0f, modType, 2},
        {"sc_trigger", 9.0f, pumpTrigger, 2},
        {"deess_mode", 2.5f, [](const Readers& r) { return readDeEssSettings(r.deEss).mode; }, 2},
        {"tune_scale", 20.0f, [](const Readers& r) { return readTuneSettings(r.tune).scale; }, 13},
        {"mod_notches", 2.0f, notches, 3},
        {"mod_notches", 9.0f, notches, 6},
        {"mod_notches", -3.0f, notches, 1},
    });
}

TEST(Readers, LeaveSomeIndicesToTheEngines) {
    // These come through rounded but not limited: -2.5 gives -3 and 12.5 gives 13, where rounding
    // to even would give -2 and 12. Two modes are read as yes or no in different ways: 0.5 rounds
    // to 1 and counts as modern, yet leaves the reverb in mode 0.
    expectReadings({
        {"sc_rate", 7.0f, pumpRate, 7},
        {"sc_rate", -2.5f, pumpRate, -3},
        {"sc_shape", 12.5f, pumpShape, 13},
        {"dly_div", 20.0f, delayDivision, 20},
        {"comp_mode", 1.0f, modern, 1},
        {"comp_mode", 0.5f, modern, 1},
        {"comp_mode", 2.0f, modern, 0},
        {"rev_mode", 1.0f, reverbMode, 1},
        {"rev_mode", 0.5f, reverbMode, 0},
        {"tune_midi_oct", 1.0f, [](const Readers& r) { return readTuneSettings(r.tune).midiPlayedOctave; }, 1},
        {"mod_chorus_mode", 0.4f, [](const Readers& r) { return readModSettings(r.mod).ensemble; }, 0},
    });
}

TEST(Readers, TurnPercentsIntoFractionsAndKeepOtherUnits) {
    // Expected values are written as products with 0.01f, since a decimal such as 1.2f could
    // differ from the product in its last bit. Shape, cents and milliseconds pass through
    // unscaled.
    expectReadings({
        {"sc_offset", -50.0f, [](const Readers& r) { return readSidechainPumpSettings(r.gate).offset; },
         -50.0f * 0.01f},
        {"dly_fb", 120.0f, [](const Readers& r) { return readSpaceSettings(r.space).feedback; }, 120.0f * 0.01f},
        {"rev_scatter", 120.0f, [](const Readers& r) { return readSpaceSettings(r.space).scatter; }, 120.0f * 0.01f},
        {"mod_feedback", -90.0f, [](const Readers& r) { return readModSettings(r.mod).feedback; }, -90.0f * 0.01f},
        {"drive_tone", -100.0f, [](const Readers& r) { return readDriveSettings(r.drive).tone; }, -1.0f},
        {"rev_shape", -5.0f, [](const Readers& r) { return readSpaceSettings(r.space).shape; }, -5.0f},
        {"tune_flex", 100.0f, [](const Readers& r) { return readTuneSettings(r.tune).flexCents; }, 100.0f},
        {"dly_time", 4999.9f, [](const Readers& r) { return readSpaceSettings(r.space).timeMs; }, 4999.9f},
    });
}

TEST(Readers, AreOnlyOnAboveHalfway) {
    const auto gateOn = [](const Readers& r) { return readGateSettings(r.gate).on; };
    expectReadings({{"gate_on", 0.5f, gateOn, 0}, {"gate_on", 0.51f, gateOn, 1}});
}

TEST(Readers, TheGateSwitchesThePumpAndKeepsItsOwnVoicing) {
    const Readers readers;
    for (const float on : {1.0f, 0.0f}) {
        readers.setRaw("gate_on", on);
        EXPECT_EQ(readGateSettings(readers.gate).on, on > 0.5f);
        EXPECT_EQ(readSidechainPumpSettings(readers.gate).on, on > 0.5f);
    }

    // The loop has left the gate off, and its threshold must be read all the same. The other eight
    // values are the gate's fixed voicing.
    readers.setRaw("gate_threshold", -12.0f);
    const dsp::GateSettings gate = readGateSettings(readers.gate);
    EXPECT_EQ(gate.thresholdDb, -12.0f);
    const std::array fixed{gate.rangeDb,      gate.attackMs,      gate.holdMs,        gate.releaseMs,
                           gate.hysteresisDb, gate.sidechainHpHz, gate.sidechainLpHz, gate.lookaheadMs};
    EXPECT_EQ(fixed, (std::array{30.0f, 1.0f, 30.0f, 100.0f, 3.0f, 80.0f, 11000.0f, 2.0f}));
}

} // namespace
} // namespace tarnovela::test
