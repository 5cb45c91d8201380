// The loupe of a text selection and its glass. MagnifyView shows the page
// group view (its superview) around a point at one and a half times its
// size, in a round view; MagnifyGlass lays the glass image over it. Each is
// made at its own small size whatever frame it is given (57 and 60 points),
// and centres itself above the point it is given. Main thread only.
//
// The loupe draws its superview's layer with itself and the glass hidden,
// and never while it is already drawing, so the drawing cannot recurse.
#pragma once

#include <memory>

#include "ui/Controls.h"
#include "ui/View.h"

class MagnifyView : public plat::View {
public:
    static constexpr int64_t kTag = 30001;
    static constexpr double kSide = 57;
    // How far the magnified picture is enlarged, and how far above the
    // point the loupe's edge stays.
    static constexpr double kScale = 1.5;
    static constexpr double kLift = 40;

    // Always (0, 0, 57, 57), round and clipped.
    explicit MagnifyView(plat::Rect frame);
    plat::Point touchPoint() const { return touchPoint_; }
    // Stores the point and centres the loupe at (x, y − (height / 2 + 40)).
    void setTouchPoint(plat::Point point);
    void drawRect(plat::Rect rect) override;

private:
    plat::Point touchPoint_;
};

class MagnifyGlass : public plat::ImageView {
public:
    static constexpr int64_t kTag = 30002;
    static constexpr double kSide = 60;
    static constexpr double kLift = 97;

    // Always (0, 0, 60, 60), round and clipped, with the settings' glass
    // image.
    explicit MagnifyGlass(plat::Rect frame);
    plat::Point touchPoint() const { return touchPoint_; }
    // Stores the point and centres the glass at (x, y − 97).
    void setTouchPoint(plat::Point point);

private:
    plat::Point touchPoint_;
};
