// The annotation list's row.
#include "views/AnnotationViewCell.h"

#include "core/Device.h"

// The components are given from 0 to 1, so the 0 to 255 values are divided by 255.0; integer
// division would turn each of them into 0.
plat::Color AnnotationViewCell::brownColor() { return plat::Color::rgba(122 / 255.0, 83 / 255.0, 45 / 255.0, 1); }

AnnotationViewCell::AnnotationViewCell(plat::TableViewCellStyle style, std::string reuseIdentifier)
    : plat::TableViewCell(style, std::move(reuseIdentifier)),
      background_(std::make_shared<CMKCellBackgroundView>(plat::Rect())),
      selectedBackground_(std::make_shared<CMKCellBackgroundView>(plat::Rect())) {
    const bool tablet = plat::Device::profile().idiom == plat::Idiom::Pad;
    annImage_ = std::make_shared<plat::ImageView>(plat::Rect(10, 9, 29, 25));
    annImage_->setBackgroundColor(plat::Color::clear());
    contentView()->addSubview(annImage_);
    // Builds one label and adds it to the content view, which places it over the row backgrounds.
    // The highlighted colour equals the normal one, so selecting a row leaves its text brown.
    auto label = [&](plat::Rect frame) {
        auto made = std::make_shared<plat::Label>(frame);
        made->setBackgroundColor(plat::Color::clear());
        made->setFont(plat::Font::boldSystemFontOfSize(13));
        made->setTextColor(brownColor());
        made->setHighlightedTextColor(brownColor());
        contentView()->addSubview(made);
        return made;
    };
    labelTime_ = label(plat::Rect(47, 3, 168, 21));
    labelContent_ = label(tablet ? plat::Rect(47, 20, 190, 21) : plat::Rect(47, 20, 240, 21));
    // A phone's row text follows the row's width.
    if (!tablet) labelContent_->setAutoresizingMask(plat::kFlexibleWidth | plat::kFlexibleHeight);
    labelAuthor_ = label(plat::Rect(210, 3, 100, 21));
    // The flag chooses the fill in drawRect and its setter asks for no redraw, so it is set before
    // the view is handed to the row.
    selectedBackground_->setIsSelectedBackgroundView(true);
    setBackgroundView(background_);
    setSelectedBackgroundView(selectedBackground_);
}
