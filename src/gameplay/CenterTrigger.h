#pragma once
#include "platform/core/Component.h"

namespace hopspire {

// A camera zone in the middle of the tower: the frog's entry hands the picture back to the
// main follow camera.
class CenterTrigger : public engine::Component {
public:
    void onTriggerEnter2D(engine::Collider2D& other) override;
};

} // namespace hopspire
