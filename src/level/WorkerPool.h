#pragma once
#include <functional>
#include <string>
#include <vector>

namespace hopspire::level {

// Worker processes forked from this one, each answering requests with its own copy of the
// process as it was when the pool started (the engine is one per process, so threads cannot
// share it). Answers come back in request order whichever worker gave them.
class WorkerPool {
public:
    using Handler = std::function<std::string(const std::string& request)>;

    // Fewer workers than asked for when the system refuses more; none at all is possible.
    WorkerPool(int workers, Handler handler);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int size() const { return static_cast<int>(workers_.size()); }
    // False with `error` set when a worker went away; the pool is then empty.
    bool run(const std::vector<std::string>& requests, std::vector<std::string>& answers, std::string& error);

    // Cores this process may run on.
    static int availableCores();

private:
    struct Worker {
        int pid = -1;
        int fd = -1;
    };
    void stopAll();
    std::vector<Worker> workers_;
};

} // namespace hopspire::level
