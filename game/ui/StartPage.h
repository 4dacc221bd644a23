// StartPage: the menu page between the splash and a run: a blue background, the idling 3D
// character on the right with its outline redrawn every frame, a "PLAY DEMO" button in the middle of the screen and
// the world button ("World 1:Forest" with its progress bar) at the bottom centre. A press
// on either button makes the page leave and a game layer start, once: presses while the
// page is leaving are ignored. Enter and Space press "PLAY DEMO", so that a keyboard
// alone can play.
#pragma once

#include "engine/events/EventListenerKeyboard.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/ui/Interface.h"
#include "game/ui/Outline3D.h"
#include "game/ui/RoundButton.h"
#include "game/runner/GameObject3D.h"
#include "game/ui/WorldButton.h"

class StartPage : public Interface {
public:
    // Button tags and what a press does.
    static constexpr int kTagPlay = 1;            // starts the game
    static constexpr int kTagDailySurvival = 2;   // logs only (no such button yet)
    static constexpr int kTagWorldSelect = 3;     // logs, then starts the game
    static constexpr int kTagLevelSelection = 4;  // logs only (no such button yet)
    static constexpr engine::Color4B kBackgroundColor{45, 100, 220, 255};
    // The character: its scale, its place as shares of the window, turned half towards
    // the viewer and to the left, idling.
    static constexpr float kModelScale = 4.0f;
    static constexpr float kModelX = 0.75f;
    static constexpr float kModelY = 0.35f;
    static constexpr float kModelTurnY = -45.0f;
    static constexpr int kIdleAnimation = 2;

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
    // Lays the page out again for the new window: background, character, menu, buttons.
    void onFrameSizeChanged() override;
    // Redraws the character's outline.
    void update(float dt) override;

    // The page is shown without switching anything on when it has come in.
    void layerWillAppear() override {}
    void layerDidAppear() override {}

    engine::Menu* getMenu() const { return menu; }
    RoundButton* getPlayButton() const { return playButton; }
    WorldButton* getWorldButton() const { return worldButton; }
    Outline3D* getOutline() const { return outline; }
    GameObject3D* getHeadModel() const { return headModel; }
    bool isLeaving() const { return leaving; }

    std::string_view getTypeName() const override { return "StartPage"; }

protected:
    friend class engine::Factory;
    StartPage();

private:
    // Children: the node tree owns them; null where a piece could not be made.
    engine::Menu* menu = nullptr;
    engine::LayerColor* background = nullptr;
    engine::MenuItem* cornerButtonLeft = nullptr;   // bottom-left slot, no button yet
    WorldButton* worldButton = nullptr;
    RoundButton* playButton = nullptr;
    engine::MenuItem* cornerButtonRight = nullptr;  // bottom-right slot, no button yet
    Outline3D* outline = nullptr;
    GameObject3D* headModel = nullptr;  // the idling character
    bool leaving = false;  // a press has started the game
    engine::Ref<engine::EventListenerKeyboard> keyListener;  // Enter and Space press PLAY DEMO
};
