#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <optional>

namespace engine {
class Rigidbody2D;
class SceneObject;
class SpriteRenderer;
} // namespace engine

namespace hopspire {

class BaseData;
class CharacterContainer;
class PlayerController;
class PlayerPhysicCheck;

// Sits on the frog and writes the climb's story into the stats every physics step: falls
// (a landing lower than where the frog last stood, in the height check's units), time and
// jumps per floor, the floors' splits, the frog's track for the ghost. It also moves the
// ghost of the best climb: a translucent frog behind this one, at the best climb's place at
// the same step of its clock.
class ClimbTracker : public engine::Component {
public:
    // Drawn just behind the frog and its trail.
    static constexpr int kGhostSortingOrder = 8;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void fixedUpdate(float dt) override;

    // The frog entered the goal: the climb is finished (once), the bests and the ghost follow,
    // and the stats are saved at once. Before the result layer opens, so it shows them.
    static void goalReached();

    // The floor (1 = the lowest) of a height on the map being played.
    static int floorOf(std::int32_t height);
    // The best climb's ghost is shown: there is one, and the player has not switched it off.
    static bool ghostShown();
    engine::SceneObject* ghost() const { return _ghost.get(); }

    static void describe(engine::Fields<ClimbTracker>&) {}

private:
    void _onRestart(BaseData* data);
    void _trackFalls(std::int32_t height);
    void _clockStep();
    bool _showGhost();
    void _moveGhost();

    engine::Ref<engine::Rigidbody2D> _rb;
    engine::Ref<PlayerController> _controller;
    engine::Ref<PlayerPhysicCheck> _check;
    engine::Ref<engine::SpriteRenderer> _body;
    engine::Ref<CharacterContainer> _container;
    engine::Ref<engine::SceneObject> _ghost;
    engine::Ref<engine::SpriteRenderer> _ghostSprite;
    bool _baseline = false;
    float _lastTime = 0;
    std::int32_t _lastJumps = 0;
    bool _resting = false;
    int _stillSteps = 0;
    std::optional<std::int32_t> _restHeight;
    bool _longSeen = false;
};

} // namespace hopspire
