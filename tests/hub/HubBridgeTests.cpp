// What needs a server and a page is in update.test.mjs.
#include "Hub/HubBridge.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace tarnovela::hub {
namespace {

/// Makes new threads ask for a stack larger than the address space.
struct NoNewThreads {
    // These are the process-wide defaults, which threads created without attributes of their own
    // take over. The usual ones are read first, so that the destructor can put them back for
    // whatever runs later.
    NoNewThreads() {
        pthread_getattr_default_np(&usual);
        pthread_attr_t impossible;
        pthread_attr_init(&impossible);
        pthread_attr_setstacksize(&impossible, std::size_t{1} << 60);
        pthread_setattr_default_np(&impossible);
        pthread_attr_destroy(&impossible);
    }
    ~NoNewThreads() {
        pthread_setattr_default_np(&usual);
        pthread_attr_destroy(&usual);
    }

    pthread_attr_t usual{};
};

TEST(HubBridge, ACheckWithoutAThreadIsAnsweredUnlessTheBridgeHasGone) {
    const juce::ScopedJuceInitialiser_GUI framework;
    const HubAddresses addresses{"http://127.0.0.1:1", {}, {}};
    HubBridge bridge{addresses};
    juce::var answer;
    {
        const NoNewThreads noNewThreads;
        // Shows that the shortage really bites; otherwise the answers below could come from an
        // ordinary thread.
        ASSERT_FALSE(juce::Thread::launch([] {}));
        // This bridge is a temporary that ends with the statement, before the message loop runs
        // again, so its callback must never be called.
        HubBridge{addresses}.checkForUpdate([](const juce::var&) { ADD_FAILURE() << "answered after its end"; });
        bridge.checkForUpdate([&](const juce::var& result) { answer = result; });
    }

    // The answer stays void until the callback has run, which makes void the sign for waiting.
    ASSERT_TRUE(test::runMessagesUntil([&] { return !answer.isVoid(); }));
    EXPECT_EQ(answer["error"].toString(), "No connection.");
    EXPECT_FALSE(answer["ok"]);
}

} // namespace
} // namespace tarnovela::hub
