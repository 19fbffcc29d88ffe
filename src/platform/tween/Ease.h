#pragma once

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack
};

// Eased progress for linear progress t in [0, 1]; 0 and 1 map to themselves.
float evaluateEase(Ease ease, float t);

} // namespace engine
