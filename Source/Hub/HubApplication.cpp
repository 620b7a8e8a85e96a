/*
 * Runs the hub as a program with one instance and one window. Starting up sets the listener for
 * second starts and then opens the window; shutting down releases them in the same order. A second
 * process announces itself on its way out, and the running one answers by bringing its window
 * forward.
 */
#include "Hub/HubApplication.h"

#include "Hub/HubComponent.h"

namespace tarnovela::hub {
namespace {

constexpr int minWidth = 900, minHeight = 600;
constexpr int maxWidth = 1800, maxHeight = 1200;

} // namespace

class HubApplication::MainWindow final : public juce::DocumentWindow {
public:
    MainWindow(const juce::String& title, const HubAddresses& makersAddresses)
        : DocumentWindow(title, windowColour, allButtons) {
        // The page draws the title bar and its buttons.
        setUsingNativeTitleBar(false);
        setTitleBarHeight(0);
        setResizable(true, false);
        // The window owns this component and takes its size from it, so this has to come before
        // the centring, which reads the window's width and height.
        setContentOwned(new HubComponent{makersAddresses}, true);
        setResizeLimits(minWidth, minHeight, maxWidth, maxHeight);
        centreWithSize(getWidth(), getHeight());
        setVisible(true);
    }

    // Closing the window ends the program, by the same request that the page's own close button
    // makes.
    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

HubApplication::HubApplication(HubAddresses makersAddresses) : addresses(std::move(makersAddresses)) {}

HubApplication::~HubApplication() = default;

const juce::String HubApplication::getApplicationName() { return "TARNOVELA Hub"; }

const juce::String HubApplication::getApplicationVersion() { return TARNOVELA_VERSION; }

void HubApplication::initialise(const juce::String&) {
    secondStartListener = platform::listenForSecondStarts(*this);
    mainWindow = std::make_unique<MainWindow>(getApplicationName(), addresses);
}

void HubApplication::shutdown() {
    // The framework goes straight here, without `initialise`, when another instance holds the lock.
    if (mainWindow == nullptr) platform::announceSecondStart(*this);

    secondStartListener.reset();
    mainWindow.reset();
}

// Has nothing to raise before `initialise` has made the window or after `shutdown` has released
// it. Restoring comes before raising, so that a minimised window returns too.
void HubApplication::anotherInstanceStarted(const juce::String&) {
    if (mainWindow == nullptr) return;
    mainWindow->setMinimised(false);
    mainWindow->toFront(true);
}

} // namespace tarnovela::hub
