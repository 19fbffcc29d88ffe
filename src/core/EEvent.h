#pragma once
#include <cstdint>

namespace hopspire {

// Ids of the events on the bus; the values are stable.
enum class EEvent : std::int32_t {
    RestartGame = 0,
    FirstJump = 1,
    ScoreChange = 2,
    TimeChange = 3,
    MuteMusic = 4,
    MuteSound = 5,
    PopAds = 6,
    PopChessTip = 7,
    ChessChange = 8,
    // The player is signed in and may play: the title scene goes on to the play scene.
    MayPlay = 9,
};

} // namespace hopspire
