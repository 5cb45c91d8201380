// Pictures by file name, and the button that shows one.
//
// A `FileImageSource` names a picture by its file in a bundle's "Images"
// folder ("mode-fixed.png"); it reads the picture when it is given a file,
// and holds none without a file, without a bundle, or when the bundle has
// no such picture. An `ImageButton` is a button whose picture comes from a
// source: setting a source shows its picture, setting none (or a source
// without a file) shows none.
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/Files.h"
#include "ui/Controls.h"

namespace plat::tk {

class FileImageSource {
public:
    explicit FileImageSource(std::optional<Bundle> bundle = std::nullopt);

    // The file name, none until one is given.
    const std::optional<std::string>& File() const { return m_file; }
    void SetFile(std::string file);
    // The picture the file names; none when it cannot be read.
    std::shared_ptr<const Image> image() const { return m_image; }

private:
    std::optional<Bundle> m_bundle;
    std::optional<std::string> m_file;
    std::shared_ptr<const Image> m_image;
};

class ImageButton : public Button {
public:
    explicit ImageButton(Rect frame = Rect());

    const std::shared_ptr<const FileImageSource>& Source() const { return m_source; }
    void SetSource(std::shared_ptr<const FileImageSource> source);

private:
    std::shared_ptr<const FileImageSource> m_source;
};

}  // namespace plat::tk
