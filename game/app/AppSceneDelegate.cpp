#include "game/app/AppSceneDelegate.h"

#include "game/app/AppScene.h"

namespace mq {

AppSceneDelegate::AppSceneDelegate() { AppScene::getInstance()->addDelegate(this); }

AppSceneDelegate::~AppSceneDelegate() { AppScene::getInstance()->removeDelegate(this); }

}  // namespace mq
