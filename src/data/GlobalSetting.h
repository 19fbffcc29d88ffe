#pragma once

namespace hopspire {

// The player's settings, part of the save record.
class GlobalSetting {
public:
    // The play clock stands still while this is set (a settings or ad layer is open).
    bool isPause = false;
    // Receives the on-state of the music toggle: true means audible.
    bool isMusicOff = false;
    // Same for the effects toggle.
    bool isSoundOff = false;
    // The guide has been closed once.
    bool isGuideEnd = false;
    // The player has switched music or effects at least once, so the two flags above hold a
    // choice; until then both stay audible whatever the flags say.
    bool isAudioChosen = false;

    void Reset() { *this = GlobalSetting(); }

    bool operator==(const GlobalSetting&) const = default;
};

} // namespace hopspire
