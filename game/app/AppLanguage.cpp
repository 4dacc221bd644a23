/*
 * Turns two list files into in-memory tables of fonts and languages, picks the current language,
 * and answers text and font lookups from them. `init` fills both tables, then detects the
 * language, makes external fonts reachable if that language needs them, and loads its string table
 * last. Both tables are held in reverse file order and most lookups walk them backwards, so
 * entries are visited in file order. The current `language` links the parts: string file, font
 * choice and stored setting all derive from it through the language's listed name.
 */
#include "game/app/AppLanguage.h"

#include <array>
#include <utility>

#include "engine/app/Device.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Label.h"

namespace mq {

namespace {

constexpr const char* kDefaultFont = "fonts/LilitaOne.ttf";
constexpr const char* kDefaultLanguageName = "english";
constexpr const char* kLanguageKey = "appLanguage";
// Stands for "no choice made": it is the fallback for a missing key, so an absent setting and this
// stored word are treated alike.
constexpr const char* kFollowDevice = "deviceLanguage";

// Codes in identifier order; English (0) is every code not listed.
constexpr std::array<const char*, 20> kCodes = {
    "",   "zh", "fr", "it", "de", "es", "nl", "ru", "ko", "ja",
    "hu", "pt", "ar", "nb", "pl", "tr", "uk", "ro", "bg", "be",
};

// Required string keys are checked; an entry without them is skipped with a log line.
bool hasString(const engine::ValueMap& map, const char* key) {
    // The type is tested as well as the presence, so a key holding a number or a dictionary also
    // counts as missing.
    auto found = map.find(key);
    return found != map.end() && found->second.getType() == engine::Value::Type::String;
}

}  // namespace

AppLanguage* AppLanguage::getInstance() {
    // Created on first use and not deleted here, so the pointer can be kept by callers.
    static AppLanguage* instance = new AppLanguage();
    return instance;
}

// Assigns over the existing object, so pointers from `getInstance` stay valid. The choice held in
// `UserDefault` is not cleared.
void AppLanguage::resetForTests() { *this = AppLanguage(); }

AppLanguage::LanguageId AppLanguage::languageIdForCode(const std::string& iso2) {
    // Only two characters count, and case matters: "pt-BR" becomes "pt", found at index 11, which
    // is `Portuguese`, while "PT" ends as English. The cast relies on `kCodes` and `LanguageId`
    // having the same order.
    const std::string prefix = iso2.substr(0, 2);
    for (std::size_t id = 1; id < kCodes.size(); ++id) {
        if (prefix == kCodes[id]) return static_cast<LanguageId>(id);
    }
    return English;
}

void AppLanguage::init() {
    engine::FileUtils& files = engine::FileUtils::getInstance();

    // Clearing first lets `init` run again without doubling the entries.
    fonts.clear();
    const engine::ValueVector fontList = files.getValueVectorFromFile("fonts/list.xml");
    for (auto it = fontList.rbegin(); it != fontList.rend(); ++it) {
        const engine::ValueMap& entry = it->asValueMap();
        if (!hasString(entry, "name") || !hasString(entry, "default")) {
            engine::debugLog("fonts/list.xml: a font without \"name\" or \"default\" is skipped");
            continue;
        }
        Font font;
        font.name = entry.at("name").asString();
        font.defaultPath = entry.at("default").asString();
        if (auto extras = entry.find("extras"); extras != entry.end()) {
            const engine::ValueVector& list = extras->second.asValueVector();
            // Walking backwards with plain assignment means that, when a language is repeated
            // within one font, the pair nearest the top of the file is written last and wins.
            for (auto extra = list.rbegin(); extra != list.rend(); ++extra) {
                const engine::ValueMap& pair = extra->asValueMap();
                if (!hasString(pair, "lang") || !hasString(pair, "path")) continue;
                font.extras[pair.at("lang").asString()] = pair.at("path").asString();
            }
        }
        fonts.push_back(std::move(font));
    }

    languages.clear();
    const engine::ValueVector languageList = files.getValueVectorFromFile("languages/list.xml");
    for (auto it = languageList.rbegin(); it != languageList.rend(); ++it) {
        const engine::ValueMap& entry = it->asValueMap();
        if (!hasString(entry, "iso2") || !hasString(entry, "lang")) {
            engine::debugLog("languages/list.xml: a language without \"iso2\" or \"lang\" is skipped");
            continue;
        }
        Language entryLanguage;
        entryLanguage.iso2 = entry.at("iso2").asString();
        entryLanguage.lang = entry.at("lang").asString();
        entryLanguage.type = languageIdForCode(entryLanguage.iso2);
        // Presence alone sets these two flags; the value under the key is not looked at.
        entryLanguage.isDefault = entry.count("default") > 0;
        entryLanguage.externalFonts = entry.count("external-fonts") > 0;
        languages.push_back(std::move(entryLanguage));
    }

    // Needs `languages` filled, since both the stored name and the device language are looked up
    // there.
    detectCurrentLanguage();
    if (isExternalFont(language)) {
        // The folder must be on the search path before the fonts are verified, because
        // verification opens them by their listed paths.
        files.addSearchPath(engine::formatString("%s%s", files.getWritablePath(),
                                                 getFontsAssetsFolder(language)));
        // The fallback changes only the language in memory; the stored choice is kept, so a later
        // `init` tries it again.
        if (!verifyLoadedFonts(language)) language = English;
    }
    // Comes last because the check above may have switched the language to English.
    loadLanguage();
}

std::string AppLanguage::getString(std::string section, std::string key) const {
    auto found = strings.find(section);
    if (found == strings.end()) return key;
    const engine::ValueMap& table = found->second.asValueMap();
    auto text = table.find(key);
    return text == table.end() ? key : text->second.asString();
}

engine::Label* AppLanguage::getLabel(std::string fontName, float fontSize, std::string section,
                                     std::string key) {
    AppLanguage* service = getInstance();
    const std::string text = key.empty() ? section : service->getString(section, key);
    // Labels have their natural size and lay lines out from the left.
    return engine::Label::createWithTTF(text, service->getFontFamily(fontName), fontSize);
}

std::string AppLanguage::getFontFamily(std::string name) const {
    return getFontFamily(std::move(name), language);
}

// Every matching family is looked at: the last one in the file decides.
std::string AppLanguage::getFontFamily(std::string name, LanguageId lang) const {
    std::string result = kDefaultFont;
    const std::string languageName = getLanguageString(lang);
    for (auto font = fonts.rbegin(); font != fonts.rend(); ++font) {
        if (font->name != name) continue;
        auto extra = font->extras.find(languageName);
        // There is no break, so a later family of the same name replaces the result, even when
        // only the earlier one had a file for this language.
        result = extra != font->extras.end() ? extra->second : font->defaultPath;
    }
    return result;
}

std::string AppLanguage::getLanguageString() const { return getLanguageString(language); }

std::string AppLanguage::getLanguageString(LanguageId lang) const {
    for (auto entry = languages.rbegin(); entry != languages.rend(); ++entry) {
        // The first listed entry with this identifier wins, unlike the font lookup, where the last
        // does.
        if (entry->type == lang) return entry->lang;
    }
    return kDefaultLanguageName;
}

void AppLanguage::setLanguage(LanguageId lang) {
    // Set before storing, since `getLanguageString` reads it. The listed name is what gets stored,
    // not the number, and `detectCurrentLanguage` matches against that name.
    language = lang;
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setStringForKey(kLanguageKey, getLanguageString());
    store.flush();
    loadLanguage();
}

AppLanguage::LanguageId AppLanguage::getDefaultDeviceLanguage() const {
    // Gives the device's language even if it is not listed; `getDeviceLanguage` adds that check.
    return languageIdForCode(engine::Device::getLanguageCode());
}

AppLanguage::LanguageId AppLanguage::getDeviceLanguage() const {
    const LanguageId device = getDefaultDeviceLanguage();
    for (const Language& entry : languages) {
        if (entry.type == device) return device;
    }
    return English;
}

bool AppLanguage::defaultDeviceLanguageRequireAssets() const {
    return isExternalFont(getDefaultDeviceLanguage());
}

bool AppLanguage::userHasDefinedLanguage() const {
    return engine::UserDefault::getInstance().getStringForKey(kLanguageKey, kFollowDevice) !=
           kFollowDevice;
}

bool AppLanguage::isExternalFont(LanguageId lang) const {
    for (auto entry = languages.rbegin(); entry != languages.rend(); ++entry) {
        if (entry->type == lang) return entry->externalFonts;
    }
    // An unlisted language counts as needing no external fonts.
    return false;
}

std::string AppLanguage::getFontsAssetsFolder(LanguageId lang) const {
    return engine::formatString("fonts/%s", getLanguageString(lang));
}

bool AppLanguage::verifyLoadedFonts(LanguageId lang) const {
    if (!isExternalFont(lang)) return true;
    for (auto font = fonts.rbegin(); font != fonts.rend(); ++font) {
        // Making a small label is the test that a font file can be used; one failing family
        // rejects the whole language.
        if (!engine::Label::createWithTTF("test", getFontFamily(font->name, lang), 10.0f)) {
            return false;
        }
    }
    return true;
}

void AppLanguage::detectCurrentLanguage() {
    const std::string stored =
        engine::UserDefault::getInstance().getStringForKey(kLanguageKey, kFollowDevice);
    if (!userHasDefinedLanguage()) {
        language = getDeviceLanguage();
        return;
    }
    // Stays in force when the stored name matches no listed language, for example after its entry
    // was removed from the list.
    language = English;
    for (auto entry = languages.rbegin(); entry != languages.rend(); ++entry) {
        if (entry->lang == stored) {
            language = entry->type;
            return;
        }
    }
}

void AppLanguage::loadLanguage() {
    // Replaces the whole table, so no strings of the previous language remain.
    strings = engine::FileUtils::getInstance().getValueMapFromFile("languages/" +
                                                                    getLanguageString() + ".xml");
}

}  // namespace mq
