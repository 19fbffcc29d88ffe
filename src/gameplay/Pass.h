#pragma once
#include "platform/core/Component.h"

namespace hopspire {

// The goal at the top: every entry of the frog opens the result layer.
class Pass : public engine::Component {
public:
    // Layer position of the result layer.
    static constexpr int kResultLayerIndex = 3;

    void onTriggerEnter2D(engine::Collider2D& other) override;
};

} // namespace hopspire
