/*
 * Builds a web relay for each float, bool and choice parameter of a processor, hands the relays to
 * the browser's options and later ties them to the parameters. The order is fixed: the relays
 * exist first, the browser is made from options that include them, and the attachments follow. Id
 * lists and relay lists run in parallel, so an index means the same parameter in both.
 */
#include "Editor/ParameterRelays.h"

namespace tarnovela {
namespace {

// Picks parameters by their concrete class and keeps the processor's order. A parameter of another
// class is skipped, and so gets no relay.
template <typename Kind> juce::StringArray idsOf(const juce::AudioProcessor& processor) {
    juce::StringArray ids;
    for (const auto* parameter : processor.getParameters())
        if (const auto* ofKind = dynamic_cast<const Kind*>(parameter)) ids.add(ofKind->getParameterID());
    return ids;
}

template <typename Relay> Owned<Relay> makeRelays(const juce::StringArray& ids) {
    Owned<Relay> relays;
    for (const juce::String& id : ids) relays.push_back(std::make_unique<Relay>(id));
    return relays;
}

template <typename Relay, typename Attachment>
void attachRelays(const juce::AudioProcessorValueTreeState& state, const juce::StringArray& ids,
                  const Owned<Relay>& relays, Owned<Attachment>& attachments) {
    // Pairs id and relay by index. The pointer from `getParameter` is dereferenced unchecked, so
    // `state` has to belong to the processor from which the ids were collected. The null is the
    // undo manager: changes made through these attachments are not recorded for undo.
    for (int i = 0; i < ids.size(); ++i)
        attachments.push_back(std::make_unique<Attachment>(*state.getParameter(ids[i]), *relays[i], nullptr));
}

constexpr auto makeSliderRelays = makeRelays<juce::WebSliderRelay>;
constexpr auto makeToggleRelays = makeRelays<juce::WebToggleButtonRelay>;
constexpr auto makeComboRelays = makeRelays<juce::WebComboBoxRelay>;

constexpr auto attachSliderRelays = attachRelays<juce::WebSliderRelay, juce::WebSliderParameterAttachment>;
constexpr auto attachToggleRelays = attachRelays<juce::WebToggleButtonRelay, juce::WebToggleButtonParameterAttachment>;
constexpr auto attachComboRelays = attachRelays<juce::WebComboBoxRelay, juce::WebComboBoxParameterAttachment>;

} // namespace

// Members are initialised in the order of their declaration, so the id lists must stay declared
// ahead of the relays that are made from them.
ParameterRelays::ParameterRelays(const juce::AudioProcessor& processor)
    : sliderIds{idsOf<juce::AudioParameterFloat>(processor)}, toggleIds{idsOf<juce::AudioParameterBool>(processor)},
      comboIds{idsOf<juce::AudioParameterChoice>(processor)}, sliderRelays{makeSliderRelays(sliderIds)},
      toggleRelays{makeToggleRelays(toggleIds)}, comboRelays{makeComboRelays(comboIds)} {}

// Each `withOptionsFrom` returns a new set of options, so the result has to be carried into the
// next call or the earlier relays would be lost.
juce::WebBrowserComponent::Options ParameterRelays::addTo(juce::WebBrowserComponent::Options options) const {
    for (const auto& relay : sliderRelays) options = options.withOptionsFrom(*relay);
    for (const auto& relay : toggleRelays) options = options.withOptionsFrom(*relay);
    for (const auto& relay : comboRelays) options = options.withOptionsFrom(*relay);
    return options;
}

RelayAttachments::RelayAttachments(const juce::AudioProcessorValueTreeState& state, const ParameterRelays& relays) {
    attachSliderRelays(state, relays.sliderIds, relays.sliderRelays, sliderAttachments);
    attachToggleRelays(state, relays.toggleIds, relays.toggleRelays, toggleAttachments);
    attachComboRelays(state, relays.comboIds, relays.comboRelays, comboAttachments);
}

} // namespace tarnovela
