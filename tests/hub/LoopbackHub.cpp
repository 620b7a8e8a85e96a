// The real hub with a test's addresses. Usage: tarnovela_loopback_hub SITE_URL DOWNLOAD_HOST_URL
// Each line on its standard input is a script for the page, and is answered with a line of JSON.
#include "Hub/HubApplication.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <iostream>

namespace tarnovela::test {
namespace {

constexpr int standardInput = 0;

juce::WebBrowserComponent& findBrowser() {
    auto& window = dynamic_cast<juce::DocumentWindow&>(*juce::TopLevelWindow::getTopLevelWindow(0));
    return dynamic_cast<juce::WebBrowserComponent&>(*window.getContentComponent()->getChildComponent(0));
}

void printResult(juce::WebBrowserComponent::EvaluationResult result) {
    const auto* value = result.getResult();
    std::cout << (value != nullptr && value->isString() ? value->toString() : "null") << std::endl;
}

void runNextScript(int) {
    std::string script;
    if (!std::getline(std::cin, script)) return juce::JUCEApplicationBase::quit();
    findBrowser().evaluateJavascript("JSON.stringify(" + juce::String{script} + ")", printResult);
}

struct LoopbackHub final : hub::HubApplication {
    LoopbackHub()
        : HubApplication({getCommandLineParameterArray()[0], getCommandLineParameterArray()[1], "help@hub.example"}) {}

    void initialise(const juce::String& commandLine) override {
        HubApplication::initialise(commandLine);
        juce::LinuxEventLoop::registerFdCallback(standardInput, runNextScript);
    }
};

} // namespace
} // namespace tarnovela::test

START_JUCE_APPLICATION(tarnovela::test::LoopbackHub)
