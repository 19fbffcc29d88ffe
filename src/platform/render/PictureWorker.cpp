/*
 * Joins renderer and host through process-wide state: post numbers a job and passes it on,
 * finished queues its answer, take drains the queue.
 */
#include "platform/render/PictureWorker.h"

#include <utility>

namespace engine {

namespace {
PictureWorker::Post posting;
std::uint32_t lastJob = 0;
std::vector<PictureWorker::Result> answers;
} // namespace

void PictureWorker::install(Post post) { posting = std::move(post); }

bool PictureWorker::installed() { return static_cast<bool>(posting); }

std::uint32_t PictureWorker::post(std::string_view svg, int w, int h) {
    // Incremented before use, so the first job is 1.
    const std::uint32_t job = ++lastJob;
    // Check installed() first: calling an empty std::function throws.
    posting(job, svg, w, h);
    return job;
}

void PictureWorker::finished(std::uint32_t job, SDL_Surface* surface, int opaqueTop, int opaqueBottom) {
    answers.push_back({job, surface, opaqueTop, opaqueBottom});
}

// The exchange leaves the list empty, so each answer is handed out once.
std::vector<PictureWorker::Result> PictureWorker::take() { return std::exchange(answers, {}); }

} // namespace engine
