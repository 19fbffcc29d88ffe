#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// A credential held in memory only. It has no text form: it cannot be streamed, formatted
// or converted, so it cannot end up in a log line, a snapshot or a file by accident. The
// one way to the value is `use`, for handing it to an SDK.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string value) : value_(std::move(value)) {}
    Secret(const Secret&) = default;
    Secret(Secret&&) noexcept = default;
    Secret& operator=(const Secret&) = default;
    Secret& operator=(Secret&& o) noexcept {
        wipe();
        value_ = std::move(o.value_);
        return *this;
    }
    ~Secret() { wipe(); }

    bool empty() const { return value_.empty(); }
    std::size_t size() const { return value_.size(); }
    void use(const std::function<void(std::string_view)>& consumer) const { consumer(value_); }
    bool operator==(const Secret& o) const = default;

private:
    void wipe() {
        for (auto& c : value_) reinterpret_cast<volatile char&>(c) = 0;
        value_.clear();
    }
    std::string value_;
};

} // namespace engine
