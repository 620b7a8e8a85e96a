#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tarnovela::test {

/// An empty folder that goes away with all that a test put in it.
class ScratchFolder {
public:
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File& path() const { return folder; }
    juce::File operator/(const juce::String& relativePath) const { return folder.getChildFile(relativePath); }

private:
    const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("tarnovela-" + juce::Uuid{}.toString());

    JUCE_DECLARE_NON_COPYABLE(ScratchFolder)
};

/// Gives an environment variable a value for as long as it exists.
class ScopedVariable {
public:
    ScopedVariable(const char* variable, const juce::String& value) : name(variable) {
        if (const char* present = std::getenv(name)) former = present;
        setenv(name, value.toRawUTF8(), 1);
    }
    ~ScopedVariable() { former ? setenv(name, former->c_str(), 1) : unsetenv(name); }

private:
    const char* name;
    std::optional<std::string> former;

    JUCE_DECLARE_NON_COPYABLE(ScopedVariable)
};

} // namespace tarnovela::test
