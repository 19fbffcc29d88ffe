/*
 * Copies the compiled-in lines into a shared table; lookups scan it and return copies.
 */
#include "data/TableData.h"

namespace hopspire {

void TableData::init() { TDialogArr = TDialog::create(); }

std::optional<TDialog> TableData::getTDialogData(std::int32_t id) {
    for (const TDialog& row : TDialogArr)
        if (row.id == id) return row;
    return std::nullopt;
}

} // namespace hopspire
