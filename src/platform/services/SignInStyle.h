#pragma once
#include "platform/core/Vec.h"

#include <string>

namespace engine {

// How the local store's sign-in card looks. Its own values draw a warm card with a rim and
// green and grey buttons in flat colours; a game may hand it pictures of its own (catalog
// addresses) so that the card sits with the game's panels instead of looking borrowed.
struct SignInStyle {
    Color dim{0, 0, 0, 0.63f};
    Color rim{0.66f, 0.42f, 0.23f, 1};      // drawn only without a panel picture
    Color card{0.99f, 0.95f, 0.86f, 1};
    Color title{0.29f, 0.20f, 0.13f, 1};
    Color confirm{0.25f, 0.64f, 0.30f, 1};  // drawn only without a confirm picture
    Color cancel{0.60f, 0.64f, 0.70f, 1};   // drawn only without a cancel picture
    Color buttonText{1, 1, 1, 1};
    std::string panelSprite;
    std::string confirmSprite;
    std::string cancelSprite;
};

} // namespace engine
