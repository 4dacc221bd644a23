// The shipped language, font and English text files: loaded as the localisation service
// loads them, every text the game shows has an English entry in its section.
#include <gtest/gtest.h>

#include "engine/core/FileUtils.h"
#include "game/app/AppLanguage.h"
#include "support/EngineFixture.h"

namespace {

class ShippedTextsTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::FileUtils::getInstance().setResourceRoot(PEBBLE_RESOURCE_DIR);
        service = mq::AppLanguage::getInstance();
        service->resetForTests();
    }
    void TearDown() override {
        service->resetForTests();
        EngineFixture::TearDown();
    }
    mq::AppLanguage* service = nullptr;
};

TEST_F(ShippedTextsTest, EveryTextTheGameShowsIsInTheEnglishFile) {
    service->init();
    EXPECT_EQ(service->getLanguageString(), "english");
    EXPECT_EQ(service->getFontFamily("fonts/LilitaOne.ttf"), "fonts/LilitaOne.ttf");
    EXPECT_EQ(service->getString("levels", "World 1 : Forest"), "World 1: Forest");

    // A translation equal to its key cannot be told from a missing one through the
    // service, so the keys are looked up in the file itself.
    const engine::ValueMap english = engine::FileUtils::getInstance().getValueMapFromFile("languages/english.xml");
    struct Case {
        const char* section;
        const char* key;
    };
    for (const Case& c : {Case{"game-messages", "SWIPE UP"}, Case{"game-messages", "SWIPE DOWN"},
                          Case{"game-messages", "NOW RUN"}, Case{"levels", "STOP DEMO"},
                          Case{"levels", "GAME OVER"}, Case{"levels", "World 1 : Forest"},
                          Case{"interface-levels", "PLAY DEMO"}, Case{"interface-levels", "World 1:Forest"}}) {
        const auto section = english.find(c.section);
        ASSERT_NE(section, english.end()) << c.section;
        const engine::ValueMap& texts = section->second.asValueMap();
        const auto text = texts.find(c.key);
        ASSERT_NE(text, texts.end()) << c.section << "/" << c.key;
        EXPECT_FALSE(text->second.asString().empty()) << c.key;
    }
}

}  // namespace
