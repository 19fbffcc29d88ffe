#pragma once
#include "platform/core/Fields.h"
#include "platform/ui/Graphic.h"

#include <memory>
#include <string>

namespace engine::ui {

// A sprite (a catalog address) tinted by its colour, or a flat rectangle of that colour
// when it has no sprite. The picture is decoded on the first frame it is drawn and kept;
// preserveAspect fits it inside the rectangle, centred, instead of stretching it.
class Image : public Graphic {
public:
    std::string sprite;
    bool preserveAspect = false;

    void setSprite(std::string address);
    void draw(Renderer& renderer, const UiSpace& space) override;

    // Where the picture lands in `rect` for a picture of that natural size.
    RectF fittedRect(const RectF& rect, float naturalWidth, float naturalHeight) const;

    // Graphic's properties; strings: "sprite".
    bool setAnimatedString(std::string_view property, std::string_view value) override;

    static void describe(Fields<Image>& f);

private:
    const engine::Image* picture(Renderer& renderer);

    std::shared_ptr<engine::Image> loaded_;
    std::string loadedAddress_;
    const Renderer* loadedWith_ = nullptr;
    bool failed_ = false;
};

} // namespace engine::ui
