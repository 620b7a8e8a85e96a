// Photographs every tab, sub-view and overlay of the real editor while a voice plays. See scripts/screenshots.
#include "page/PlayingEditor.h"
#include "support/Browser.h"
#include "support/MessageLoop.h"

#include <iostream>

namespace tarnovela::test {
namespace {

using namespace std::chrono_literals;

/// Long enough for the longest history to fill.
constexpr auto historyTime = 10s;
constexpr auto settlingTime = 1700ms;

// Works through the editor in one fixed sequence, and each step starts from the state that the
// last one left, so moving a step changes later pictures.
class Photographer {
public:
    explicit Photographer(const juce::File& into) : folder{into} { folder.createDirectory(); }

    // The modules are switched on and the voice runs for historyTime before the first display is
    // photographed.
    void shootEverything() {
        editor.finishesLoading();
        shootLoadingScreen();
        processor.set(everythingOn + Settings{{"dly_on", 1}, {"gate_threshold", -40}, {"limiter_input", 9}});
        runMessagesFor(historyTime);
        shootHome();
        shootModules();
        shootOverlays();
    }

private:
    /// The first one is gone before a picture can be taken, so it is shown again with a stage left waiting.
    void shootLoadingScreen() {
        evaluate(editor.browser(), "TarnovelaPoly.loading = new LoadingScreen();"
                                   "['props', 'sync'].forEach(stage => TarnovelaPoly.loading.reach(stage))");
        runMessagesFor(settlingTime);
        // Uses capture directly, because shoot would first wait for the voice to show on the
        // displays.
        capture("loading");
        evaluate(editor.browser(), "TarnovelaPoly.loading.skip()");
    }

    // The dose goes back to 50 and the power to 1 after their pictures, so that the modules are
    // not photographed critical or bypassed.
    void shootHome() {
        shoot("home");
        editor.click(".key .note");
        shoot("home-key");
        editor.click(".key .note");
        processor.set({{"g_dose", 100}});
        shoot("home-critical");
        processor.set({{"g_dose", 50}, {"g_power", 0}});
        shoot("home-bypass");
        processor.set({{"g_power", 1}});
    }

    void shootModules() {
        shootModule("GATE", {"SIDECHAIN"});
        shootModule("TUNE", {"PIANO", "Major"});
        shootModule("FORMANT");
        shootModule("EQ");
        shootModule("COMP", {"CLASSIC"});
        shootModule("DE-ESS", {"BELL", "ADVANCED"});
        shootModule("DRIVE", {"ACTIVE"});
        shootModule("DOUBLE");
        shootModule("MOD", {"FLANGER", "PHASER", "CHARACTER"});
        shootModule("DELAY", {"B&F", "TAPE"});
        shootModule("REVERB", {"CHARACTER"});
        shootModule("LIMIT");
    }

    /// The tab as it opens, and again after each of the buttons.
    void shootModule(const juce::String& module, const juce::StringArray& buttons = {}) {
        editor.openTab(module);
        shoot(module);
        // Nothing is switched back between buttons, so a picture also shows what the earlier ones
        // did. TUNE gives 08-tune.png, 09-tune-piano.png and 10-tune-major.png.
        for (const juce::String& words : buttons) {
            editor.click("main button", words);
            shoot(module + "-" + words);
        }
    }

    // The save, naming, save clicks come twice: once before the delete picture and again before
    // the replace picture. Neither round can be dropped without changing what the next click
    // meets.
    void shootOverlays() {
        editor.click(".current");
        shoot("presets");
        editor.click(".save");
        editor.click(".naming");
        editor.click(".save");
        editor.click(".delete");
        shoot("presets-delete");
        editor.click(".save");
        editor.click(".naming");
        editor.click(".save");
        shoot("presets-replace");
        editor.click(".scrim");
        editor.click("[title=Settings]");
        shoot("settings");
        for (const juce::String size : {"90", "125"}) {
            editor.click(".settings button", size);
            shoot("size-" + size);
        }
    }

    // In the condition && binds tighter than ||, so a bypassed page is ready at once. Otherwise
    // the input must peak above -20 dB and, if DRIVE is on, its wave must hold a sample beyond 0.1
    // either way.
    void shoot(const juce::String& name) {
        runMessagesFor(settlingTime);
        // A pause between two words would leave the displays empty, and the start of one the oscilloscope.
        editor.reaches("document.querySelector('.bypassed') || formantFeed.track.latest.input.peakDb > -20 && "
                       "(!document.querySelector('[data-tab=DRIVE] .led[aria-pressed=true]') || "
                       "driveFeed.track.inputWave.some(x => Math.abs(x) > 0.1))");
        capture(name);
    }

    void capture(const juce::String& name) {
        // Two digits keep the files in the order of shooting when sorted by name.
        const juce::String number = juce::String{++count}.paddedLeft('0', 2);
        const juce::String path = folder.getChildFile(number + "-" + name.toLowerCase() + ".png").getFullPathName();
        juce::ChildProcess camera;
        // The picture is cut from the top left of the whole screen, so the editor has to lie there
        // uncovered. The arguments go as a list, so a name such as delay-b&f needs no quoting.
        camera.start(
            juce::StringArray{"import", "-silent", "-window", "root", "-crop", "1000x650+0+0", "+repage", path});
        // Messages keep running while the camera works, so the editor is not frozen meanwhile.
        runMessagesUntil([&] { return !camera.isRunning(); });
        // Success is judged by the file alone, which also covers a camera program that could not
        // be started.
        if (!juce::File{path}.existsAsFile()) throw std::runtime_error{"cannot write " + path.toStdString()};
        std::cout << path << '\n';
    }

    juce::File folder;
    int count = 0;
    // Must stand before the editor, which holds a reference to it and has to be destroyed first.
    Processor processor;
    PlayingEditor editor{processor};
};

} // namespace
} // namespace tarnovela::test

int main(int argc, char** argv) {
    return tarnovela::test::runWithWebViews(argc, argv, [&] {
        // A click that finds nothing and a picture that cannot be written both throw; here they
        // become a message and exit code 1.
        try {
            if (argc != 2) throw std::runtime_error{"usage: scripts/screenshots [FOLDER]"};
            // A relative folder is resolved against the current directory, and an absolute one is
            // taken as it is.
            const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
            tarnovela::test::Photographer{folder}.shootEverything();
            return 0;
        } catch (const std::exception& error) {
            std::cerr << error.what() << '\n';
            return 1;
        }
    });
}
