#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/physics/RaycastHit2D.h"

#include <cstdint>
#include <optional>

namespace engine {
class Rigidbody2D;
}

namespace hopspire {

// Sits on the frog: measures its height above the "Ground" layer every physics step,
// announces each change and, after a long fall that ends below the return position, asks
// the HUD to offer a return token.
class PlayerPhysicCheck : public engine::Component {
public:
    // Downward height changes since the last rise before a fall counts as long.
    static constexpr float kLongFallSteps = 50;

    // Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14.
    static std::int32_t roundHeight(float distance);

    void awake() override;
    void start() override;
    void fixedUpdate(float dt) override;

    std::int32_t height() const { return _height; }
    float dropCount() const { return _dropHeigh; }
    bool recordingFall() const { return _startRecordPos; }
    const std::optional<engine::RaycastHit2D>& lastHit() const { return _hit; }

private:
    void _measure();
    void _checkLongFall();

    std::optional<engine::RaycastHit2D> _hit;
    unsigned _layer = 0;
    std::int32_t _height = 0;
    std::int32_t _lastHeight = 0;
    float _dropHeigh = 0;
    bool _startRecordPos = false;
    engine::Ref<engine::Rigidbody2D> _rb;
};

} // namespace hopspire
