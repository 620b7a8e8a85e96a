/*
 * Loads the built VST3 bundle and gives access to its parameters by their JUCE ids and in their
 * own units. Two helpers convert between those units and VST3's positions, and setting, reading
 * and listing choices all rest on them. To play, call `prepare` once and then `process` for each
 * block; both keep the transport in step with the audio, and callers may fill the MIDI buffer
 * between blocks.
 */
#include "host/HostedPlugin.h"

#include "host/Checks.h"

namespace tarnovela::host {
namespace {

constexpr int longestText = 128;

/// What the plug-in is made with; every use prepares it anew.
constexpr double loadingSampleRate = 48000.0;
constexpr int loadingBlockSize = 512;

// Takes the first plug-in that the bundle lists and never returns null: both ways to fail throw.
std::unique_ptr<juce::AudioPluginInstance> load(const juce::File& bundle) {
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundle.getFullPathName());
    if (types.isEmpty()) fail("no plug-in in " + bundle.getFullPathName());

    juce::String error;
    auto instance = format.createInstanceFromDescription(*types.getFirst(), loadingSampleRate, loadingBlockSize, error);
    if (instance == nullptr) fail("cannot load " + bundle.getFullPathName() + ": " + error);
    return instance;
}

/// VST3 knows only positions from 0 to 1; the values behind them are had from the plug-in as text.
double valueAt(const juce::AudioProcessorParameter& parameter, float position) {
    // Four steps lie at 0, 1/3, 2/3 and 1, so 0.6667 * 3 = 2.0001 gives index 2. Rounding absorbs
    // the error of a float on either side.
    if (parameter.isDiscrete()) return juce::roundToInt(position * static_cast<float>(parameter.getNumSteps() - 1));
    // Reads the number at the start of the text, so a unit behind it does no harm.
    return parameter.getText(position, longestText).getDoubleValue();
}

// The reverse of `valueAt`: index 2 of four steps lies at 2/3. A continuous value goes through the
// plug-in's own parser, which knows how its range is curved.
float positionOf(const juce::AudioProcessorParameter& parameter, double value) {
    if (parameter.isDiscrete()) return static_cast<float>(value / (parameter.getNumSteps() - 1));
    return parameter.getValueForText(juce::String{value, 9});
}

} // namespace

juce::StringArray choicesOf(const juce::AudioProcessorParameter& parameter) {
    juce::StringArray choices;
    // The test for a discrete parameter is part of the condition, so a continuous one leaves the
    // list empty; the assignment below relies on that for its message.
    for (int index = 0; parameter.isDiscrete() && index < parameter.getNumSteps(); ++index)
        choices.add(parameter.getText(positionOf(parameter, index), longestText));
    return choices;
}

// The plug-in keeps a pointer to `transport`, which is declared before it in the class and
// therefore outlives it.
HostedPlugin::HostedPlugin() : plugin{load(bundle())} { plugin->setPlayHead(&transport); }

HostedPlugin::~HostedPlugin() = default;

juce::File HostedPlugin::bundle() { return juce::String::fromUTF8(TARNOVELA_BUNDLE); }

// VST3 identifies parameters by number, so the JUCE id is converted to that number and compared as
// text. An unknown id throws, so callers need not check the result.
juce::AudioProcessorParameter& HostedPlugin::parameter(const juce::String& id) const {
    const juce::String number{juce::VST3ClientExtensions::convertJuceParameterId(id)};
    for (int index = 0; index < plugin->getParameters().size(); ++index)
        if (auto* candidate = plugin->getHostedParameter(index); candidate->getParameterID() == number)
            return *candidate;
    fail("there is no parameter " + id.quoted());
}

void HostedPlugin::set(const juce::String& id, double value) {
    auto& target = parameter(id);
    const auto lowest = static_cast<float>(valueAt(target, 0.0f));
    const auto highest = static_cast<float>(valueAt(target, 1.0f));
    // Compared as a float because the limits are floats: a lowest value of 0.1f is slightly above
    // the double 0.1, which would otherwise be refused.
    const auto wanted = static_cast<float>(value);
    if (wanted < lowest || wanted > highest || (target.isDiscrete() && value != std::floor(value)))
        fail(id + " takes " + (target.isDiscrete() ? "whole numbers" : "values") + " from " + juce::String{lowest} +
             " to " + juce::String{highest} + ", not " + juce::String{value});
    target.setValueNotifyingHost(positionOf(target, value));
}

double HostedPlugin::get(const juce::String& id) const {
    const auto& source = parameter(id);
    return valueAt(source, source.getValue());
}

// Splits at the first "=", so any further ones belong to the value.
void HostedPlugin::set(const juce::String& assignment) {
    if (!assignment.contains("=")) fail("expected id=value, not " + assignment.quoted());
    const juce::String id = assignment.upToFirstOccurrenceOf("=", false, false);
    const juce::String text = assignment.fromFirstOccurrenceOf("=", false, false);
    // A number wins over a choice's text: "2" means index 2 even if some choice is called "2".
    if (const auto number = parseNumber(text)) return set(id, *number);

    const juce::StringArray choices = choicesOf(parameter(id));
    // Upper and lower case are treated alike.
    const int index = choices.indexOf(text, true);
    if (index < 0)
        fail(id + " takes a number" + (choices.isEmpty() ? "" : " or one of " + choices.joinIntoString(", ")) +
             ", not " + text.quoted());
    set(id, index);
}

void HostedPlugin::prepare(double sampleRate, int blockSize, int numChannels) {
    // The buses may change only while the plug-in is not running, so it is released before the new
    // layout is set.
    plugin->releaseResources();
    const auto channels = juce::AudioChannelSet::canonicalChannelSet(numChannels);
    if (!plugin->setBusesLayout({{channels}, {channels}}))
        fail("the plug-in takes mono or stereo, not " + juce::String{numChannels} + " channels");

    // Asking for the state delivers the values set so far, so that the plug-in starts from them and does not glide
    // there.
    juce::MemoryBlock state;
    plugin->getStateInformation(state);

    // The song starts over at the new rate with each call.
    transport.sampleRate = sampleRate;
    transport.samplePosition = 0;
    plugin->prepareToPlay(sampleRate, blockSize);
}

// The position moves on only after the block, since the plug-in asks for it while processing:
// blocks of 512 start at 0, 512 and 1024. The MIDI buffer is emptied so that no event is sent
// twice.
void HostedPlugin::process(juce::AudioBuffer<float>& block) {
    plugin->processBlock(block, midi);
    midi.clear();
    transport.samplePosition += block.getNumSamples();
}

} // namespace tarnovela::host
