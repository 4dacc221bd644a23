/*
 * Holds the screen density and works out the language code. An accepted override wins; otherwise
 * the LANG variable is parsed, and English is the fallback. Both settings are plain globals
 * without locking.
 */
#include "engine/app/Device.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace engine {

namespace {
int dpiValue = Device::kDefaultDPI;
std::optional<std::string> languageOverride;

// The cast matters because passing a negative char to isalpha is undefined behaviour.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

std::string lowerCode(std::string_view code) {
    std::string out;
    for (char c : code) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

bool isLanguageCode(std::string_view code) {
    if (code.size() < 2 || code.size() > 3) return false;
    for (char c : code) {
        if (!isLetter(c)) return false;
    }
    return true;
}
}  // namespace

int Device::getDPI() { return dpiValue; }

void Device::setDPI(int dpi) { dpiValue = dpi; }

std::string Device::languageFromLocale(std::string_view locale) {
    // Measures the leading run of letters: "pt_BR.UTF-8" stops at the underscore and gives "pt",
    // while "en1" is refused for its digit.
    std::size_t end = 0;
    while (end < locale.size() && isLetter(locale[end])) ++end;
    // The code must be followed by nothing or by a territory / codeset / modifier mark.
    if (end < locale.size() && locale[end] != '_' && locale[end] != '-' && locale[end] != '.' &&
        locale[end] != '@') {
        return "";
    }
    const std::string_view code = locale.substr(0, end);
    // A locale of "C" has one letter, fails here, and so ends up as "en" in getLanguageCode().
    if (!isLanguageCode(code)) return "";
    return lowerCode(code);
}

std::string Device::getLanguageCode() {
    if (languageOverride) return *languageOverride;
    const char* lang = std::getenv("LANG");
    const std::string code = lang ? languageFromLocale(lang) : std::string();
    return code.empty() ? std::string("en") : code;
}

bool Device::setLanguageCode(std::string_view code) {
    // A refused code leaves any earlier override in place.
    if (!isLanguageCode(code)) return false;
    languageOverride = lowerCode(code);
    return true;
}

void Device::clearLanguageCode() { languageOverride.reset(); }

}  // namespace engine
