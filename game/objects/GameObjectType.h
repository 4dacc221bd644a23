// What a collision with a game object means, and the life state of a game object. Both
// are stored as 32-bit integers; the numbers are part of the data (level files name the
// type by text, see getGameObjectType) and of the tree dumps. No behaviour lives here.
#pragma once

#include <cstdint>

enum class GameObjectType : int32_t {
    Decoration = 0,  // nothing happens
    Obstacle = 1,    // ends the run
    Secret = 2,      // nothing happens; also every unknown type name in a level file
    Pickup = 3,      // collected
};

enum class ObjectState : int32_t {
    Active = 0,     // set up and in play
    Created = 7,    // constructed, not yet set up
    PickedUp = 8,   // a collected pickup playing its effect
    Finished = 9,   // the game layer removes the object at the end of its frame
};
