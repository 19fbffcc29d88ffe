/*
 * Formats whole seconds as minutes and seconds, padding each field separately.
 */
#include "timing/StrTool.h"

#include "timing/TimeUtility.h"

namespace hopspire {

std::string StrTool::sedMinTime(std::int32_t sed) {
    return TimeUtility::PadField(sed / 60, 2) + ":" + TimeUtility::PadField(sed % 60, 2);
}

} // namespace hopspire
