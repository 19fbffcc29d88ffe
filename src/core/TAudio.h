#pragma once
#include <string>

namespace hopspire {

// Sound clip tags, also the clip cache's keys.
struct TAudio {
    static inline const std::string main = "main";
    static inline const std::string jump = "jump";
    static inline const std::string storage = "storage";
    static inline const std::string storageKeep = "storageKeep";
    static inline const std::string uiClick = "uiClick";
    static inline const std::string savePoint = "savePoint";
    static inline const std::string liftRun = "liftRun";
};

} // namespace hopspire
