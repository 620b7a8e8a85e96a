#pragma once

#include "DSP/Comp/CompEngine.h"
#include "DSP/DeEss/DeEssDsp.h"
#include "DSP/Dose.h"
#include "DSP/Double/DoubleDsp.h"
#include "DSP/Drive/DriveEngine.h"
#include "DSP/DryMix.h"
#include "DSP/Formant/FormantDsp.h"
#include "DSP/Gate/GateEngine.h"
#include "DSP/Gate/SidechainPump.h"
#include "DSP/LatencyRing.h"
#include "DSP/LevelMeter.h"
#include "DSP/Limiter/LimiterEngine.h"
#include "DSP/Mod/ModEngine.h"
#include "DSP/ModuleSwitch.h"
#include "DSP/OutputScope.h"
#include "DSP/Space/SpaceEngine.h"
#include "DSP/Tune/TuneEngine.h"
#include "DSP/VocalEq.h"
#include "Parameters.h"

/// One instance of the plug-in: its parameters, its saved state and the chain of stages.
class TarnovelaAudioProcessor final : public juce::AudioProcessor, private juce::AsyncUpdater {
public:
    TarnovelaAudioProcessor();

    const juce::String getName() const override { return "Tarnovela Plugin"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /// The input, as late as the chain would have made it, so that the host's delay compensation stays right.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    juce::VST3ClientExtensions* getVST3ClientExtensions() override { return &setupListener; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    /// The page's own interface state. It is saved with the project and never looked into.
    juce::String getUiBlob() const;
    void setUiBlob(const juce::String& text);

    /// False until a page has pushed its sound into the parameters. Saved, so that a restored project keeps its own.
    std::atomic<bool> uiSynced{false};
    /// The start-up screen plays only for the first editor of an instance.
    std::atomic<bool> introShown{false};

    tarnovela::dsp::LevelMeter inputMeter;
    tarnovela::dsp::LevelMeter outputMeter;
    tarnovela::dsp::OutputScope outputScope;

    tarnovela::ParameterState apvts;
    /// Hold this to touch `apvts.state` itself: the host saves and loads on any thread, and the lock that the framework
    /// takes for that is private.
    juce::CriticalSection stateLock;

    // The stages, in the order in which the voice meets them. The editor reads what they publish.
    tarnovela::dsp::GateEngine gateEngine;
    const std::unique_ptr<tarnovela::dsp::TuneEngine> tuneEngine = std::make_unique<tarnovela::dsp::TuneEngine>();
    tarnovela::dsp::FormantDsp formantDsp;
    tarnovela::dsp::VocalEq vocalEq;
    tarnovela::dsp::CompEngine compEngine;
    tarnovela::dsp::DeEssDsp deEssDsp;
    tarnovela::dsp::DriveEngine driveEngine;
    tarnovela::dsp::DoubleDsp doubleDsp;
    tarnovela::dsp::ModEngine modEngine;
    tarnovela::dsp::SpaceEngine spaceEngine;
    tarnovela::dsp::SidechainPump sidechainPump;
    tarnovela::dsp::LimiterEngine limiterEngine;

private:
    /// One for each stage that delays the signal.
    struct ModuleSwitches {
        tarnovela::dsp::ModuleSwitch gate, tune, formant, deEss, drive, limiter;
    };

    void bindParameters();
    void prepareStages(int maxBlockSize);
    bool isPrepared() const noexcept { return bypassDelay.capacity() > 0; }

    void clearUnfedOutputs(juce::AudioBuffer<float>& buffer) const noexcept;
    void processPoweredOff(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    /// Each returns the level of the block as its last meter read it, if the block still holds those samples.
    tarnovela::dsp::LevelMeter::Reading processPoweredOn(juce::AudioBuffer<float>& buffer,
                                                         const juce::MidiBuffer& midi);
    tarnovela::dsp::LevelMeter::Reading runStages(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                                  tarnovela::dsp::LevelMeter::Reading level) noexcept;

    /// Hands every engine its settings, as the parameters and the dose have them now.
    void configureStages() noexcept;
    tarnovela::dsp::EqSettings readEqSettings() const noexcept;
    auto applyDoseToEq(const tarnovela::dsp::EqSettings& eq) const noexcept { return dosed(eq, blockDose); }
    auto applyDoseToComp(const tarnovela::dsp::CompSettings& comp) const noexcept { return dosed(comp, blockDose); }
    auto applyDoseToSpace(const tarnovela::dsp::SpaceSettings& space) const noexcept { return dosed(space, blockDose); }

    int latencyBeforePump() const noexcept;
    int computeTotalLatency() const noexcept;
    /// What a prepare at `sampleRate` would report, worked out without preparing.
    int latencyOnPreparing(double sampleRate) const noexcept;
    /// Hosts set processing up for a new rate, ask for the latency and only then activate, which is when the stages
    /// are prepared; many of them never hear a later report.
    void reportLatencyForSetup();
    int longestLatency() const noexcept;
    /// Hosts want to hear of a new latency on the message thread, so the audio thread only posts it.
    void publishLatency() noexcept;
    void handleAsyncUpdate() override;

    static const juce::Identifier stateTypeKey;

    tarnovela::GlobalParamRefs globalParams;
    tarnovela::GateParamRefs gateParams;
    tarnovela::TuneParamRefs tuneParams;
    tarnovela::FormantParamRefs formantParams;
    tarnovela::EqParamRefs eqParams;
    tarnovela::CompParamRefs compParams;
    tarnovela::DeEssParamRefs deEssParams;
    tarnovela::DriveParamRefs driveParams;
    tarnovela::DoubleParamRefs doubleParams;
    tarnovela::ModParamRefs modParams;
    tarnovela::SpaceParamRefs spaceParams;
    tarnovela::LimiterParamRefs limiterParams;

    double preparedSampleRate = tarnovela::dsp::defaultSampleRate;
    float blockDose = 1.0f;
    float lastInputGain = 1.0f;
    float lastOutputGain = 1.0f;
    ModuleSwitches moduleSwitches;
    std::atomic<int> totalLatency{0};
    tarnovela::dsp::DryMix dryMix;
    tarnovela::dsp::LatencyRing bypassDelay;

    juce::CriticalSection uiBlobLock;
    juce::String uiBlob;

    struct SetupListener final : juce::VST3ClientExtensions {
        explicit SetupListener(TarnovelaAudioProcessor& owner) : processor{owner} {}
        void processingWasSetUp() override { processor.reportLatencyForSetup(); }

        TarnovelaAudioProcessor& processor;
    } setupListener{*this};
};
