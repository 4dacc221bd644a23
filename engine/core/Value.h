// Value: the dynamically typed value that every data file is read into (null, bool, int,
// float, double, string, list, map), with the usual conversions between the kinds.
// Conversions never fail: a value that cannot become the asked kind gives that kind's
// zero (0, false, "", an empty list or map).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
// Ordered by key so that iteration (dumps, reports) is repeatable.
using ValueMap = std::map<std::string, Value, std::less<>>;

class Value {
public:
    enum class Type { Null, Bool, Int, Float, Double, String, Vector, Map };

    Value() = default;
    Value(bool v) : data(v) {}
    Value(int v) : data(v) {}
    Value(float v) : data(v) {}
    Value(double v) : data(v) {}
    Value(const char* v) : data(std::string(v)) {}
    Value(std::string v) : data(std::move(v)) {}
    Value(ValueVector v) : data(std::move(v)) {}
    Value(ValueMap v) : data(std::move(v)) {}

    Type getType() const { return static_cast<Type>(data.index()); }
    bool isNull() const { return getType() == Type::Null; }
    bool isNumber() const;  // int, float or double

    // Numbers convert between each other (truncating toward zero for int); a string is
    // parsed as a number from its start ("12px" gives 12, "x" gives 0); a bool is 0 or 1.
    bool asBool() const;  // numbers: non-zero; strings: not "", "0" or "false"
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    // Numbers print in their shortest round-trip form ("3", "0.5"); bools as "true"/"false".
    std::string asString() const;
    // A reference to the list or map held, or to a shared empty one for any other kind.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();  // converts this value to an empty list first if needed
    ValueMap& asValueMap();        // converts this value to an empty map first if needed

    friend bool operator==(const Value& a, const Value& b) { return a.data == b.data; }

private:
    std::variant<std::monostate, bool, int, float, double, std::string, ValueVector, ValueMap>
        data;
};

// Name of a kind ("null", "bool", "int", ...), for diagnostics.
std::string_view typeName(Value::Type type);

}  // namespace engine
