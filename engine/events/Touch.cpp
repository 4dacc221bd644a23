/*
 * Creates touches and moves them, keeping one step of history.
 */
#include "engine/events/Touch.h"

#include "engine/core/Factory.h"

namespace engine {

Touch* Touch::create(int id, Vec2 location) {
    return Factory::makeConstructed<Touch>(id, location);
}

void Touch::moveTo(Vec2 newLocation) {
    // Must come first, since the next line overwrites the old location.
    previousLocation = location;
    location = newLocation;
}

}  // namespace engine
