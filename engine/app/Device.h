// Device: what the host tells the game about the machine it runs on: the screen density
// in dots per inch and the device language. The host sets them at start-up (--dpi, the
// system locale); it does not probe hardware itself.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Device {
public:
    static constexpr int kDefaultDPI = 480;

    // Screen density in dots per inch (default 480).
    static int getDPI();
    static void setDPI(int dpi);

    // Device language as a lower-case ISO 639 code ("en", "de", "fil"). Unless the host
    // set one, it comes from $LANG ("de_DE.UTF-8" gives "de"); "en" when that is unset,
    // "C"/"POSIX" or not a language code.
    static std::string getLanguageCode();
    // Sets the code; a text that is not 2 or 3 letters is refused (returns false) and the
    // previous setting stays.
    static bool setLanguageCode(std::string_view code);
    // Forgets a code set by the host, so that $LANG decides again.
    static void clearLanguageCode();

    // The language part of a locale name ("pt_BR.UTF-8" gives "pt"), or "" when the
    // name does not start with a 2 or 3 letter code.
    static std::string languageFromLocale(std::string_view locale);
};

}  // namespace engine
