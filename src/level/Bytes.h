#pragma once
#include "platform/core/Vec.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace hopspire::level {

// The planner's messages to its workers and the kept route files: numbers as their bytes,
// strings with their length (a 4-byte count) before them.
struct ByteWriter {
    std::string out;
    template <class T>
    void raw(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void str(const std::string& s) {
        raw(static_cast<std::uint32_t>(s.size()));
        out += s;
    }
    void vec(engine::Vec3 v) {
        raw(v.x);
        raw(v.y);
        raw(v.z);
    }
};

// Reads what a ByteWriter wrote; `ok` turns false at the first value the bytes run out in
// (that value and every later one are left as they were).
struct ByteReader {
    std::string_view in;
    bool ok = true;
    template <class T>
    void raw(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!ok || in.size() < sizeof v) {
            ok = false;
            return;
        }
        std::memcpy(&v, in.data(), sizeof v);
        in.remove_prefix(sizeof v);
    }
    void str(std::string& s) {
        std::uint32_t n = 0;
        raw(n);
        if (!ok || in.size() < n) {
            ok = false;
            return;
        }
        s.assign(in.substr(0, n));
        in.remove_prefix(n);
    }
    void vec(engine::Vec3& v) {
        raw(v.x);
        raw(v.y);
        raw(v.z);
    }
};

} // namespace hopspire::level
