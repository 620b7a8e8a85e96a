#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <string_view>

namespace juce {
extern "C" int juce_gtkWebkitMain(int argc, const char* const* argv);
}

/// A web view gets its browser process by starting the running program again, provided that it takes the program for
/// an application.
int main(int argc, char** argv) {
    if (argc > 1 && std::string_view{argv[1]} == "--juce-gtkwebkitfork-child")
        return juce::juce_gtkWebkitMain(argc, argv);

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
