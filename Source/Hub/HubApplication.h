/*
 * Declares the application object, which owns the hub's window and its listener for second starts
 * and keeps the addresses that the window is built from.
 */
#pragma once

#include "Hub/HubAddresses.h"
#include "Platform/MainWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnovela::hub {

class HubApplication : public juce::JUCEApplication {
public:
    explicit HubApplication(HubAddresses makersAddresses);
    ~HubApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override { quit(); }

private:
    // Incomplete here, and `unique_ptr` needs the full type to delete it, so the destructor has to
    // be defined in the source file, after the class.
    class MainWindow;

    const HubAddresses addresses;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<platform::SecondStartListener> secondStartListener;
};

} // namespace tarnovela::hub
