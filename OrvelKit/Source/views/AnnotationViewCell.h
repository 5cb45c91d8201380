// A row of the annotation list: the kind's small image, the annotation's
// time and text (and an author label the list leaves empty) over the
// grouped list's row backgrounds.
#pragma once

#include <memory>
#include <string>

#include "views/CMKCellBackgroundView.h"
#include "ui/Controls.h"

class AnnotationViewCell : public plat::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "AnnotationViewCell";
    // Labels and titles of the list: brown (122, 83, 45).
    static plat::Color brownColor();

    AnnotationViewCell(plat::TableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<plat::ImageView>& annImage() const { return annImage_; }
    const std::shared_ptr<plat::Label>& labelTime() const { return labelTime_; }
    const std::shared_ptr<plat::Label>& labelContent() const { return labelContent_; }
    const std::shared_ptr<plat::Label>& labelAuthor() const { return labelAuthor_; }
    CMKCellBackgroundView* backgroundCellView() const { return background_.get(); }
    CMKCellBackgroundView* selectedBackgroundCellView() const { return selectedBackground_.get(); }

private:
    std::shared_ptr<plat::ImageView> annImage_;
    std::shared_ptr<plat::Label> labelTime_, labelContent_, labelAuthor_;
    std::shared_ptr<CMKCellBackgroundView> background_, selectedBackground_;
};
