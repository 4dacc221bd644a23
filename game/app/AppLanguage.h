// AppLanguage: the localisation service. It knows the languages and font families (from
// "languages/list.xml" and "fonts/list.xml"), decides the current language (the stored
// choice, else the device language when listed, else English), loads that language's
// string table and answers texts, font files and ready labels. Every lookup falls back:
// the key as text, "fonts/LilitaOne.ttf" as font, "english" as language name. Nothing is
// loaded until `init` runs, which the game's own flow never calls.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace engine {
class Label;
}

namespace mq {

class AppLanguage {
public:
    // Language codes shared with the device's report of its language.
    enum LanguageId : int32_t {
        English = 0, Chinese, French, Italian, German, Spanish, Dutch, Russian, Korean,
        Japanese, Hungarian, Portuguese, Arabic, Norwegian, Polish, Turkish, Ukrainian,
        Romanian, Bulgarian, Belarusian,
    };

    struct Language {
        std::string iso2;
        std::string lang;           // name used in file names and as the stored choice
        bool isDefault = false;     // "default" present; not used by any operation
        bool externalFonts = false; // needs fonts from the writable directory
        LanguageId type = English;
    };

    struct Font {
        std::string name;
        std::string defaultPath;
        std::map<std::string, std::string> extras;  // language name → font file
    };

    static AppLanguage* getInstance();

    void init();

    std::string getString(std::string section, std::string key) const;
    // A new autoreleased label, or null when no label can be made. An empty `key` makes
    // `section` itself the text.
    static engine::Label* getLabel(std::string fontName, float fontSize, std::string section,
                                   std::string key);
    std::string getFontFamily(std::string name) const;
    std::string getFontFamily(std::string name, LanguageId lang) const;
    std::string getLanguageString() const;
    std::string getLanguageString(LanguageId lang) const;
    LanguageId getLanguage() const { return language; }
    void setLanguage(LanguageId lang);
    LanguageId getDefaultDeviceLanguage() const;
    LanguageId getDeviceLanguage() const;
    bool defaultDeviceLanguageRequireAssets() const;
    bool userHasDefinedLanguage() const;
    bool isExternalFont(LanguageId lang) const;
    std::string getFontsAssetsFolder(LanguageId lang) const;
    bool verifyLoadedFonts(LanguageId lang) const;
    void detectCurrentLanguage();
    void loadLanguage();

    // The identifier of an ISO 639-1 code, by its first two characters.
    static LanguageId languageIdForCode(const std::string& iso2);

    const std::vector<Language>& getLanguages() const { return languages; }
    const std::vector<Font>& getFonts() const { return fonts; }
    // Forgets everything loaded: a new, empty service (tests).
    void resetForTests();

private:
    AppLanguage() = default;

    LanguageId language = English;
    engine::ValueMap strings;
    std::vector<Language> languages;  // reverse file order
    std::vector<Font> fonts;          // reverse file order
};

}  // namespace mq
