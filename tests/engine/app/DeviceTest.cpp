// What the host reports about the device: density and language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/app/Device.h"
#include "engine/app/LaunchOptions.h"

namespace {

using engine::Device;

// The language is the part before the first "_", "-", "." or "@", in lower case. It counts only if
// made of letters in a plausible number: "fil" passes, while "e1" has a digit and "english" is too
// long. "C" and "POSIX" name no language and give an empty code.
TEST(DeviceLanguage, LocaleNamesGiveTheirLanguageCode) {
    struct Case {
        const char* locale;
        const char* code;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "de"}, {"fr", "fr"},   {"pt_BR", "pt"},      {"EN_us.utf8", "en"},
        {"fil_PH", "fil"},     {"sr@latin", "sr"}, {"zh-Hans", "zh"}, {"C", ""},
        {"POSIX", ""},         {"C.UTF-8", ""}, {"", ""},             {"e1_US", ""},
        {"english_US", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(Device::languageFromLocale(c.locale), c.code);
    }
}

// Changes LANG and the host's language code, both shared by the whole process, and puts the
// environment back afterwards. The optional keeps an unset LANG apart from an empty one.
class DeviceLanguageFromEnvironment : public testing::Test {
protected:
    void SetUp() override {
        // The text is copied, because a later setenv() may invalidate the pointer that getenv()
        // returned.
        if (const char* lang = std::getenv("LANG")) saved = lang;
        // A code set by the host takes precedence over LANG and would hide the values the test
        // puts there.
        Device::clearLanguageCode();
    }
    void TearDown() override {
        if (saved) {
            setenv("LANG", saved->c_str(), 1);
        } else {
            unsetenv("LANG");
        }
        Device::clearLanguageCode();
    }
    std::optional<std::string> saved;
};

TEST_F(DeviceLanguageFromEnvironment, LangDecidesUnlessTheHostSetACode) {
    setenv("LANG", "it_IT.UTF-8", 1);
    EXPECT_EQ(Device::getLanguageCode(), "it");
    setenv("LANG", "C", 1);
    // LANG is looked at again on each call here, and a locale without a language falls back to
    // English, as does a missing variable.
    EXPECT_EQ(Device::getLanguageCode(), "en");
    unsetenv("LANG");
    EXPECT_EQ(Device::getLanguageCode(), "en");

    EXPECT_TRUE(Device::setLanguageCode("ES"));
    EXPECT_EQ(Device::getLanguageCode(), "es");
    // A refused code, seven letters or one, returns false and leaves the earlier "es" in force.
    EXPECT_FALSE(Device::setLanguageCode("spanish"));
    EXPECT_FALSE(Device::setLanguageCode("e"));
    EXPECT_EQ(Device::getLanguageCode(), "es");
}

TEST(DeviceDensity, DefaultsTo480AndKeepsWhatTheHostSets) {
    EXPECT_EQ(Device::getDPI(), 480);
    Device::setDPI(160);
    EXPECT_EQ(Device::getDPI(), 160);
    // The density is process-wide, so the default is put back for tests that run later.
    Device::setDPI(Device::kDefaultDPI);
}

TEST(LaunchOptions, StartNamesRoundTrip) {
    using Start = engine::LaunchOptions::Start;
    EXPECT_EQ(engine::LaunchOptions::parseStart("splash"), Start::Splash);
    EXPECT_EQ(engine::LaunchOptions::parseStart("game"), Start::Game);
    EXPECT_EQ(engine::LaunchOptions::parseStart("start"), Start::StartPage);
    // Names are matched with their case, and an unknown or empty one gives no value rather than a
    // default start.
    EXPECT_EQ(engine::LaunchOptions::parseStart("Game"), std::nullopt);
    EXPECT_EQ(engine::LaunchOptions::parseStart(""), std::nullopt);
    EXPECT_EQ(engine::LaunchOptions::startName(Start::Game), "game");
    EXPECT_EQ(engine::LaunchOptions::startName(Start::Splash), "splash");
    EXPECT_EQ(engine::LaunchOptions::startName(Start::StartPage), "start");
    // Nothing has set launch options here, so these are the defaults: the splash screen and no
    // autoplay.
    EXPECT_EQ(engine::LaunchOptions::current().start, Start::Splash);
    EXPECT_FALSE(engine::LaunchOptions::current().autoplay);
}

}  // namespace
