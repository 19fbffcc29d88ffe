/*
 * Runs string requests on forked child processes, each joined to the parent by a socket pair. A
 * child loops over receive, handler and send until its socket closes, while the parent's run gives
 * each worker one request and polls for whoever answers first. Closing the parent's ends is what
 * tells the children to leave, so that must come before waiting for them. A failed run stops all
 * workers, and later runs with requests then fail at once.
 */
#include "level/WorkerPool.h"

#include "platform/core/Log.h"
#include "platform/core/Threads.h"

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace hopspire::level {

namespace {

// Messages are a 4-byte length and the bytes. Sockets rather than pipes: a write to a worker
// that died fails instead of killing this process with SIGPIPE.
bool sendAll(int fd, const char* data, std::size_t size) {
    // A stream socket may take only part of the bytes, so the loop goes on from where the last
    // send stopped; a signal in between is only a retry.
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool recvAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the other end has closed. For a worker waiting for its next request this is
        // the normal way out of its loop.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool sendMessage(int fd, const std::string& m) {
    const auto size = static_cast<std::uint32_t>(m.size());
    char head[4];
    // The length goes in host byte order, which is enough because both ends are processes on the
    // same machine.
    std::memcpy(head, &size, 4);
    return sendAll(fd, head, 4) && sendAll(fd, m.data(), m.size());
}

bool recvMessage(int fd, std::string& m) {
    char head[4];
    if (!recvAll(fd, head, 4)) return false;
    std::uint32_t size = 0;
    std::memcpy(&size, head, 4);
    m.resize(size);
    return size == 0 || recvAll(fd, m.data(), size);
}

} // namespace

int WorkerPool::availableCores() {
    if constexpr (!engine::threadsAvailable) {
        return 1; // a web page: no second thread, no process to fork
    } else {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
        const long n = sysconf(_SC_NPROCESSORS_ONLN);
        return n > 0 ? static_cast<int>(n) : 1;
    }
}

WorkerPool::WorkerPool(int workers, Handler handler) {
    // Nothing buffered may be written twice, once by a worker.
    std::fflush(nullptr);
    for (int i = 0; i < workers; ++i) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) break;
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            break;
        }
        if (pid == 0) {
            engine::Log::leaveToParent("planner worker " + std::to_string(::getpid()));
            ::close(fds[0]);
            // The fork copied the parent's ends of the earlier workers' sockets. If this child
            // kept them open, those workers would never see their socket close, and waiting for
            // them in stopAll would hang.
            for (const Worker& w : workers_) ::close(w.fd);
            std::string request;
            while (recvMessage(fds[1], request))
                if (!sendMessage(fds[1], handler(request))) break;
            // No destructors or exit handlers: they belong to the parent's copy of the world.
            ::_exit(0);
        }
        ::close(fds[1]);
        workers_.push_back({pid, fds[0]});
    }
}

WorkerPool::~WorkerPool() { stopAll(); }

void WorkerPool::stopAll() {
    for (const Worker& w : workers_) ::close(w.fd);
    for (const Worker& w : workers_) {
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    workers_.clear();
}

bool WorkerPool::run(const std::vector<std::string>& requests, std::vector<std::string>& answers,
                     std::string& error) {
    answers.assign(requests.size(), std::string());
    if (workers_.empty()) {
        error = "no worker processes";
        // Without workers an empty request list still counts as answered, although the error text
        // is set.
        return requests.empty();
    }
    // Each worker has one request at a time: the next goes to whoever answers first.
    std::vector<long> busy(workers_.size(), -1);
    std::size_t next = 0, done = 0;
    auto feed = [&](std::size_t w) {
        // With no requests left the worker stays idle at -1, which is not a failure. Three
        // requests on two workers: 0 and 1 go out first, and whoever answers first gets 2.
        if (next >= requests.size()) return true;
        busy[w] = static_cast<long>(next);
        return sendMessage(workers_[w].fd, requests[next++]);
    };
    bool ok = true;
    for (std::size_t w = 0; w < workers_.size() && ok; ++w) ok = feed(w);
    std::vector<pollfd> polls(workers_.size());
    while (ok && done < requests.size()) {
        // poll skips negative descriptors, so idle workers are left out of the wait.
        for (std::size_t w = 0; w < workers_.size(); ++w) polls[w] = {busy[w] >= 0 ? workers_[w].fd : -1, POLLIN, 0};
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (std::size_t w = 0; w < workers_.size() && ok; ++w) {
            // Hang-ups and errors count as well as data: the read below then fails and ends the
            // run, where ignoring them would make poll return at once over and over.
            if (busy[w] < 0 || !(polls[w].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const auto at = static_cast<std::size_t>(busy[w]);
            busy[w] = -1;
            if (!recvMessage(workers_[w].fd, answers[at])) {
                ok = false;
                break;
            }
            ++done;
            ok = feed(w);
        }
    }
    if (!ok) {
        error = "a worker process went away";
        stopAll();
    }
    return ok;
}

} // namespace hopspire::level
