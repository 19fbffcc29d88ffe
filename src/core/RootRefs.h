#pragma once
#include "core/PublishChannel.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
class VirtualCamera;
} // namespace engine

namespace hopspire {

// The root component as the rooms below the start-up see it (Game::root): the objects the
// layers and the scene curtain hang under, the follow cameras and the publishing channel.
// The start-up's Root fills it from the root template.
class RootRefs : public engine::Component {
public:
    engine::Ref<engine::SceneObject> UIRoot;
    engine::Ref<engine::SceneObject> curtain;
    engine::Ref<engine::VirtualCamera> virtualCam;
    engine::Ref<engine::VirtualCamera> nearCam;
    engine::Ref<engine::VirtualCamera> rightCam;
    engine::Ref<engine::VirtualCamera> leftCam;
    PublishChannel SDKChannel = PublishChannel::Android;
};

} // namespace hopspire
