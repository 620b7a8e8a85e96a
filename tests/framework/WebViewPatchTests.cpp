// Each test fails without one of the patches to the framework's Linux web view.
#include "support/Browser.h"
#include "support/MessageLoop.h"

#include <gmock/gmock.h>

#include <csignal>
#include <ctime>
#include <span>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/wait.h>

namespace juce {
bool juce_handleXEmbedEvent(ComponentPeer*, void*);
}

namespace tarnovela::test {
namespace {

using namespace std::chrono_literals;
using Browser = juce::WebBrowserComponent;

const juce::String songTitle = juce::String::fromUTF8("Canción 🎤");

// Answers any path with the same page. The type names no charset, so only the meta tag tells the
// engine how to read the title.
std::optional<Browser::Resource> servePage(const juce::String&) {
    const auto html =
        ("<!doctype html><meta charset=utf-8><title>" + songTitle + "</title><p id=loaded>").toStdString();
    const auto bytes = std::as_bytes(std::span{html});
    return Browser::Resource{{bytes.begin(), bytes.end()}, "text/html"};
}

struct WebViewWindow {
    WebViewWindow() {
        browser.setSize(200, 100);
        browser.addToDesktop(0);
        browser.setVisible(true);
        browser.goToURL(Browser::getResourceProviderRoot());
    }

    bool loads() { return pageReaches(browser, "document.getElementById('loaded')"); }

    // Declared before the browser, whose listener writes to it, so that it outlives the browser.
    juce::var heard;
    Browser browser{Browser::Options{}.withNativeIntegrationEnabled().withResourceProvider(servePage).withEventListener(
        "echo", [this](const juce::var& payload) { heard = payload; })};
};

/// Returns once the process is dead, and leaves collecting it to the web view.
void killBrowserProcess() {
    const auto children = browserProcesses();
    ASSERT_EQ(children.size(), 1u);
    kill(children.front(), SIGKILL);
    siginfo_t info{};
    // WNOWAIT leaves the dead child waitable. Without it this call would collect the process and
    // the web view would find nothing to wait for.
    waitid(P_PID, children.front(), &info, WEXITED | WNOWAIT);
}

TEST(LinuxWebView, CarriesTextOutsideAsciiBothWays) {
    WebViewWindow window;
    ASSERT_TRUE(window.loads());
    evaluate(window.browser, "{ const b = __JUCE__.backend; b.addEventListener('say', t => b.emitEvent('echo', t)); }");

    window.browser.emitEventIfBrowserIsVisible("say", songTitle);

    ASSERT_TRUE(runMessagesUntil([&] { return !window.heard.isVoid(); }));
    EXPECT_EQ(window.heard.toString(), songTitle);
}

TEST(LinuxWebView, KeepsItsEngineLoadedThroughTheFrameworksShutdown) {
    {
        WebViewWindow window;
        ASSERT_TRUE(window.loads());
    }
    // What the framework does last, when a program ends or a plug-in is unloaded.
    juce::DeletedAtShutdown::deleteAll();
    // RTLD_NOLOAD yields a handle only if the library is already in memory, so the check cannot
    // load it itself.
    EXPECT_NE(dlopen("libjavascriptcoregtk-4.1.so", RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the engine's threads would run on in code that is gone";
}

TEST(LinuxWebView, ReadsThePageInTheEncodingItDeclares) {
    WebViewWindow window;
    ASSERT_TRUE(window.loads());
    // The escaped form is plain ASCII, so this tests the page's decoding apart from how text
    // travels back. Read as Latin-1, the ó would come out as %C3%83%C2%B3 instead.
    EXPECT_EQ(evaluate(window.browser, "encodeURI(document.title)").toString(), "Canci%C3%B3n%20%F0%9F%8E%A4");
}

TEST(LinuxWebView, OutlivesItsBrowserProcessWithoutSpinning) {
    {
        WebViewWindow window;
        ASSERT_TRUE(window.loads());
        killBrowserProcess();

        window.browser.emitEventIfBrowserIsVisible("say", "anyone there?");
        // This clock counts processor time, not waiting, so an idle second costs almost nothing,
        // while a loop spinning on the dead connection would use far more than the quarter second
        // allowed.
        const auto before = std::clock();
        runMessagesFor(1s);
        EXPECT_LT(std::clock() - before, CLOCKS_PER_SEC / 4) << "processor time used while idle";
    }
    EXPECT_THAT(browserProcesses(), testing::IsEmpty());
}

TEST(LinuxWebView, RaisesNoXErrorOverAWindowThatHasGone) {
    makeXErrorsFatal();
    // With 0 ms the resize comes before any message has run, so the death is still unnoticed. With
    // 200 ms the web view has had time to react to it.
    for (const auto timeToNotice : {0ms, 200ms}) {
        WebViewWindow window;
        ASSERT_TRUE(window.loads());
        killBrowserProcess();
        runMessagesFor(timeToNotice);
        window.browser.setSize(300, 200);
    }
}

TEST(LinuxWebView, LeavesNoDescriptorOpen) {
    const auto openAndClose = [] { ASSERT_TRUE(WebViewWindow{}.loads()); };
    // The first round opens whatever the libraries keep for the whole process, so that the count
    // starts from a settled state.
    openAndClose();
    const int before = countOpenDescriptors();
    openAndClose();
    EXPECT_EQ(countOpenDescriptors(), before);
}

TEST(LinuxWebView, DropsAResizeThatArrivesAfterClosing) {
    const std::unique_ptr<Display, int (*)(Display*)> display{XOpenDisplay(nullptr), XCloseDisplay};
    XEvent resize{};
    resize.type = ConfigureNotify;
    resize.xany.window = XCreateSimpleWindow(display.get(), DefaultRootWindow(display.get()), 0, 0, 10, 10, 0, 0, 0);
    // Makes the server create the window before the framework, on a connection of its own, refers
    // to it.
    XSync(display.get(), False);
    {
        const juce::XEmbedComponent embedding{resize.xany.window};
        // True means the event was matched to this embedding. The component then dies at the end
        // of the scope, before any message runs, so work queued for it arrives too late.
        ASSERT_TRUE(juce::juce_handleXEmbedEvent(nullptr, &resize));
    }

    // Freed memory keeps its contents, and would hide the fault, until something else takes its place.
    std::vector<std::string> litter;
    // Starts at 16 because shorter strings fit inside the string object and would take no heap
    // memory.
    for (std::size_t size = 16; size < 512; ++size) litter.emplace_back(size, '\x7f');

    bool delivered = false;
    // Queued last, so once it has run, the messages posted before it have had their turn.
    juce::MessageManager::callAsync([&] { delivered = true; });
    EXPECT_TRUE(runMessagesUntil([&] { return delivered; }));
}

} // namespace
} // namespace tarnovela::test
