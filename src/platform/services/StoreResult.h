/*
 * Carries either a value or an error, never both: the constructor is private, and the two
 * factories each fill one optional.
 */
#pragma once
#include "platform/services/StoreError.h"

#include <optional>
#include <utility>

namespace engine {

// The answer of an asynchronous store operation: a value or a StoreError.
template <class T>
class StoreResult {
public:
    static StoreResult success(T value) { return StoreResult(std::move(value), std::nullopt); }
    static StoreResult failure(StoreError error) { return StoreResult(std::nullopt, std::move(error)); }

    bool ok() const { return !error_.has_value(); }
    // Call only after `ok()` returned true; dereferencing an empty optional is undefined. The
    // reverse holds for `error()`.
    const T& value() const { return *value_; }
    const StoreError& error() const { return *error_; }

private:
    StoreResult(std::optional<T> v, std::optional<StoreError> e) : value_(std::move(v)), error_(std::move(e)) {}
    std::optional<T> value_;
    std::optional<StoreError> error_;
};

} // namespace engine
