#include "game/app/AppSceneDelegate.h"

#include <algorithm>
#include <vector>

#include "game/app/AppScene.h"

namespace mq {

AppSceneDelegate::AppSceneDelegate() { AppScene::getInstance()->addDelegate(this); }

AppSceneDelegate::~AppSceneDelegate() {
    // The listener may have been added more than once; no entry may outlive it.
    AppScene* scene = AppScene::getInstance();
    const std::vector<AppSceneDelegate*>& delegates = scene->getDelegates();
    while (std::find(delegates.begin(), delegates.end(), this) != delegates.end()) scene->removeDelegate(this);
}

}  // namespace mq
