// Localisation: fallbacks with nothing loaded, list-file order rules, and the choice of
// the current language.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/Device.h"
#include "engine/core/FileUtils.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Label.h"
#include "game/app/AppLanguage.h"
#include "support/EngineFixture.h"

namespace {

using mq::AppLanguage;
using testing_support::EngineFixture;

// Checks how one AppLanguage instance turns list files, the device language and a stored choice
// into a current language, texts and font paths. That instance is shared by the whole process, so
// it is reset before and after each test, and the user defaults are reloaded along with it. A test
// writes its list files, sets the device code or the stored choice, and only then calls init(),
// which reads all of them. Tests that skip init() see the bare fallbacks, and a second init()
// inside a test follows another reset.
class AppLanguageTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::UserDefault::getInstance().reload();
        service = AppLanguage::getInstance();
        service->resetForTests();
        engine::Device::setLanguageCode("en");
        // The fallback font has to exist in the test's own resource root, because labels are built
        // from it. copy_file() without options throws when the target already exists, so this
        // relies on a root that does not hold the font yet.
        const std::filesystem::path font =
            std::filesystem::path(PEBBLE_RESOURCE_DIR) / "fonts" / "LilitaOne.ttf";
        std::filesystem::create_directories(resourceRoot / "fonts");
        std::filesystem::copy_file(font, resourceRoot / "fonts" / "LilitaOne.ttf");
    }
    void TearDown() override {
        service->resetForTests();
        engine::UserDefault::getInstance().reload();
        EngineFixture::TearDown();
    }

    // Each odd entry here serves one rule: the second "de" differs from the first in name and in
    // its font flag, so a test can tell which one answered, and the last language has no code at
    // all. Only the lists and two text files are written. The german and chinese font files named
    // in the lists are not created, and one test depends on the chinese one being absent.
    void writeLists() {
        writeResource("languages/list.xml", R"(<plist><array>
  <dict><key>iso2</key><string>en</string><key>lang</key><string>english</string><key>default</key><true/></dict>
  <dict><key>iso2</key><string>de</string><key>lang</key><string>german</string></dict>
  <dict><key>iso2</key><string>de</string><key>lang</key><string>deutsch</string><key>external-fonts</key><true/></dict>
  <dict><key>iso2</key><string>zh-Hans</string><key>lang</key><string>chinese</string><key>external-fonts</key><true/></dict>
  <dict><key>lang</key><string>no-code</string></dict>
</array></plist>)");
        writeResource("fonts/list.xml", R"(<plist><array>
  <dict><key>name</key><string>title</string><key>default</key><string>fonts/first.ttf</string></dict>
  <dict><key>name</key><string>title</string><key>default</key><string>fonts/LilitaOne.ttf</string>
    <key>extras</key><array>
      <dict><key>lang</key><string>german</string><key>path</key><string>fonts/german-a.ttf</string></dict>
      <dict><key>lang</key><string>german</string><key>path</key><string>fonts/german-b.ttf</string></dict>
      <dict><key>lang</key><string>chinese</string><key>path</key><string>fonts/missing-chinese.ttf</string></dict>
    </array></dict>
</array></plist>)");
        writeResource("languages/english.xml", R"(<plist><dict>
  <key>levels</key><dict><key>World 1 : Forest</key><string>Forest</string><key>count</key><integer>7</integer></dict>
  <key>broken</key><string>not a section</string>
</dict></plist>)");
        writeResource("languages/german.xml", R"(<plist><dict>
  <key>game-messages</key><dict><key>NOW RUN</key><string>JETZT LAUFEN</string></dict>
</dict></plist>)");
    }

    AppLanguage* service = nullptr;
};

// No init() runs here, so a text lookup hands back its own key and a font lookup gives the
// built-in path whatever the family name.
TEST_F(AppLanguageTest, WithNothingLoadedEveryLookupFallsBack) {
    EXPECT_EQ(service->getString("levels", "World 1 : Forest"), "World 1 : Forest");
    EXPECT_EQ(service->getFontFamily("anything"), "fonts/LilitaOne.ttf");
    EXPECT_EQ(service->getLanguageString(), "english");
    EXPECT_EQ(service->getLanguage(), AppLanguage::English);

    engine::Label* label = AppLanguage::getLabel("fonts/LilitaOne.ttf", 34, "33/100", "");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "33/100");
    EXPECT_EQ(label->getFontFile(), "fonts/LilitaOne.ttf");

    // "levels" is also used as a section name elsewhere, but passed in this position it is still
    // shown as plain text.
    engine::Label* sectionText = AppLanguage::getLabel("fonts/LilitaOne.ttf", 20, "levels", "");
    ASSERT_NE(sectionText, nullptr);
    EXPECT_EQ(sectionText->getString(), "levels");
}

