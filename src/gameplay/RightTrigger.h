#pragma once
#include "platform/core/Component.h"

namespace hopspire {

// A camera zone on the right of the tower: the frog's entry hands the picture to the right
// side camera, which then follows it.
class RightTrigger : public engine::Component {
public:
    void onTriggerEnter2D(engine::Collider2D& other) override;
};

} // namespace hopspire
