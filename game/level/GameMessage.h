// GameMessage: a hint shown over the track when a block that carries one becomes active.
// A full-screen layer with a large outlined text in the lower part of the screen; swipe
// hints add an arrow and stay until animated out, a timed text fades away by itself. It
// does not decide when it is shown or replaced: the game layer does.
#pragma once

#include <string>

#include "engine/scene/Layer.h"

class GameMessage : public engine::Layer {
public:
    enum GameMessageGroup : int {
        GroupNone = 0,   // an unknown text: nothing is drawn
        GroupSwipe = 1,  // "SWIPE UP", "SWIPE DOWN": stay until the player swipes
        GroupTimed = 2,  // "NOW RUN": fades away by itself
    };
    enum MessageType : int { TypeNone = 0, TypeSwipeUp = 1, TypeNowRun = 2, TypeSwipeDown = 3 };

    static constexpr float kFadeInTime = 0.1f;     // seconds
    static constexpr float kFadeOutTime = 0.25f;   // seconds
    static constexpr float kTimedShowTime = 2.0f;  // seconds a timed text stays fully shown
    static constexpr float kFontSize = 160.0f;

    // An empty message (autoreleased), or null when the layer cannot be initialised.
    static GameMessage* createGameMessage();
    ~GameMessage() override;

    // Stores `text` and picks group and type; exact, case-sensitive texts.
    void setup(std::string text);
    // Builds what the group shows; opacity cascades so that text and arrow fade together.
    void build();
    void buildSwipe();
    void buildText();
    // Fades in, stays `seconds`, fades out, then removes itself.
    void animateWithTimeOut(float seconds);
    // Fades out from the current opacity, then removes itself.
    void animateOut();
    // Leaves the game layer's list and the node tree.
    void removeMessage();
    // Text and arrow stand at the new window's message point.
    void onFrameSizeChanged() override;

    int getMessageType() const { return messageType; }
    GameMessageGroup getGroup() const { return group; }
    const std::string& getText() const { return text; }

    std::string_view getTypeName() const override { return "GameMessage"; }
    // Adds "text", "group" and "messageType".
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

protected:
    friend class engine::Factory;
    GameMessage() = default;

private:
    // The outlined, shadowed text, its bottom centre at a quarter of the visible height.
    engine::Node* createTextLabel() const;

    int messageType = TypeNone;
    GameMessageGroup group = GroupNone;
    std::string text;  // as written in the level file; also its localisation key
};
