/*
 * Puts a processor's editor on the desktop and lets a test run scripts in its browser.
 * `ScriptedEditor` first loads a style sheet from the plug-in's own resources, so that the page
 * library can be imported from the same origin. `call` and `describeRelays` both go through `run`,
 * which starts an expression, waits for its outcome and returns the value or throws.
 */
#include "editor/EditorWindow.h"

#include "support/Browser.h"

#include <stdexcept>

namespace tarnovela::test {

EditorWindow::EditorWindow(juce::AudioProcessor& processor, juce::Point<int> position)
    : content{processor.createEditorIfNeeded()} {
    content->setTopLeftPosition(position);
    content->addToDesktop(0);
    content->setVisible(true);
}

juce::WebBrowserComponent& EditorWindow::browser() const {
    // Relies on the browser being the editor's first child. If that is another kind of component,
    // the cast throws.
    return dynamic_cast<juce::WebBrowserComponent&>(*content->getChildComponent(0));
}

ScriptedEditor::ScriptedEditor(juce::AudioProcessor& processor) : EditorWindow{processor} {
    browser().goToURL(juce::WebBrowserComponent::getResourceProviderRoot() + "fonts.css");
    if (!pageReaches(browser(), "location.pathname === '/fonts.css' && document.readyState === 'complete'"))
        throw std::runtime_error{"the browser did not load its document"};
    run("void (window.Juce = await import('/juce/index.js'))");
}

juce::var ScriptedEditor::run(const juce::String& expression) const {
    // Clearing `outcome` first keeps an earlier answer from being taken for this one. The value is
    // wrapped in an object, so that even `false` or `undefined` ends the wait.
    evaluate(browser(), "window.outcome = null; void (async () => (" + expression +
                            "))().then(value => outcome = {value}, error => outcome = {error: String(error)})");
    if (!pageReaches(browser(), "window.outcome")) throw std::runtime_error{"no outcome: " + expression.toStdString()};

    // As text, because the framework shuffles the members of an object that it hands over.
    const juce::var outcome = juce::JSON::parse(evaluate(browser(), "JSON.stringify(outcome)").toString());
    if (outcome.hasProperty("error")) throw std::runtime_error{outcome["error"].toString().toStdString()};
    return outcome["value"];
}

juce::var ScriptedEditor::call(const juce::String& function, const juce::String& arguments) const {
    return run("Juce.getNativeFunction('" + function + "')(" + arguments + ")");
}

juce::var ScriptedEditor::describeRelays() const {
    // The listener is added before the update is requested. A relay resolves at the first other
    // event after its properties, so both parts are there.
    return run(R"(Promise.all(
        Object.entries({slider: 'sliders', toggle: 'toggles', comboBox: 'comboBoxes'}).flatMap(([kind, list]) =>
            __JUCE__.initialisationData['__juce__' + list].map(id => new Promise(resolve => {
                let properties;
                __JUCE__.backend.addEventListener('__juce__' + kind + id, ({eventType, ...content}) => {
                    if (eventType === 'propertiesChanged') properties = content;
                    else if (properties) resolve({id, kind, properties, value: content.value});
                });
                __JUCE__.backend.emitEvent('__juce__' + kind + id, {eventType: 'requestInitialUpdate'});
            })))))");
}

} // namespace tarnovela::test
