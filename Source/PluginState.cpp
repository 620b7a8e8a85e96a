#include "Parsing/GuardedParsing.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

const juce::Identifier TarnovelaAudioProcessor::stateTypeKey{"TARNOVELA"};

namespace {

const juce::Identifier versionKey{"version"};
const juce::Identifier uiSyncedKey{"uiSynced"};
const juce::Identifier uiBlobKey{"uiBlob"};
const juce::Identifier doseVersionKey{"doseV"};
const juce::Identifier parameterType{"PARAM"};
const juce::Identifier idKey{"id"};
const juce::Identifier valueKey{"value"};

constexpr int formatVersion = 1;
constexpr int doseVersion = 2;

/// Reads what `copyXmlToBinary` writes. The framework's own reader would hand the text to its parser unguarded.
std::unique_ptr<juce::XmlElement> readStateBlock(const void* data, int sizeInBytes) {
    constexpr juce::uint32 magicNumber = 0x21324356;
    constexpr int lengthOffset = 4;
    constexpr int headerSize = 8;
    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt(data) != magicNumber)
        return nullptr;

    const auto* bytes = static_cast<const char*>(data);
    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + lengthOffset));
    if (length <= 0) return nullptr;
    return tarnovela::parseGuardedXml(
        {bytes + headerSize, static_cast<std::size_t>(std::min(length, sizeInBytes - headerSize))});
}

bool hasParameter(const juce::ValueTree& tree, const char* id) {
    return tree.getChildWithProperty(idKey, id).isValid();
}

void setParameter(juce::ValueTree& tree, const char* id, double value) {
    if (!hasParameter(tree, id)) tree.appendChild({parameterType, {{idKey, id}}}, nullptr);
    tree.getChildWithProperty(idKey, id).setProperty(valueKey, value, nullptr);
}

/// Before the de-esser had modes it was a bell, which is not today's default.
void migrateDeEssMode(juce::ValueTree& tree) {
    constexpr double bellMode = 0.0;
    if (hasParameter(tree, "deess_on") && !hasParameter(tree, "deess_mode")) setParameter(tree, "deess_mode", bellMode);
}

void markDoseVersion(juce::ValueTree& tree) { tree.setProperty(doseVersionKey, doseVersion, nullptr); }

/// The first dose was baked into the other parameters, so such a project sounds as it did at the neutral setting.
void migrateDose(juce::ValueTree& tree) {
    constexpr double neutralDosePercent = 50.0;
    if (static_cast<int>(tree.getProperty(doseVersionKey, 0)) >= doseVersion) return;
    setParameter(tree, "g_dose", neutralDosePercent);
    markDoseVersion(tree);
}

/// The text "nan" would pass the framework's range check and poison the audio.
void replaceNonFiniteValues(juce::ValueTree& tree, const tarnovela::ParameterState& state) {
    for (juce::ValueTree child : tree) {
        const auto* parameter = state.getParameter(child[idKey].toString());
        if (parameter != nullptr && !std::isfinite(static_cast<double>(child[valueKey])))
            child.setProperty(valueKey, parameter->convertFrom0to1(parameter->getDefaultValue()), nullptr);
    }
}

/// An element that names an attribute twice is not XML, yet the framework keeps both: a parameter would take one value
/// and the next save write the other.
bool namesAnAttributeTwice(const juce::ValueTree& tree) {
    std::unordered_set<const char*> names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (!names.insert(tree.getPropertyName(i).getCharPointer()).second) return true;
    return std::any_of(tree.begin(), tree.end(), namesAnAttributeTwice);
}

/// A value tree has no place for text between elements, and the framework would make a nameless child of it.
void dropTextElements(juce::XmlElement& element) {
    element.deleteAllTextElements();
    for (juce::XmlElement* child : element.getChildIterator()) dropTextElements(*child);
}

/// A parameter that a loaded state lacked takes its default, but the framework leaves its entry without a value until
/// it next moves; saved like that, it would load at whatever default a later version has.
void writeMissingValues(juce::ValueTree& tree, const tarnovela::ParameterState& state) {
    for (juce::ValueTree child : tree) {
        const auto* parameter = state.getParameter(child[idKey].toString());
        if (parameter != nullptr && !child.hasProperty(valueKey))
            child.setProperty(valueKey, parameter->convertFrom0to1(parameter->getValue()), nullptr);
    }
}

} // namespace

void TarnovelaAudioProcessor::getStateInformation(juce::MemoryBlock& destData) {
    const juce::ScopedLock lock{stateLock};
    juce::ValueTree tree = apvts.copyState();
    writeMissingValues(tree, apvts);
    tree.setProperty(versionKey, formatVersion, nullptr);
    tree.setProperty(uiSyncedKey, uiSynced.load(), nullptr);
    tree.setProperty(uiBlobKey, getUiBlob(), nullptr);
    markDoseVersion(tree);
    if (const auto xml = tree.createXml()) copyXmlToBinary(*xml, destData);
}

void TarnovelaAudioProcessor::setStateInformation(const void* data, int sizeInBytes) {
    const auto xml = readStateBlock(data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName(stateTypeKey)) return;

    dropTextElements(*xml);
    juce::ValueTree tree = juce::ValueTree::fromXml(*xml);
    if (namesAnAttributeTwice(tree)) return;
    migrateDeEssMode(tree);
    migrateDose(tree);
    replaceNonFiniteValues(tree, apvts);

    const juce::ScopedLock lock{stateLock};
    uiSynced = static_cast<bool>(tree[uiSyncedKey]);
    setUiBlob(tree[uiBlobKey].toString());
    apvts.replaceState(tree);
}

juce::String TarnovelaAudioProcessor::getUiBlob() const {
    const juce::ScopedLock lock{uiBlobLock};
    return uiBlob;
}

void TarnovelaAudioProcessor::setUiBlob(const juce::String& text) {
    const juce::ScopedLock lock{uiBlobLock};
    uiBlob = text;
}
