#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

namespace engine {
class Rigidbody2D;
}

namespace hopspire {

class PlayerController;

// Saves the record whenever the frog comes to rest after a jump or a fall, so a game killed
// at any moment loses at most the climb since the last landing. Each landing is one line of
// the log ("autosave: landing N"), just before its save. The record is encoded here on
// the main thread and written by the data manager's worker, so a landing costs no frame.
// Landings closer together than `minInterval` seconds of game time may share one save: the
// later one is saved once the interval has passed, if the frog is still at rest by then (else
// at its next landing). The frog's template sets it to 0, every landing saved: a kill then
// loses at most the landing being written. A change of the return tokens is saved too, at the
// end of the frame it happens in (a save point's activation saves itself once it is
// complete).
class AutoSave : public engine::Component {
public:
    static constexpr float kDefaultInterval = 0;
    float minInterval = kDefaultInterval;

    static void describe(engine::Fields<AutoSave>& f) { f("minInterval", &AutoSave::minInterval); }

    void awake() override;
    void onDestroy() override;
    void update(float dt) override;

    // Saves started by landings so far.
    int savesStarted() const { return _saves; }
    // The frog moved since the last landing save; its next rest will be saved.
    bool landingPending() const { return _moved; }

private:
    engine::Ref<PlayerController> _controller;
    engine::Ref<engine::Rigidbody2D> _rb;
    bool _moved = false;
    bool _tokensChanged = false;
    bool _savedOnce = false;
    float _lastSave = 0;
    int _saves = 0;
};

} // namespace hopspire
