// Checked printf-style formatting. The format's conversions (%d %i %u %ld %lld %x %o %c
// %s %f %e %g %p %%, with flags, width and precision) are checked against the types of the
// arguments before anything is printed. A mismatch (wrong kind, too few or too many
// arguments, an unknown conversion, '*' widths) gives the fallback text
// "<format error: FORMAT>", never undefined behaviour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

// One argument as the checker sees it.
struct FormatArg {
    enum class Kind { Int, Unsigned, Double, String, Pointer };
    Kind kind;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0.0;
    std::string_view s;
    const void* p = nullptr;
    int intBytes = 0;  // width of an integer argument in bytes (4 or 8), 0 otherwise
};

std::string formatChecked(std::string_view format, const std::vector<FormatArg>& args);

template <typename T>
FormatArg toFormatArg(const T& value) {
    using D = std::decay_t<T>;
    FormatArg a{};
    if constexpr (std::is_same_v<D, bool>) {
        a.kind = FormatArg::Kind::Int;
        a.i = value ? 1 : 0;
        a.intBytes = 4;
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        a.kind = FormatArg::Kind::Int;
        a.i = static_cast<int64_t>(value);
        a.intBytes = sizeof(D) > 4 ? 8 : 4;
    } else if constexpr (std::is_integral_v<D>) {
        a.kind = FormatArg::Kind::Unsigned;
        a.u = static_cast<uint64_t>(value);
        a.intBytes = sizeof(D) > 4 ? 8 : 4;
    } else if constexpr (std::is_enum_v<D>) {
        a.kind = FormatArg::Kind::Int;
        a.i = static_cast<int64_t>(value);
        a.intBytes = 4;
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = FormatArg::Kind::Double;
        a.d = static_cast<double>(value);
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        a.kind = FormatArg::Kind::Pointer;
    } else if constexpr (std::is_same_v<std::remove_cv_t<T>, const char*> ||
                         std::is_same_v<std::remove_cv_t<T>, char*>) {
        // A null C string prints as printf prints it instead of reading address zero.
        a.kind = FormatArg::Kind::String;
        a.s = value ? std::string_view(value) : std::string_view("(null)");
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        a.kind = FormatArg::Kind::String;
        a.s = std::string_view(value);
    } else if constexpr (std::is_pointer_v<D>) {
        a.kind = FormatArg::Kind::Pointer;
        a.p = static_cast<const void*>(value);
    } else {
        static_assert(sizeof(T) == 0, "type cannot be formatted");
    }
    return a;
}

template <typename... Args>
std::string formatString(std::string_view format, const Args&... args) {
    return formatChecked(format, std::vector<FormatArg>{toFormatArg(args)...});
}

}  // namespace engine
