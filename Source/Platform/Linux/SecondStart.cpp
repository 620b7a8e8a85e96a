// The running program reads a named pipe, and a second start writes a byte to it.
#include "Platform/MainWindow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnovela::platform {
namespace {

// Both starts must arrive at the same path, so it depends on nothing but the user's home and the
// application's name.
juce::File pipeOf(juce::JUCEApplicationBase& application) {
    return juce::File{"~/.cache"}.getChildFile(application.getApplicationName() + ".starts");
}

/// Opened for writing too, so that neither end ever finds the other one closed.
int openPipe(const juce::File& pipe) {
    // Non-blocking, so that a read from an empty pipe returns at once; closed on exec, so that
    // started programs do not inherit it.
    return open(pipe.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

class PipeListener final : public SecondStartListener {
public:
    // Takes ownership of the descriptor. The callback keeps a reference to the application, which
    // must outlive the listener.
    PipeListener(int openedPipe, juce::JUCEApplicationBase& application) : descriptor(openedPipe) {
        juce::LinuxEventLoop::registerFdCallback(descriptor, [&application](int readable) {
            char signal = 0;
            if (read(readable, &signal, 1) == 1) application.anotherInstanceStarted({});
        });
    }

    ~PipeListener() override {
        // Unregistered before closing, or the event loop would go on watching a number that the
        // system may give to another file.
        juce::LinuxEventLoop::unregisterFdCallback(descriptor);
        close(descriptor);
    }

private:
    const int descriptor;

    JUCE_DECLARE_NON_COPYABLE(PipeListener)
};

} // namespace

std::unique_ptr<SecondStartListener> listenForSecondStarts(juce::JUCEApplicationBase& application) {
    const auto pipe = pipeOf(application);
    pipe.getParentDirectory().createDirectory();
    // mkfifo fails when the path exists, so a pipe left by an earlier run has to go first.
    pipe.deleteFile();
    if (mkfifo(pipe.getFullPathName().toRawUTF8(), S_IRUSR | S_IWUSR) != 0) return nullptr;

    const int descriptor = openPipe(pipe);
    return descriptor >= 0 ? std::make_unique<PipeListener>(descriptor, application) : nullptr;
}

void announceSecondStart(juce::JUCEApplicationBase& application) {
    // Opening does not create the pipe, so without one there is nobody to tell and the function
    // returns.
    const int descriptor = openPipe(pipeOf(application));
    if (descriptor < 0) return;
    [[maybe_unused]] const auto written = write(descriptor, "!", 1);
    close(descriptor);
}

} // namespace tarnovela::platform
