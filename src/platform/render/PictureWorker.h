#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace engine {

// Somewhere outside the frame that makes SVG pictures with the same rasteriser, for a host that
// has one where threads are not to be had (a page's worker). The renderer posts a picture; the
// host hands it back between frames, in the order asked. Nothing installs one on a desktop.
class PictureWorker {
public:
    using Post = std::function<void(std::uint32_t job, std::string_view svg, int w, int h)>;
    // By the host, before the first frame; an empty `post` uninstalls it.
    static void install(Post post);
    static bool installed();

    // By the renderer: asks for a picture of `svg` at w x h; the job it is answered under.
    static std::uint32_t post(std::string_view svg, int w, int h);
    // By the host: the picture made for `job` (ARGB, exactly the size asked, rows
    // [opaqueTop, opaqueBottom) wholly opaque), or null where it could not be made there.
    static void finished(std::uint32_t job, SDL_Surface* surface, int opaqueTop, int opaqueBottom);

    struct Result {
        std::uint32_t job;
        SDL_Surface* surface; // the taker owns it
        int opaqueTop, opaqueBottom;
    };
    // By the renderer: the answers that came since the last call.
    static std::vector<Result> take();
};

} // namespace engine
