#pragma once
// A path in the temporary folder for one test of one process: another checkout's run of the
// same test at the same time on the machine gets a path of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace scratch {

inline std::filesystem::path path(const std::string& prefix) {
    std::string name = prefix;
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name += std::string("-") + info->test_suite_name() + "-" + info->name();
    name += "-" + std::to_string(::getpid());
    for (char& c : name)
        if (c == '/') c = '_';
    return std::filesystem::temp_directory_path() / name;
}

// A scratch path owned by a test: whatever is there is removed when it is made, and again when
// it goes out of scope, also when the test fails on the way (an ASSERT returns early).
class Owned {
public:
    explicit Owned(std::filesystem::path p) : path_(std::move(p)) { clear(); }
    ~Owned() { clear(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    void clear() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path path_;
};

} // namespace scratch
