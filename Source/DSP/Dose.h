#pragma once

#include "DSP/Comp/CompSettings.h"
#include "DSP/DeEss/DeEssSettings.h"
#include "DSP/Double/DoubleSettings.h"
#include "DSP/Drive/DriveSettings.h"
#include "DSP/EqSettings.h"
#include "DSP/Formant/FormantSettings.h"
#include "DSP/Gate/GateSettings.h"
#include "DSP/Gate/SidechainPumpSettings.h"
#include "DSP/Limiter/LimiterSettings.h"
#include "DSP/Mod/ModSettings.h"
#include "DSP/Space/SpaceSettings.h"
#include "DSP/Tune/TuneSettings.h"

/// The dose scales how much every stage does, on the way from the parameters to the engines. No knob moves.
namespace tarnovela::dsp {

/// From 0 at 0 % to 2 at 100 %. At 50 % it is exactly 1.
float doseFactor(float dosePercent) noexcept;

/// Where a gliding factor stands after one more block. It lands on its target exactly.
float glideDose(float factor, float target, int blockSamples, double sampleRate) noexcept;

void scaleByDose(GateSettings& settings, float factor) noexcept;
void scaleByDose(SidechainPumpSettings& settings, float factor) noexcept;
void scaleByDose(TuneSettings& settings, float factor) noexcept;
void scaleByDose(FormantSettings& settings, float factor) noexcept;
void scaleByDose(EqSettings& settings, float factor) noexcept;
void scaleByDose(CompSettings& settings, float factor) noexcept;
void scaleByDose(DeEssSettings& settings, float factor) noexcept;
void scaleByDose(DriveSettings& settings, float factor) noexcept;
void scaleByDose(DoubleSettings& settings, float factor) noexcept;
void scaleByDose(ModSettings& settings, float factor) noexcept;
void scaleByDose(SpaceSettings& settings, float factor) noexcept;
void scaleByDose(LimiterSettings& settings, float factor) noexcept;

/// A factor of 1 leaves the settings untouched, even by the dose's own limits.
template <typename Settings> Settings dosed(Settings settings, float factor) noexcept {
    if (factor != 1.0f) scaleByDose(settings, factor);
    return settings;
}

} // namespace tarnovela::dsp
