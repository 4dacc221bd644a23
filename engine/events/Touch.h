// Touch: one finger on the screen, from the moment it goes down until it is lifted or
// cancelled. Locations are in design units with y up (the host converts window pixels
// through the render view). The dispatcher creates and moves touches; listeners only read
// them. It does not keep a history beyond the previous and the first location.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/RefCounted.h"

namespace engine {

class Touch : public RefCounted {
public:
    // A touch that went down at `location`; autoreleased.
    static Touch* create(int id, Vec2 location);

    // The platform's id of the finger; ids are reused once a touch has ended.
    int getId() const { return id; }
    Vec2 getLocation() const { return location; }
    // Location before the last move (the start location until the touch moves).
    Vec2 getPreviousLocation() const { return previousLocation; }
    Vec2 getStartLocation() const { return startLocation; }
    // Movement of the last move.
    Vec2 getDelta() const { return location - previousLocation; }

    // Records a new location (the previous one moves to getPreviousLocation()).
    void moveTo(Vec2 newLocation);

private:
    friend class Factory;
    Touch(int touchId, Vec2 at) : id(touchId), location(at), previousLocation(at), startLocation(at) {}
    int id;
    Vec2 location;
    Vec2 previousLocation;
    Vec2 startLocation;
};

}  // namespace engine
