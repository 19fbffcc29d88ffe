#pragma once
#include "platform/render/Renderer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

// Stands in for the real renderer: remembers every draw call in order. Images are
// "decoded" from a table of known files with a natural size.
class RecordingRenderer : public engine::Renderer {
public:
    struct FakeImage : engine::Image {
        std::string file;
        int w = 0, h = 0;
        int naturalWidth() const override { return w; }
        int naturalHeight() const override { return h; }
    };
    struct Call {
        std::string kind; // "fill", "image", "text"
        engine::RectF rect;
        engine::Color color;
        std::string text;     // text calls; the file for images
        engine::TextStyle style;
    };

    int w = 1080, h = 2400;
    std::map<std::string, std::pair<int, int>> files; // decodable files and their sizes
    std::vector<Call> calls;
    int loads = 0;

    int width() const override { return w; }
    int height() const override { return h; }
    std::shared_ptr<engine::Image> loadImage(const std::string& file) override {
        ++loads;
        auto it = files.find(file);
        if (it == files.end()) return nullptr;
        auto img = std::make_shared<FakeImage>();
        img->file = file;
        img->w = it->second.first;
        img->h = it->second.second;
        return img;
    }
    void clear(engine::Color) override {}
    void fillRect(const engine::RectF& rect, engine::Color color) override {
        calls.push_back({"fill", rect, color, "", {}});
    }
    void drawImage(const engine::Image& image, const engine::RectF& dst, engine::Color tint, float, bool,
                   bool) override {
        calls.push_back({"image", dst, tint, static_cast<const FakeImage&>(image).file, {}});
    }
    void drawText(std::string_view utf8, const engine::RectF& box, const engine::TextStyle& style) override {
        calls.push_back({"text", box, style.color, std::string(utf8), style});
    }
    engine::Vec2 measureText(std::string_view utf8, float fontSize, float) override {
        return {fontSize * 0.5f * static_cast<float>(utf8.size()), fontSize};
    }
};

} // namespace uitest
