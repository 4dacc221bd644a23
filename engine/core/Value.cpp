#include "engine/core/Value.h"

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>

#include "engine/core/FloatChars.h"

namespace engine {

namespace {

// The leading number of a string, read like strtod: leading white space and a sign are
// allowed, and reading stops at the first character that cannot continue the number.
// No number at all gives 0. Unlike strtod it ignores the locale and hex forms.
double parseLeadingNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // from_chars takes no sign of its own; a second sign ("+-1") is not a number.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) return 0.0;
    double value = 0.0;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    const auto result = fromChars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here; strtod gives infinity or the nearest
        // tiny value. The copy holds only the number's own characters.
        value = std::strtod(std::string(first, result.ptr).c_str(), nullptr);
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

// Truncation toward zero that stays defined for every input: NaN gives 0 and values
// beyond the int range give its nearest end.
int clampToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// double -> float without the undefined behaviour of an out-of-range conversion: values
// beyond the float range become infinities, as the hardware conversion gives.
float narrowToFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Half a float step above FLT_MAX still rounds down to it; from there on it is infinity.
    constexpr double kRoundsToInfinity = kMax + 0x1.0p103;
    if (value > kMax) {
        return value < kRoundsToInfinity ? std::numeric_limits<float>::max()
                                         : std::numeric_limits<float>::infinity();
    }
    if (value < -kMax) {
        return value > -kRoundsToInfinity ? -std::numeric_limits<float>::max()
                                          : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

template <typename T>
std::string shortestText(T value) {
    char buffer[64];
    const auto result = toChars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

const ValueVector emptyVector;
const ValueMap emptyMap;

}  // namespace

bool Value::isNumber() const {
    const Type t = getType();
    return t == Type::Int || t == Type::Float || t == Type::Double;
}

bool Value::asBool() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(data);
    case Type::Int: return std::get<int>(data) != 0;
    case Type::Float: return std::get<float>(data) != 0.0f;
    case Type::Double: return std::get<double>(data) != 0.0;
    case Type::String: {
        const std::string& s = std::get<std::string>(data);
        return !(s.empty() || s == "0" || s == "false");
    }
    default: return false;
    }
}

int Value::asInt() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(data) ? 1 : 0;
    case Type::Int: return std::get<int>(data);
    case Type::Float: return clampToInt(std::get<float>(data));
    case Type::Double: return clampToInt(std::get<double>(data));
    case Type::String: return clampToInt(parseLeadingNumber(std::get<std::string>(data)));
    default: return 0;
    }
}

float Value::asFloat() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(data) ? 1.0f : 0.0f;
    case Type::Int: return static_cast<float>(std::get<int>(data));
    case Type::Float: return std::get<float>(data);
    case Type::Double: return narrowToFloat(std::get<double>(data));
    case Type::String: return narrowToFloat(parseLeadingNumber(std::get<std::string>(data)));
    default: return 0.0f;
    }
}

double Value::asDouble() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(data) ? 1.0 : 0.0;
    case Type::Int: return std::get<int>(data);
    case Type::Float: return std::get<float>(data);
    case Type::Double: return std::get<double>(data);
    case Type::String: return parseLeadingNumber(std::get<std::string>(data));
    default: return 0.0;
    }
}

std::string Value::asString() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(data) ? "true" : "false";
    case Type::Int: return std::to_string(std::get<int>(data));
    // A float prints from its own value, so 0.1f reads "0.1" and not its double widening.
    case Type::Float: return shortestText(std::get<float>(data));
    case Type::Double: return shortestText(std::get<double>(data));
    case Type::String: return std::get<std::string>(data);
    default: return std::string();
    }
}

const ValueVector& Value::asValueVector() const {
    if (const auto* v = std::get_if<ValueVector>(&data)) return *v;
    return emptyVector;
}

const ValueMap& Value::asValueMap() const {
    if (const auto* m = std::get_if<ValueMap>(&data)) return *m;
    return emptyMap;
}

ValueVector& Value::asValueVector() {
    if (!std::holds_alternative<ValueVector>(data)) data = ValueVector();
    return std::get<ValueVector>(data);
}

ValueMap& Value::asValueMap() {
    if (!std::holds_alternative<ValueMap>(data)) data = ValueMap();
    return std::get<ValueMap>(data);
}

std::string_view typeName(Value::Type type) {
    switch (type) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return "bool";
    case Value::Type::Int: return "int";
    case Value::Type::Float: return "float";
    case Value::Type::Double: return "double";
    case Value::Type::String: return "string";
    case Value::Type::Vector: return "vector";
    case Value::Type::Map: return "map";
    }
    return "unknown";
}

}  // namespace engine
