/*
 * Checks a variant value that holds nothing, a boolean, a number, a string, a list or a map, and
 * converts between them on request. Reading a value as another scalar kind never fails: it clamps,
 * truncates or falls back to zero or an empty string. Lists and maps behave differently on
 * constant and changeable values, as the later tests show. Equality is strict about the kind,
 * unlike the conversions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Value.h"

namespace engine {
namespace {

// One value with the result expected from each of the five conversions, so that a row shows how
// they agree or differ for the same input.
struct ConversionCase {
    const char* label;
    Value value;
    bool asBool;
    int asInt;
    float asFloat;
    double asDouble;
    const char* asString;
};

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kInfD = std::numeric_limits<double>::infinity();

// Conversion to int cuts off the fraction and clamps to the int range, so -3.7 gives -3 and 1e300
// gives the largest int. Strings yield their leading number after optional blanks and one sign, so
// "12px" gives 12 and "+-1" gives 0. Truth is a separate question for strings: all are true except
// "", "0" and "false", so "x" is true although its number is 0. Lists and maps convert like null,
// whatever they contain.
TEST(ValueTest, ConversionTable) {
    const ConversionCase cases[] = {
        {"null", Value(), false, 0, 0.0f, 0.0, ""},
        {"true", Value(true), true, 1, 1.0f, 1.0, "true"},
        {"false", Value(false), false, 0, 0.0f, 0.0, "false"},
        {"int", Value(3), true, 3, 3.0f, 3.0, "3"},
        {"negative int", Value(-7), true, -7, -7.0f, -7.0, "-7"},
        {"int zero", Value(0), false, 0, 0.0f, 0.0, "0"},
        {"float prints from float", Value(0.1f), true, 0, 0.1f, static_cast<double>(0.1f), "0.1"},
        {"float half", Value(2.5f), true, 2, 2.5f, 2.5, "2.5"},
        {"double half", Value(0.5), true, 0, 0.5f, 0.5, "0.5"},
        {"whole double", Value(3.0), true, 3, 3.0f, 3.0, "3"},
        {"negative double truncates", Value(-3.7), true, -3, -3.7f, -3.7, "-3.7"},
        {"huge double", Value(1e300), true, kIntMax, kInf, 1e300, "1e+300"},
        {"huge negative double", Value(-1e300), true, kIntMin, -kInf, -1e300, "-1e+300"},
        {"double just above float max rounds to it", Value(3.4028235e38), true, kIntMax,
         std::numeric_limits<float>::max(), 3.4028235e38, "3.4028235e+38"},
        {"leading number", Value("12px"), true, 12, 12.0f, 12.0, "12px"},
        {"leading spaces", Value("  3.7"), true, 3, 3.7f, 3.7, "  3.7"},
        {"signed exponent", Value("-2e3x"), true, -2000, -2000.0f, -2000.0, "-2e3x"},
        {"plus sign", Value("+5"), true, 5, 5.0f, 5.0, "+5"},
        {"no number", Value("x"), true, 0, 0.0f, 0.0, "x"},
        {"zero string", Value("0"), false, 0, 0.0f, 0.0, "0"},
        {"false string", Value("false"), false, 0, 0.0f, 0.0, "false"},
        {"empty string", Value(""), false, 0, 0.0f, 0.0, ""},
        {"double sign", Value("+-1"), true, 0, 0.0f, 0.0, "+-1"},
        {"overflowing string", Value("1e999"), true, kIntMax, kInf, kInfD, "1e999"},
        {"underflowing string", Value("1e-999"), true, 0, 0.0f, 0.0, "1e-999"},
        {"int beyond range", Value("99999999999"), true, kIntMax, 99999999999.0f, 99999999999.0, "99999999999"},
        {"list", Value(ValueVector{Value(1)}), false, 0, 0.0f, 0.0, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), false, 0, 0.0f, 0.0, ""},
    };
    for (const ConversionCase& c : cases) {
        // The label appears in the failure message, since the line number is the same for all
        // rows.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

// Converting NaN to an int directly is undefined in C++, so it has to be caught before the cast.
// The string "nan" takes the same path, as it reads as a number.
TEST(ValueTest, NotANumberConvertsWithoutUndefinedBehaviour) {
    const Value nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan.asInt(), 0);
    EXPECT_TRUE(std::isnan(nan.asFloat()));
    EXPECT_EQ(nan.asString(), "nan");
    EXPECT_EQ(Value(std::numeric_limits<float>::quiet_NaN()).asInt(), 0);
    EXPECT_EQ(Value("nan").asInt(), 0);
}

// Each number is written as text, wrapped in a string value and read again. A float has to go back
// through `asFloat`, since its short text names the nearest float and not the same double.
TEST(ValueTest, ShortestFormRoundTrips) {
    for (const double d : {0.1, 1.0 / 3.0, 123456.789, 5e-324, -0.0}) {
        EXPECT_EQ(Value(Value(d).asString()).asDouble(), d) << Value(d).asString();
    }
    for (const float f : {0.1f, 1.0f / 3.0f, 16777216.0f, 3.4028235e38f}) {
        EXPECT_EQ(Value(Value(f).asString()).asFloat(), f) << Value(f).asString();
    }
}

// Being a number depends on the stored kind and not on whether it could be converted, so the
// string "1" and a boolean don't qualify.
TEST(ValueTest, KindsAndTypeNames) {
    EXPECT_EQ(Value().getType(), Value::Type::Null);
    EXPECT_TRUE(Value().isNull());
    EXPECT_TRUE(Value(1).isNumber());
    EXPECT_TRUE(Value(1.0f).isNumber());
    EXPECT_TRUE(Value(1.0).isNumber());
    EXPECT_FALSE(Value("1").isNumber());
    EXPECT_FALSE(Value(true).isNumber());
    EXPECT_EQ(Value("s").getType(), Value::Type::String);
    EXPECT_EQ(Value(std::string("s")).getType(), Value::Type::String);
    EXPECT_EQ(typeName(Value::Type::Null), "null");
    EXPECT_EQ(typeName(Value::Type::Float), "float");
    EXPECT_EQ(typeName(Value::Type::Map), "map");
}

TEST(ValueTest, ListAndMapAccessOnOtherKinds) {
    // Being constant, this value cannot change its kind, so both accessors return an empty
    // container.
    const Value number(5);
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asValueMap().empty());

    // On a changeable value the accessor replaces a different kind with an empty container and
    // returns that for filling. The 5 is lost at the first call, and the list with "a" is lost
    // when the map is asked for.
    Value converted(5);
    converted.asValueVector().push_back(Value("a"));
    EXPECT_EQ(converted.getType(), Value::Type::Vector);
    ASSERT_EQ(converted.asValueVector().size(), 1u);
    converted.asValueMap()["k"] = Value(2);
    EXPECT_EQ(converted.getType(), Value::Type::Map);
    EXPECT_EQ(converted.asValueMap().at("k").asInt(), 2);

    Value held(ValueMap{{"x", Value(1)}});
    held.asValueMap()["y"] = Value(2);
    EXPECT_EQ(held.asValueMap().size(), 2u) << "an existing map is kept, not replaced";
}

// No conversion takes place, so the int 1 differs from both 1.0 and "1". Lists and maps are
// compared through their elements by the same rule.
TEST(ValueTest, EqualityComparesKindAndContents) {
    EXPECT_EQ(Value(1), Value(1));
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_EQ(Value(ValueVector{Value(1), Value("a")}), Value(ValueVector{Value(1), Value("a")}));
    EXPECT_NE(Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"a", Value(2)}}));
}

}  // namespace
}  // namespace engine
