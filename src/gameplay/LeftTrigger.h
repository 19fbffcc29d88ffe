#pragma once
#include "platform/core/Component.h"

namespace hopspire {

// A camera zone on the left of the tower: the frog's entry hands the picture to the left
// side camera, which then follows it.
class LeftTrigger : public engine::Component {
public:
    void onTriggerEnter2D(engine::Collider2D& other) override;
};

} // namespace hopspire
