/*
 * Checks what the plug-in writes into a project and how it reads one back. A test either saves one
 * processor and loads the block into another, or builds a block by hand from param, state and
 * blockOf, which lets it try old, foreign and damaged projects. Results are read from the
 * parameters, or from the XML after saving again.
 */
#include "plugin/Processor.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

juce::MemoryBlock save(const Processor& processor) {
    juce::MemoryBlock block;
    processor->getStateInformation(block);
    return block;
}

void load(const Processor& processor, const juce::MemoryBlock& block) {
    processor->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// Null if the saved block does not hold readable XML.
std::unique_ptr<juce::XmlElement> savedXml(const Processor& processor) {
    const juce::MemoryBlock block = save(processor);
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
}

// Follows the layout that JUCE's getXmlFromBinary reads: a magic number, the length of the text in
// bytes, then the UTF-8 text with a closing zero that the length leaves out. Another magic or
// length gives a header that contradicts its text.
juce::MemoryBlock blockOf(const juce::String& xml, int magic = 0x21324356, std::optional<int> length = {}) {
    juce::MemoryOutputStream stream;
    stream.writeInt(magic);
    stream.writeInt(length.value_or(static_cast<int>(xml.getNumBytesAsUTF8())));
    stream.writeString(xml);
    return stream.getMemoryBlock();
}

// The value is text, so that "nan" or "1e9" can stand in it. Nothing is escaped: a quote or an
// ampersand would break the XML.
juce::String param(const char* id, const char* value) {
    return juce::String{"<PARAM id='"} + id + "' value='" + value + "'/>";
}

juce::String state(const char* attributes, const juce::String& children) {
    return juce::String{"<TARNOVELA "} + attributes + ">" + children + "</TARNOVELA>";
}

TEST(State, AFreshInstanceSavesItsVersionsAndNoPageState) {
    const auto xml = savedXml(Processor{});
    EXPECT_EQ(xml->getTagName(), "TARNOVELA");
    EXPECT_EQ(xml->getStringAttribute("version"), "1");
    EXPECT_EQ(xml->getStringAttribute("doseV"), "2");
    EXPECT_EQ(xml->getStringAttribute("uiSynced"), "0");
    // The fallback tells a missing attribute from an empty one.
    EXPECT_EQ(xml->getStringAttribute("uiBlob", "absent"), "");
    // The parameter tree keeps one child per parameter, so adding or removing a parameter changes
    // this count.
    EXPECT_EQ(xml->getNumChildElements(), 145);
}

TEST(State, BringsBackTheSoundThePageAndThePresetMark) {
    // Quotes, angle brackets, an ampersand, a line end and a tab would break the XML or be changed
    // by it if they were written unescaped.
    const juce::String text = juce::String::fromUTF8("{\"name\":\"Canción 🎤 <b> & 'x'\\n\"}\n\t");
    Processor saved{{{"g_dose", 80}, {"dly_div", 3}, {"tune_on", 1}}};
    saved->uiSynced = true;
    saved->introShown = true;
    saved->setUiBlob(text);
    saved->apvts.state.setProperty("uiPreset", text, nullptr);

    // Moved away from where the saved processor has it, so that the loop also catches a load that
    // skips parameters still at their defaults.
    const Processor loaded{{{"eq_low_gain", 5}}};
    load(loaded, save(saved));
    for (const char* id : {"g_dose", "dly_div", "tune_on", "eq_low_gain"})
        EXPECT_EQ(loaded.get(id), saved.get(id)) << id;
    EXPECT_TRUE(loaded->uiSynced);
    EXPECT_FALSE(loaded->introShown);
    EXPECT_EQ(loaded->getUiBlob(), text);
    EXPECT_EQ(loaded->apvts.state["uiPreset"].toString(), text);
}

TEST(State, MigratesOldProjectsAndMendsImpossibleValues) {
    struct Case {
        juce::String xml;
        const char* id;
        float expected;
    };
    // A g_dose of 80 survives only with doseV at 2; without the mark, or at 1, it becomes 50. A
    // state that has deess_on but no deess_mode gets mode 0, while one with neither gets 2.
    // Numbers that are not finite give way to 30, and 1e9 is cut to 100.
    for (const auto& [xml, id, expected] : {
             Case{state("", param("g_dose", "80")), "g_dose", 50},
             Case{state("doseV='1'", param("g_dose", "80")), "g_dose", 50},
             Case{state("doseV='2'", param("g_dose", "80")), "g_dose", 80},
             Case{state("", ""), "g_dose", 50},
             Case{state("", param("deess_on", "1")), "deess_mode", 0},
             Case{state("", param("deess_on", "1") + param("deess_mode", "1")), "deess_mode", 1},
             Case{state("", ""), "deess_mode", 2},
             Case{state("", param("drive_amount", "nan")), "drive_amount", 30},
             Case{state("", param("drive_amount", "-inf")), "drive_amount", 30},
             Case{state("", "<OTHER id='drive_amount' value='NaN'/>"), "drive_amount", 30},
             Case{state("", param("drive_amount", "1e9")), "drive_amount", 100},
             Case{state("", "stray text" + param("drive_amount", "75")), "drive_amount", 75},
         }) {
        // No case expects 10, so a load that left g_dose or drive_amount alone would show.
        const Processor processor{{{"g_dose", 10}, {"deess_mode", 1}, {"drive_amount", 10}}};
        load(processor, blockOf(xml));
        EXPECT_FLOAT_EQ(processor.get(id), expected) << xml;
        // A mended value must also leave a state that can be saved and parsed again.
        EXPECT_NE(savedXml(processor), nullptr) << xml;
    }
}

// Unknown attributes and children pass through a load and a save, so a project from a newer
// version keeps them.
TEST(State, KeepsWhatALaterVersionAdded) {
    const Processor processor;
    load(processor, blockOf(state("later='yes'", param("later_knob", "3"))));
    const auto xml = savedXml(processor);
    EXPECT_EQ(xml->getStringAttribute("later"), "yes");
    EXPECT_NE(xml->getChildByAttribute("id", "later_knob"), nullptr);
}

TEST(State, AParameterThatALoadedStateLacksTakesItsDefaultAndIsSavedWithIt) {
    // With 0 the parameter already stands at its default and the load changes nothing, yet the
    // value must still be written.
    for (const float before : {5.0f, 0.0f}) {
        const Processor processor{{{"eq_low_gain", before}}};
        load(processor, blockOf(state("doseV='2'", param("g_in", "3"))));
        EXPECT_EQ(processor.get("eq_low_gain"), 0.0f);

        // A later version may have another default, so the value itself is written.
        const auto xml = savedXml(processor);
        const auto* saved = xml->getChildByAttribute("id", "eq_low_gain");
        ASSERT_NE(saved, nullptr);
        EXPECT_TRUE(saved->hasAttribute("value")) << "before the load: " << before;
        EXPECT_EQ(saved->getDoubleAttribute("value", -1.0), 0.0) << "before the load: " << before;
    }
}

TEST(State, ADamagedBlockChangesNothing) {
    // The values differ from those of a fresh instance and from the -6 in the blocks below, so
    // both a reset and a partial load would show.
    Processor processor{{{"g_in", 6}}};
    processor->uiSynced = true;
    processor->setUiBlob("kept");
    const juce::MemoryBlock before = save(processor);

    const juce::String whole = state("doseV='2'", param("g_in", "-6"));
    // Well-formed XML that must be refused for its depth alone. At 500000 levels, a parser that
    // calls itself for each level could run out of stack.
    const auto nested = [](int depth) {
        return state("", juce::String::repeatedString("<a>", depth) + juce::String::repeatedString("</a>", depth));
    };
    // The blocks are, in order: empty, a bare header, a text cut off midway, a wrong magic,
    // lengths of 0 and -1, a foreign root, no XML, an attribute given twice, and two depths of
    // nesting. All go into the same processor, so the first change shows at its own index.
    for (int index = 0;
         const juce::MemoryBlock& block :
         {juce::MemoryBlock{}, juce::MemoryBlock{before.getData(), 8}, juce::MemoryBlock{before.getData(), 500},
          blockOf(whole, 0x12345678), blockOf(whole, 0x21324356, 0), blockOf(whole, 0x21324356, -1),
          blockOf(whole.replace("TARNOVELA", "OTHER")), blockOf("not XML"),
          blockOf(whole.replace("value=", "value='3' value=")), blockOf(nested(100)), blockOf(nested(500000))}) {
        load(processor, block);
        EXPECT_EQ(save(processor), before) << "block " << index;
        ++index;
    }

    // Has to come last, since this block is accepted and changes g_in.
    load(processor, blockOf(whole, 0x21324356, 1 << 30));
    EXPECT_EQ(processor.get("g_in"), -6.0f) << "a length past the end is cut to the block";
}

} // namespace
} // namespace tarnovela::test