TEST_F(AppLanguageTest, CodesMapByTheirFirstTwoLetters) {
    struct Case {
        const char* code;
        AppLanguage::LanguageId id;
    };
    // The rest of a code after two letters is ignored, so "zh-Hant" and "zh" agree and "nb_NO" is
    // read as "nb". Matching is case-sensitive: "DE" is not "de" and ends at English, as do the
    // unknown "xx" and the too short "d".
    const Case cases[] = {
        {"zh-Hant", AppLanguage::Chinese}, {"zh", AppLanguage::Chinese}, {"be", AppLanguage::Belarusian},
        {"nb_NO", AppLanguage::Norwegian}, {"en", AppLanguage::English}, {"DE", AppLanguage::English},
        {"xx", AppLanguage::English},      {"", AppLanguage::English},   {"d", AppLanguage::English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(AppLanguage::languageIdForCode(c.code), c.id);
    }
}

TEST_F(AppLanguageTest, ListOrderRulesAfterInit) {
    writeLists();
    service->init();
    // The four are en, de, de and zh-Hans: a repeated code is kept in the list and not merged.
    EXPECT_EQ(service->getLanguages().size(), 4u);  // the entry without "iso2" is skipped
    // Two entries with the same code: the first in the file answers.
    EXPECT_EQ(service->getLanguageString(AppLanguage::German), "german");
    // Only the second "de" entry carries the external-fonts flag, so false confirms that the flag,
    // like the name, is taken from the first one.
    EXPECT_FALSE(service->isExternalFont(AppLanguage::German));
    // Two families of one name: the last in the file decides; among its extras for one
    // language the first in the file wins.
    EXPECT_EQ(service->getFontFamily("title", AppLanguage::English), "fonts/LilitaOne.ttf");
    // The path comes straight from the list: writeLists() creates no such file, and the lookup
    // still returns it.
    EXPECT_EQ(service->getFontFamily("title", AppLanguage::German), "fonts/german-a.ttf");
    // No family is called "other", so the built-in path is returned even for a language that has
    // extras elsewhere.
    EXPECT_EQ(service->getFontFamily("other", AppLanguage::German), "fonts/LilitaOne.ttf");
    EXPECT_EQ(service->getFontsAssetsFolder(AppLanguage::German), "fonts/german");
}

TEST_F(AppLanguageTest, DeviceLanguageIsFollowedWhenListedAndNothingIsStored) {
    writeLists();
    engine::Device::setLanguageCode("de");
    service->init();
    EXPECT_EQ(service->getLanguage(), AppLanguage::German);
    EXPECT_EQ(service->getString("game-messages", "NOW RUN"), "JETZT LAUFEN");
    // Following the device does not count as a choice by the user, so a later start can follow a
    // changed device language.
    EXPECT_FALSE(service->userHasDefinedLanguage());

    // The same service is started a second time, so the German state has to be cleared before
    // init() reads the new device code.
    service->resetForTests();
    engine::Device::setLanguageCode("fr");  // not in the list
    service->init();
    EXPECT_EQ(service->getLanguage(), AppLanguage::English);
    EXPECT_EQ(service->getString("levels", "World 1 : Forest"), "Forest");
    // The file holds an integer here, and the lookup delivers it as text.
    EXPECT_EQ(service->getString("levels", "count"), "7");
    // "broken" is a plain string where a section is expected. The lookup treats it like a missing
    // section and returns the key.
    EXPECT_EQ(service->getString("broken", "x"), "x");
}

TEST_F(AppLanguageTest, StoredChoiceWinsOverTheDevice) {
    writeLists();
    engine::Device::setLanguageCode("de");
    // The stored value is the language's name from the list, not its two-letter code. It has to be
    // in place before init().
    engine::UserDefault::getInstance().setStringForKey("appLanguage", "english");
    service->init();
    EXPECT_TRUE(service->userHasDefinedLanguage());
    EXPECT_EQ(service->getLanguage(), AppLanguage::English);

    // The device still says "de" here, yet the result is English: a stored name that matches no
    // entry leads to the default language and not back to the device's.
    engine::UserDefault::getInstance().setStringForKey("appLanguage", "klingon");
    service->resetForTests();
    service->init();
    EXPECT_EQ(service->getLanguage(), AppLanguage::English);
}

TEST_F(AppLanguageTest, LanguageNeedingMissingExternalFontsFallsBackToEnglish) {
    writeLists();
    // "zh" selects the listed "zh-Hans" entry, since both map to Chinese. That entry needs
    // external fonts, and its title font is missing.
    engine::Device::setLanguageCode("zh");
    service->init();
    EXPECT_EQ(service->getLanguage(), AppLanguage::English);
    const auto& paths = engine::FileUtils::getInstance().getSearchPaths();
    ASSERT_FALSE(paths.empty());
    // The folder for the Chinese fonts is the last search path although English ended up as the
    // language, so the path is added before the fallback and stays.
    EXPECT_EQ(paths.back(), engine::FileUtils::getInstance().getWritablePath() + "fonts/chinese");
}

TEST_F(AppLanguageTest, SetLanguageStoresTheChoiceAndReloadsTexts) {
    writeLists();
    service->init();
    // The texts change without another init(): setLanguage() loads the german file itself.
    service->setLanguage(AppLanguage::German);
    EXPECT_EQ(service->getString("game-messages", "NOW RUN"), "JETZT LAUFEN");
    // Reloading first makes sure the value read next was really saved and is not just the copy
    // held in memory.
    engine::UserDefault::getInstance().reload();
    EXPECT_EQ(engine::UserDefault::getInstance().getStringForKey("appLanguage"), "german");
}

}  // namespace
