/*
 * Checks reading property lists into `Value` trees and writing them back. Parsing turns elements
 * into typed values, and input that is malformed or of the wrong kind gives null or an empty
 * container. Separate entry points ask for a map or a list at the root. The later tests hold the
 * safety limits on entities and nesting, and then require that writing and parsing together return
 * an equal tree.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Plist.h"

namespace engine {
namespace {

// Wraps a fragment in the XML declaration and the `plist` root, which the parser requires: a bare
// `dict` without it reads as null.
std::string doc(const std::string& body) { return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>"; }

TEST(PlistTest, ReadsEveryElementKind) {
    const Value root = plist::parse(doc(R"(
        <dict>
            <key>int</key><integer>-42</integer>
            <key>real</key><real>2.5</real>
            <key>string</key><string>a &amp; b &lt;c&gt;</string>
            <key>yes</key><true/>
            <key>no</key><false/>
            <key>list</key><array><integer>1</integer><string>two</string><dict/></array>
            <key>map</key><dict><key>inner</key><real>-1e3</real></dict>
            <key>date</key><date>2020-01-01T00:00:00Z</date>
            <key>data</key><data>AAEC</data>
            <key>unknown</key><thing>7</thing>
        </dict>)"));
    ASSERT_EQ(root.getType(), Value::Type::Map);
    const ValueMap& m = root.asValueMap();
    EXPECT_EQ(m.at("int"), Value(-42));
    EXPECT_EQ(m.at("real"), Value(2.5));
    EXPECT_EQ(m.at("string"), Value("a & b <c>"));
    EXPECT_EQ(m.at("yes"), Value(true));
    EXPECT_EQ(m.at("no"), Value(false));
    EXPECT_EQ(m.at("list"), Value(ValueVector{Value(1), Value("two"), Value(ValueMap{})}));
    EXPECT_EQ(m.at("map"), Value(ValueMap{{"inner", Value(-1000.0)}}));
    // Dates, binary data and unknown elements have no matching value kind, so they read as null.
    // Their keys stay in the map, which is why its size is ten.
    EXPECT_TRUE(m.at("date").isNull());
    EXPECT_TRUE(m.at("data").isNull());
    EXPECT_TRUE(m.at("unknown").isNull());
    EXPECT_EQ(m.size(), 10u);
}

// Whole numbers that fit an int stay ints, and larger ones become doubles instead of wrapping:
// 2147483647 is an int and 2147483648 is a double. Surrounding blanks and a plus sign are
// accepted, text after the digits is ignored, and no digits at all give 0. The lowest int is
// written as a subtraction because 2147483648 is not an int literal.
TEST(PlistTest, IntegerOutsideIntRangeBecomesDouble) {
    const struct {
        const char* text;
        Value expected;
    } cases[] = {
        {"2147483647", Value(2147483647)},
        {"-2147483648", Value(-2147483647 - 1)},
        {"2147483648", Value(2147483648.0)},
        {"-9000000000", Value(-9000000000.0)},
        {"123456789012345678901234", Value(123456789012345678901234.0)},
        {" +17 ", Value(17)},
        {"12abc", Value(12)},
        {"", Value(0)},
    };
    for (const auto& c : cases) {
        const ValueVector list = plist::parseVector(doc(std::string("<array><integer>") + c.text + "</integer></array>"));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], c.expected) << '"' << c.text << '"';
    }
}

// A key waits for the next value. If another key comes first, the waiting one is dropped, as with
// `lonely`, and comments in between don't count as values. A string without a waiting key is
// skipped. That leaves dup, spaced, blank, empty and cdata, so five entries.
TEST(PlistTest, DictionaryOddities) {
    const ValueMap m = plist::parseMap(doc(R"(
        <dict>
            <!-- a comment between entries -->
            <key>dup</key><integer>1</integer>
            <key>lonely</key>
            <key>dup</key>
            <!-- and one between key and value -->
            <integer>2</integer>
            <string>no key before me</string>
            <key>spaced</key>
            <string>  kept  </string>
            <key>blank</key><string>   </string>
            <key>empty</key><string/>
            <key>cdata</key><string><![CDATA[<raw>]]> tail</string>
            <key>last</key>
        </dict>)"));
    EXPECT_EQ(m.at("dup"), Value(2)) << "a repeated key keeps the last value";
    EXPECT_EQ(m.count("lonely"), 0u) << "a key without a value is left out";
    EXPECT_EQ(m.count("last"), 0u);
    EXPECT_EQ(m.at("spaced"), Value("  kept  "));
    // Text made of blanks alone is content too, although XML parsers often drop it between
    // elements.
    EXPECT_EQ(m.at("blank"), Value("   "));
    EXPECT_EQ(m.at("empty"), Value(""));
    EXPECT_EQ(m.at("cdata"), Value("<raw> tail"));
    EXPECT_EQ(m.size(), 5u);
}

// The three entry points must agree on each document: null from `parse` and empty containers from
// the other two. A document that breaks off gives nothing at all, not the part read up to there.
TEST(PlistTest, MalformedOrAbsentDocumentsGiveEmptyResults) {
    const char* documents[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key>",
        "<dict><key>a</key><integer>1</integer></dict>",
        "<plist></plist>",
        "<plist>  <!-- nothing -->  </plist>",
        "<plist><dict></array></plist>",
    };
    for (const char* d : documents) {
        EXPECT_TRUE(plist::parse(d).isNull()) << d;
        EXPECT_TRUE(plist::parseMap(d).empty()) << d;
        EXPECT_TRUE(plist::parseVector(d).empty()) << d;
    }
}

// The typed entry points don't convert a root of the other kind. `parse` accepts a root of any
// supported kind, even a single string.
TEST(PlistTest, RootOfTheOtherKindGivesEmpty) {
    EXPECT_TRUE(plist::parseMap(doc("<array><integer>1</integer></array>")).empty());
    EXPECT_TRUE(plist::parseVector(doc("<dict><key>a</key><true/></dict>")).empty());
    EXPECT_EQ(plist::parse(doc("<string>solo</string>")), Value("solo"));
}

// Expanding entities that a document declares itself would let a small file grow without bound.
// The test fixes just that the replacement text is absent, not what stands in its place.
TEST(PlistTest, EntitiesDeclaredInTheDocumentAreNotExpanded) {
    const Value v = plist::parse(R"(<?xml version="1.0"?>
        <!DOCTYPE plist [<!ENTITY boom "expanded">]>
        <plist><string>&boom;</string></plist>)");
    EXPECT_EQ(v.asString().find("expanded"), std::string::npos);
}

TEST(PlistTest, DeepNestingDoesNotExhaustTheStack) {
    std::string body;
    constexpr int kDepth = 20000;
    for (int i = 0; i < kDepth; ++i) body += "<array>";
    for (int i = 0; i < kDepth; ++i) body += "</array>";
    const Value v = plist::parse(doc(body));
    EXPECT_EQ(v.getType(), Value::Type::Vector);
}

// Without the limit the test above still passes (20000 empty arrays do not exhaust the
// stack), so the limit itself is held here: content at the deepest allowed level is read,
// one level deeper it is null.
TEST(PlistTest, ElementsBelowTheNestingLimitReadAsNull) {
    // Puts one integer inside the given number of arrays, so that the count is also the integer's
    // depth.
    auto nested = [](int arrays) {
        std::string body;
        for (int i = 0; i < arrays; ++i) body += "<array>";
        body += "<integer>7</integer>";
        for (int i = 0; i < arrays; ++i) body += "</array>";
        return doc(body);
    };
    // Walks down through the first elements until the next one is no longer a list, then returns
    // that element. The type is checked before the list is read, because reading a changeable
    // `Value` as a list would turn it into one.
    auto innermost = [](Value v) {
        while (v.getType() == Value::Type::Vector && !v.asValueVector().empty() &&
               v.asValueVector()[0].getType() == Value::Type::Vector) {
            // The child lives inside the list that `v` holds, so it is copied out before the
            // assignment replaces that list.
            v = Value(v.asValueVector()[0]);
        }
        return v.asValueVector().at(0);
    };
    // The root array is depth 0, so the integer inside N arrays is at depth N.
    const Value atLimit = innermost(plist::parse(nested(plist::kMaxNestingDepth)));
    EXPECT_EQ(atLimit.getType(), Value::Type::Int);
    EXPECT_EQ(atLimit.asInt(), 7);
    // With one more array, the innermost array sits at the limit and is still read as a list. The
    // integer in it is one level too deep, so the list has an element but that element is null.
    const Value belowLimit = innermost(plist::parse(nested(plist::kMaxNestingDepth + 1)));
    EXPECT_EQ(belowLimit.getType(), Value::Type::Null);
}

// Equality compares kinds as well as contents, so each value must come back as the type it had.
// 2147483648.0 must stay a double, and an empty list must not become null.
TEST(PlistTest, WriteRoundTripsWhatParseReads) {
    // Some strings here are awkward for XML: parsers turn a raw carriage return and line feed into
    // a single line feed, and XML 1.0 does not allow the bell and escape characters at all. The
    // writer has to encode them in a form that its own parser turns back into the same bytes.
    const Value original(ValueMap{
        {"text", Value("<tag> & \"quotes\" 'apostrophe'")},
        {"whitespace", Value("  line one\n\tline two\r\n ")},
        {"blank", Value("   ")},
        {"empty", Value("")},
        {"control", Value(std::string("bell\x07 esc\x1b"))},
        {"unicode", Value("caf\xc3\xa9 \xe2\x9c\x93")},
        {"key <&> odd", Value(1)},
        {"ints", Value(ValueVector{Value(0), Value(-2147483647 - 1), Value(2147483647)})},
        {"reals", Value(ValueVector{Value(0.1), Value(-1e300), Value(5e-324), Value(2147483648.0)})},
        {"bools", Value(ValueVector{Value(true), Value(false)})},
        {"nothing", Value()},
        {"emptyList", Value(ValueVector{})},
        {"emptyMap", Value(ValueMap{})},
        {"nested", Value(ValueMap{{"deeper", Value(ValueVector{Value(ValueMap{{"x", Value("y")}})})}})},
    });
    const std::string xml = plist::write(original);
    EXPECT_EQ(plist::parse(xml), original) << xml;
    EXPECT_EQ(plist::write(plist::parse(xml)), xml) << "writing is stable";
}

// Widening 0.1f to a double first would write 0.10000000149011612. The short text still gives the
// same float when it is read back as one.
TEST(PlistTest, FloatIsWrittenFromItsOwnValue) {
    const std::string xml = plist::write(Value(ValueVector{Value(0.1f)}));
    EXPECT_NE(xml.find("<real>0.1</real>"), std::string::npos) << xml;
    EXPECT_EQ(plist::parseVector(xml).at(0).asFloat(), 0.1f);
}

}  // namespace
}  // namespace engine
