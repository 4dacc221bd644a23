// StartPage: the menu page between the splash and a run: a blue background, the outline
// sprite for the idling character, a "PLAY DEMO" button in the middle of the screen and
// the world button ("World 1:Forest" with its progress bar) at the bottom centre. A press
// on either button makes the page leave and a game layer start, once: presses while the
// page is leaving are ignored.
#pragma once

#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/ui/Interface.h"
#include "game/ui/Outline3D.h"
#include "game/ui/RoundButton.h"
#include "game/ui/WorldButton.h"

class StartPage : public Interface {
public:
    // Button tags and what a press does.
    static constexpr int kTagPlay = 1;            // starts the game
    static constexpr int kTagDailySurvival = 2;   // logs only (no such button yet)
    static constexpr int kTagWorldSelect = 3;     // logs, then starts the game
    static constexpr int kTagLevelSelection = 4;  // logs only (no such button yet)
    static constexpr engine::Color4B kBackgroundColor{45, 100, 220, 255};

    // The page (autoreleased), or null when it cannot be made.
    static StartPage* createStartPage();
    ~StartPage() override;

    void setup();
    // The callback of every button: acts by the sender's tag.
    void btnPress(engine::Node* sender);
    // Leaves for a new game layer; nothing when the page is already leaving.
    void requestStartGame();
    // Places the buttons relative to the menu, whose origin is the window centre.
    void sizeDidChange();

    // The page is shown without switching anything on when it has come in.
    void layerWillAppear() override {}
    void layerDidAppear() override {}

    engine::Menu* getMenu() const { return menu; }
    RoundButton* getPlayButton() const { return playButton; }
    WorldButton* getWorldButton() const { return worldButton; }
    Outline3D* getOutline() const { return outline; }
    bool isLeaving() const { return leaving; }

    std::string_view getTypeName() const override { return "StartPage"; }

protected:
    StartPage();

private:
    // Children: the node tree owns them; null where a piece could not be made.
    engine::Menu* menu = nullptr;
    engine::MenuItem* cornerButtonLeft = nullptr;   // bottom-left slot, no button yet
    WorldButton* worldButton = nullptr;
    RoundButton* playButton = nullptr;
    engine::MenuItem* cornerButtonRight = nullptr;  // bottom-right slot, no button yet
    Outline3D* outline = nullptr;
    bool leaving = false;  // a press has started the game
};
