/*
 * Checks that the guarded JSON and XML readers accept wide, ordinary documents and refuse those
 * that would exhaust the stack or mislead the framework's parsers. Refusal shows as a void var for
 * JSON and as a null pointer for XML. Deep documents are made by repeating one opening piece many
 * times, without ever closing it.
 */
#include "Parsing/GuardedParsing.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnovela::test {
namespace {

constexpr int stackBreakingDepth = 200000;

std::string repeated(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

TEST(GuardedJson, ReadsWideDocumentsAndBracketsInText) {
    // A hundred bracket pairs and an escaped quote make 201 characters of plain text, none of
    // which may count as nesting.
    const std::string name = repeated("[{", 100) + "\\\"";
    const juce::var document = parseGuardedJson("{\"name\":\"" + name + "\",\"v\":[" + repeated("[],", 99) + "[]]}");
    EXPECT_EQ(document["name"].toString().length(), 201);
    EXPECT_EQ(document["v"].size(), 100);
}

TEST(GuardedJson, RefusesDeepNestingHoweverItIsDisguised) {
    // Most pieces also hold a closing bracket or a quote inside text. A counter that took the
    // bracket in the second-last kind of string for a real one would see no depth at all.
    for (const char* level : {"[", "{\"a\":", "[\"]\",", "[']',", "[\"\\\"]\",", "['\"',"})
        EXPECT_TRUE(parseGuardedJson(repeated(level, stackBreakingDepth)).isVoid()) << level;

    const auto nested = [](int depth) { return parseGuardedJson(repeated("[", depth) + repeated("]", depth)); };
    // The limit itself is still allowed; one level more is refused.
    EXPECT_TRUE(nested(maxNestingDepth).isArray());
    EXPECT_TRUE(nested(maxNestingDepth + 1).isVoid());
}

TEST(GuardedXml, ReadsWideDocumentsWithCommentsAndEntities) {
    const auto xml = parseGuardedXml("<?xml version=\"1.0\"?><!-- <x> --><a t='&lt;&#243;>'>" +
                                     repeated("<b/><c></c>", 100) + "</a>");
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("t"), juce::String::fromUTF8("<ó>"));
    EXPECT_EQ(xml->getNumChildElements(), 200);
}

TEST(GuardedXml, RefusesDeepNestingHoweverItIsDisguised) {
    // Each piece opens one element and holds something that looks like its end, in an attribute, a
    // comment, CDATA or a processing instruction. The last two hide the closing quote behind an
    // unfinished entity and a lone lead byte.
    for (const char* level : {"<a>", "<a x=\"</a>\">", "<a x='/>'>", "<a><!--</a>-->", "<a><![CDATA[</a>]]>",
                              "<a><?x </a>?>", "<a <!--/>-->>", "<a x=\"&y\"/>;\">", "<a x=\"\xC2\"/>\">"})
        EXPECT_EQ(parseGuardedXml(repeated(level, stackBreakingDepth)), nullptr) << level;
}

TEST(GuardedParsing, RefusesALeadByteWithoutItsFollowingBytes) {
    // The framework would step over the '>' and then past the end of the text.
    EXPECT_EQ(parseGuardedXml("<a><b></\xDA>"), nullptr);
    // These are the first two of the euro sign's three bytes. The complete sign is accepted below,
    // so it is not the non-ASCII text that is refused.
    EXPECT_EQ(parseGuardedXml("<a t='\xE2\x82'/>"), nullptr);
    EXPECT_TRUE(parseGuardedJson(juce::String::createStringFromData("[\"\xF0\x9F\x8E\"]", 7)).isVoid());
    EXPECT_NE(parseGuardedXml("<a t='\xE2\x82\xAC'/>"), nullptr);
}

TEST(GuardedJson, ReadsEveryNumberAsWrittenOrNotAtAll) {
    // 1e20 is beyond 64-bit integers. The exponent 4294967297 is 2^32 + 1, which cut to 32 bits
    // would be 1 and give 10 instead of infinity.
    const juce::var numbers = parseGuardedJson("[99999999999999999999, -99999999999999999999, 1e4294967297]");
    EXPECT_DOUBLE_EQ(numbers[0], 1e20);
    EXPECT_DOUBLE_EQ(numbers[1], -1e20);
    EXPECT_EQ(static_cast<double>(numbers[2]), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(parseGuardedJson("[-\"]").isVoid());
}

TEST(GuardedXml, RefusesEntitiesThatExpandWithoutEnd) {
    // The entity stands for itself, so expanding it would never finish.
    EXPECT_EQ(parseGuardedXml("<!DOCTYPE a [<!ENTITY e \"&e;\">]><a x=\"&e;\"/>"), nullptr);
}

} // namespace
} // namespace tarnovela::test
