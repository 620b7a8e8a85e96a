/*
 * Opens the built plug-in through HostedPlugin and holds what it reports against the bundle's
 * module info, literal values and a text file of released parameters. The parameter tests read
 * that file through releasedParameters() and compare numbers through expectValue(), so one
 * tolerance rule serves both the printed values and the ranges. A last test saves the state of one
 * instance and loads it into another.
 */
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

using host::HostedPlugin;

struct Bundle : testing::Test {
    // Members are built in this order and destroyed in reverse, so the framework is running before
    // the plug-in loads and until it is gone.
    juce::ScopedJuceInitialiser_GUI framework;
    HostedPlugin plugin;
};

struct ReleasedParameter {
    juce::String id, name, label, initial, values;
};

std::vector<ReleasedParameter> releasedParameters() {
    juce::StringArray lines;
    juce::File{TARNOVELA_RELEASED_PARAMETERS}.readLines(lines);
    std::vector<ReleasedParameter> parameters;
    for (const juce::String& line : lines) {
        if (line.isEmpty() || line.startsWith("#")) continue;
        // The empty third argument means that no character counts as a quote, so a quotation mark
        // in a name is plain text.
        juce::StringArray fields = juce::StringArray::fromTokens(line, "|", "");
        fields.trim();
        // StringArray answers an index past its end with an empty string, so a line with too few
        // fields gives empty members rather than a bad access.
        parameters.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return parameters;
}

/// A value goes through single precision on its way to a position and back.
double toleranceAt(double value) { return 1e-5 * std::max(1.0, std::abs(value)); }

// The tolerance grows with the printed value: 20000 may be off by 0.2, while anything between -1
// and 1 may be off by 0.00001.
void expectValue(double actual, const juce::String& printed) {
    const double expected = printed.getDoubleValue();
    EXPECT_NEAR(actual, expected, toleranceAt(expected));
}

// The printed range holds the values at positions 0, 0.5 and 1, so "0..5..20" becomes "0 5 20" and
// its middle number pins the curve of the parameter, not just its ends.
void expectRange(const juce::AudioProcessorParameter& parameter, const juce::String& printed) {
    const auto landmarks = juce::StringArray::fromTokens(printed.replace("..", " "), false);
    for (int i = 0; i < 3; ++i)
        expectValue(parameter.getText(0.5f * static_cast<float>(i), 32).getDoubleValue(), landmarks[i]);
}

TEST_F(Bundle, NamesItsClassesAndVersion) {
    const juce::var info = juce::JSON::parse(HostedPlugin::bundle().getChildFile("Contents/Resources/moduleinfo.json"));
    EXPECT_EQ(HostedPlugin::bundle().getFileName(), "Tarnovela Plugin.vst3");
    EXPECT_EQ(info["Version"].toString(), "0.1.0");
    struct Class {
        const char *id, *category;
    };
    // The index runs beside the list, so the order counts too: the audio module has to be entry 0
    // and the controller entry 1.
    for (int index = 0;
         const auto& [id, category] : {Class{"ABCDEF019182FAEB5461726E54727631", "Audio Module Class"},
                                       Class{"ABCDEF011234ABCD5461726E54727631", "Component Controller Class"}}) {
        const juce::var entry = info["Classes"][index++];
        EXPECT_EQ(entry["CID"].toString(), id);
        EXPECT_EQ(entry["Category"].toString(), category);
        EXPECT_EQ(entry["Name"].toString(), "Tarnovela Plugin");
        EXPECT_EQ(entry["SDKVersion"].toString(), "VST 3.7.12");
        EXPECT_EQ(entry["Sub Categories"][0].toString(), "Fx");
    }

    EXPECT_EQ(plugin.instance().getName(), "Tarnovela Plugin");
    EXPECT_TRUE(plugin.instance().acceptsMidi());
    EXPECT_FALSE(plugin.instance().producesMidi());
    EXPECT_EQ(plugin.instance().getLatencySamples(), 0);
}

TEST_F(Bundle, TakesMonoOrStereoWithTheSameOnBothSides) {
    using Set = juce::AudioChannelSet;
    // Of the sixteen pairs two have to be accepted, mono to mono and stereo to stereo. The larger
    // layouts are refused even when both sides agree.
    const std::array sets{Set::mono(), Set::stereo(), Set::createLCR(), Set::create5point1()};
    for (const Set& input : sets)
        for (const Set& output : sets)
            EXPECT_EQ(plugin.instance().checkBusesLayoutSupported({{input}, {output}}),
                      input == output && input.size() <= 2)
                << input.getDescription() << " to " << output.getDescription();
}

TEST_F(Bundle, ListsEveryParameterAsReleased) {
    const auto released = releasedParameters();
    // The listed parameters take the indices 0 to 144, which puts the bypass right behind them at
    // 145. A wrong count ends the test here, before the rows are compared.
    ASSERT_EQ(released.size(), 145u);
    EXPECT_EQ(plugin.instance().getBypassParameter()->getParameterIndex(), 145);

    for (int index = 0; const auto& [id, name, label, initial, values] : released) {
        SCOPED_TRACE(id);
        const auto& parameter = plugin.parameter(id);
        // The position of a row in the file is the index it must have, so a parameter that is
        // moved or inserted in between fails here even if its id is unchanged.
        EXPECT_EQ(parameter.getParameterIndex(), index++);
        EXPECT_EQ(parameter.getName(64), name);
        EXPECT_EQ(parameter.getLabel(), label);
        EXPECT_TRUE(parameter.isAutomatable());
        EXPECT_EQ(parameter.getValue(), parameter.getDefaultValue());
        expectValue(plugin.get(id), initial);
        if (parameter.isDiscrete())
            EXPECT_EQ(host::choicesOf(parameter).joinIntoString(", "), values);
        else
            expectRange(parameter, values);
    }
}

TEST_F(Bundle, AProjectBringsEveryValueBack) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    juce::Random random{1};
    const auto released = releasedParameters();
    for (const auto& row : released) {
        auto& parameter = plugin.parameter(row.id);
        // A discrete parameter gets a whole step from 0 to one below its number of steps. The
        // others get a position between 0 and 1, which reaches values between the landmarks too.
        if (parameter.isDiscrete())
            plugin.set(row.id, random.nextInt(parameter.getNumSteps()));
        else
            parameter.setValueNotifyingHost(random.nextFloat());
    }
    juce::MemoryBlock project;
    plugin.instance().getStateInformation(project);

    // A second instance has not seen the random values, so it can match the first only through the
    // saved block.
    HostedPlugin reopened;
    reopened.instance().setStateInformation(project.getData(), static_cast<int>(project.getSize()));
    for (const auto& row : released)
        EXPECT_NEAR(reopened.get(row.id), plugin.get(row.id), toleranceAt(plugin.get(row.id))) << row.id;
}

} // namespace
} // namespace tarnovela::test
