/*
 * Holds the one table behind two groups of settings, the gate's and the sidechain pump's. Both are
 * read through the same references, and `gate_on` switches both.
 */
#pragma once

#include "DSP/Gate/GateSettings.h"
#include "DSP/Gate/SidechainPumpSettings.h"
#include "ParameterTable.h"

namespace tarnovela {

// The pump takes `sc_rate` and `sc_shape` as positions in these lists, so reordering the names or
// inserting one changes what a position selects. Counting from zero, "1/2" is position 2.
inline constexpr std::array gateParameters{
    boolRow("gate_on", "Gate On", false),
    floatRow("gate_threshold", "Gate Threshold", {-60.0f, 0.0f}, -40.0f, "dB"),
    percentRow("sc_depth", "Sidechain Depth", 0.0f),
    choiceRow("sc_rate", "Sidechain Rate", {"1/8", "1/4", "1/2", "1/1"}, 1),
    choiceRow("sc_trigger", "Sidechain Trigger", {"Sync", "MIDI", "Audio"}, 0),
    choiceRow("sc_shape", "Sidechain Curve",
              {"Suave", "Rapido", "Curva S", "Expo", "Lineal", "Tardio", "Corte", "Puerta", "Stutter x4", "Tresillo",
               "Rampa", "Pico"},
              2),
    floatRow("sc_offset", "Sidechain Offset", {-50.0f, 50.0f}, 0.0f, "%"),
};

using GateParamRefs = ParamRefs<gateParameters>;

void addGateParameters(ParameterLayout& layout);
void bindGateParameters(GateParamRefs& refs, const ParameterState& state);
dsp::GateSettings readGateSettings(const GateParamRefs& refs) noexcept;
dsp::SidechainPumpSettings readSidechainPumpSettings(const GateParamRefs& refs) noexcept;

} // namespace tarnovela
