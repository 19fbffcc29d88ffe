#pragma once
// A folder of this fuzzing process's own under the temporary folder, removed when the process
// ends the normal way (libFuzzer leaves through exit() when its time is up; scripts/fuzz also
// gives each target a temporary folder of its own that it removes, for the other ways out).
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzing {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace fuzzing
