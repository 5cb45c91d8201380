// Pictures from a bundle's Images folder, and the button that shows one.
#include "tk/ImageButton.h"

#include <utility>

#include "core/Assert.h"
#include "ui/Draw.h"

namespace plat::tk {

FileImageSource::FileImageSource(std::optional<Bundle> bundle) : m_bundle(std::move(bundle)) {}

void FileImageSource::SetFile(std::string file) {
    // Dropped first, so that a missing bundle, a refused name or a missing resource leaves no
    // picture rather than the previous one.
    m_image = nullptr;
    if (m_bundle && fs::isPlainName(file)) {
        std::string name = file, type;
        // Splits at the last dot: "a.b.png" gives "a.b" and "png". A leading dot does not split,
        // so ".png" stays a whole name with an empty type.
        if (auto dot = file.rfind('.'); dot != std::string::npos && dot > 0) {
            name = file.substr(0, dot);
            type = file.substr(dot + 1);
        }
        if (auto path = m_bundle->pathForResourceOfTypeInDirectory(name, type, "Images")) {
            m_image = Image::fromFile(*path);
        }
    }
    // The name is kept even when no picture was found.
    m_file = std::move(file);
}

ImageButton::ImageButton(Rect frame) : Button(frame, ButtonType::Custom) {}

void ImageButton::SetSource(std::shared_ptr<const FileImageSource> source) {
    PLAT_ASSERT_MAIN();
    m_source = std::move(source);
    // Takes the picture the source holds now; a later `SetFile` on that source shows only after
    // another `SetSource`.
    setImageForState(m_source ? m_source->image() : nullptr, kControlStateNormal);
}

}  // namespace plat::tk
