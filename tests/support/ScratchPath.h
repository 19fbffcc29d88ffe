#pragma once
// A path in the temporary folder for one test of one process: another checkout's run of the
// same test at the same time on the machine gets a path of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

} // namespace scratch
