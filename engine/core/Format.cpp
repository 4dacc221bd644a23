#include "engine/core/Format.h"

#include <cstdio>
#include <optional>

namespace engine {

namespace {

// Widths and precisions beyond this are refused: "%999999999d" would otherwise ask for a
// gigabyte of padding.
constexpr int kMaxFieldWidth = 4096;

struct Conversion {
    std::string flags;
    int width = -1;      // -1: not given
    int precision = -1;  // -1: not given
    std::string length;
    char conversion = 0;
};

// The part of a conversion after '%'; advances `pos` past it. Empty on a form we refuse.
std::optional<Conversion> parseConversion(std::string_view format, std::size_t& pos) {
    Conversion c;
    auto at = [&](std::size_t i) { return i < format.size() ? format[i] : '\0'; };
    while (true) {
        const char f = at(pos);
        if (f != '-' && f != '+' && f != ' ' && f != '#' && f != '0') break;
        c.flags += f;
        ++pos;
    }
    auto readNumber = [&](int& out) {
        if (!(at(pos) >= '0' && at(pos) <= '9')) return true;
        int value = 0;
        while (at(pos) >= '0' && at(pos) <= '9') {
            value = value * 10 + (at(pos) - '0');
            if (value > kMaxFieldWidth) return false;
            ++pos;
        }
        out = value;
        return true;
    };
    if (!readNumber(c.width)) return std::nullopt;
    if (at(pos) == '.') {
        ++pos;
        c.precision = 0;  // "%.f" means precision 0
        if (!readNumber(c.precision)) return std::nullopt;
    }
    // '*' widths read an argument the checker cannot see the use of; refused.
    if (at(pos) == '*') return std::nullopt;
    const char l = at(pos);
    if (l == 'h' || l == 'l') {
        c.length += l;
        ++pos;
        if (at(pos) == l) {
            c.length += l;
            ++pos;
        }
    } else if (l == 'z' || l == 'j' || l == 't') {
        c.length += l;
        ++pos;
    }
    c.conversion = at(pos);
    if (c.conversion == '\0') return std::nullopt;
    ++pos;
    return c;
}

std::string conversionText(const Conversion& c, std::string_view length, char conversion) {
    std::string directive = "%" + c.flags;
    if (c.width >= 0) directive += std::to_string(c.width);
    if (c.precision >= 0) {
        directive += '.';
        directive += std::to_string(c.precision);
    }
    directive += length;
    directive += conversion;
    return directive;
}

template <typename T>
void appendPrintf(std::string& out, const std::string& directive, T value) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(n));
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data() + start, static_cast<std::size_t>(n) + 1, directive.c_str(), value);
    out.resize(start + static_cast<std::size_t>(n));
}

// A string argument, with the width and precision printf gives %s (both in bytes).
void appendString(std::string& out, const Conversion& c, std::string_view s) {
    if (c.precision >= 0 && static_cast<std::size_t>(c.precision) < s.size()) {
        s = s.substr(0, static_cast<std::size_t>(c.precision));
    }
    const std::size_t padding =
        c.width > 0 && static_cast<std::size_t>(c.width) > s.size() ? c.width - s.size() : 0;
    const bool leftAlign = c.flags.find('-') != std::string::npos;
    if (!leftAlign) out.append(padding, ' ');
    out += s;
    if (leftAlign) out.append(padding, ' ');
}

bool isIntegerKind(FormatArg::Kind k) { return k == FormatArg::Kind::Int || k == FormatArg::Kind::Unsigned; }

// One conversion with its argument; false on a kind mismatch or unknown conversion.
bool appendConversion(std::string& out, const Conversion& c, const FormatArg& arg) {
    switch (c.conversion) {
    case 'd':
    case 'i':
        if (!isIntegerKind(arg.kind)) return false;
        // Every length modifier prints the full 64-bit copy of the value.
        if (arg.kind == FormatArg::Kind::Int) {
            appendPrintf(out, conversionText(c, "ll", 'd'), static_cast<long long>(arg.i));
        } else {
            appendPrintf(out, conversionText(c, "ll", 'u'), static_cast<unsigned long long>(arg.u));
        }
        return true;
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        if (!isIntegerKind(arg.kind)) return false;
        uint64_t value = arg.u;
        if (arg.kind == FormatArg::Kind::Int) {
            // A negative int shows its bits at its own width, as printf("%x", -1) does.
            value = arg.intBytes == 4 ? static_cast<uint32_t>(arg.i) : static_cast<uint64_t>(arg.i);
        }
        appendPrintf(out, conversionText(c, "ll", c.conversion), static_cast<unsigned long long>(value));
        return true;
    }
    case 'c': {
        if (!isIntegerKind(arg.kind) || !c.length.empty()) return false;
        const uint64_t bits = arg.kind == FormatArg::Kind::Int ? static_cast<uint64_t>(arg.i) : arg.u;
        appendPrintf(out, conversionText(c, "", 'c'), static_cast<int>(static_cast<unsigned char>(bits)));
        return true;
    }
    case 's':
        if (arg.kind != FormatArg::Kind::String || !c.length.empty()) return false;
        appendString(out, c, arg.s);
        return true;
    case 'p':
        if (arg.kind != FormatArg::Kind::Pointer || !c.length.empty()) return false;
        appendPrintf(out, conversionText(c, "", 'p'), arg.p);
        return true;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        // "%lf" is the same as "%f"; other lengths do not apply to doubles.
        if (arg.kind != FormatArg::Kind::Double || !(c.length.empty() || c.length == "l")) return false;
        appendPrintf(out, conversionText(c, "", c.conversion), arg.d);
        return true;
    default:
        return false;  // %n and unknown conversions
    }
}

}  // namespace

std::string formatChecked(std::string_view format, const std::vector<FormatArg>& args) {
    const auto fail = [&] { return "<format error: " + std::string(format) + ">"; };
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t nextArg = 0;
    std::size_t pos = 0;
    while (pos < format.size()) {
        const char ch = format[pos++];
        if (ch != '%') {
            out += ch;
            continue;
        }
        if (pos < format.size() && format[pos] == '%') {
            out += '%';
            ++pos;
            continue;
        }
        const std::optional<Conversion> conversion = parseConversion(format, pos);
        if (!conversion || nextArg >= args.size()) return fail();
        if (!appendConversion(out, *conversion, args[nextArg++])) return fail();
    }
    if (nextArg != args.size()) return fail();
    return out;
}

}  // namespace engine
