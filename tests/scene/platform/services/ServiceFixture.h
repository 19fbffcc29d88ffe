/*
 * Gives the service tests a temporary folder, a record of callbacks and a steady clock. Tests
 * advance the engine through runFrames or runSeconds at 1/60 s a step, so a wait is a fixed number
 * of frames and not real time. Journal stamps what callbacks report during those frames, and
 * readFile fetches what was written into the TempDir.
 */
#pragma once
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace services_test {

constexpr float Frame = 1.0f / 60;

// What a callback saw: its text, the frame it ran in and whether it ran on the test's
// (the main) thread.
struct Heard {
    std::string what;
    int frame;
    bool mainThread;
};

class Journal {
public:
    // The building thread counts as the main one, and the engine is kept by reference and must
    // outlive the journal.
    explicit Journal(engine::Engine& e) : engine_(e), main_(std::this_thread::get_id()) {}
    void add(std::string what) {
        heard_.push_back({std::move(what), engine_.frameCount(), std::this_thread::get_id() == main_});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& h : heard_) out.push_back(h.what);
        return out;
    }
    const std::vector<Heard>& heard() const { return heard_; }
    void clear() { heard_.clear(); }

private:
    engine::Engine& engine_;
    std::thread::id main_;
    std::vector<Heard> heard_;
};

// A private data folder per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        // This is null outside a running test, so a TempDir cannot be a global.
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (auto& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / ("hopspire_services_" + name + "_" +
                                                           std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& p) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void runFrames(engine::Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.runFrame(Frame);
}

// Adding 0.5 before the cut rounds to the nearest frame: 5.1 s gives 306.5, so 306 frames.
inline void runSeconds(engine::Engine& e, float seconds) { runFrames(e, static_cast<int>(seconds * 60 + 0.5f)); }

} // namespace services_test
