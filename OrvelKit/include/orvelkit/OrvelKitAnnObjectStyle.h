// OrvelKitColor and OrvelKitAnnObjectStyle: the value records in which the
// application hands the SDK a colour and the style of new annotations of one
// kind (highlight, underline, cross-line, freehand): line style, colour and
// line width. The shared settings keep one style per kind, and the scene
// gives them back to the application when it is released.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Runtime.h"

class OrvelKitColor : public plat::Object {
public:
    // The four components, each 0 to 1, in that order.
    static std::shared_ptr<OrvelKitColor> initStyleWithRedGreenBlueAphla(double red, double green, double blue,
                                                                          double alpha) {
        auto color = std::make_shared<OrvelKitColor>();
        color->red_ = red;
        color->green_ = green;
        color->blue_ = blue;
        color->alpha_ = alpha;
        return color;
    }
    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }
    void setRed(double red) { red_ = red; }
    void setGreen(double green) { green_ = green; }
    void setBlue(double blue) { blue_ = blue; }
    void setAlpha(double alpha) { alpha_ = alpha; }

private:
    double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 0;
};

class OrvelKitAnnObjectStyle : public plat::Object {
public:
    // Colour, line style 1 and width 0.
    static std::shared_ptr<OrvelKitAnnObjectStyle> initStyleWithRedGreenBlueAphla(double red, double green,
                                                                                   double blue, double alpha) {
        return initStyleWithRedGreenBlueAphlaStyleWidth(red, green, blue, alpha, 1, 0);
    }
    // Colour, the style and width 2.
    static std::shared_ptr<OrvelKitAnnObjectStyle> initStyleWithRedGreenBlueAphlaStyle(double red, double green,
                                                                                        double blue, double alpha,
                                                                                        int32_t style) {
        return initStyleWithRedGreenBlueAphlaStyleWidth(red, green, blue, alpha, style, 2);
    }
    static std::shared_ptr<OrvelKitAnnObjectStyle> initStyleWithRedGreenBlueAphlaStyleWidth(
        double red, double green, double blue, double alpha, int32_t style, double width) {
        auto record = std::make_shared<OrvelKitAnnObjectStyle>();
        record->color_ = OrvelKitColor::initStyleWithRedGreenBlueAphla(red, green, blue, alpha);
        record->lineStyle_ = style;
        record->lineWidth_ = width;
        return record;
    }
    int32_t lineStyle() const { return lineStyle_; }
    std::shared_ptr<OrvelKitColor> color() const { return color_; }
    double lineWidth() const { return lineWidth_; }
    void setLineStyle(int32_t style) { lineStyle_ = style; }
    void setColor(std::shared_ptr<OrvelKitColor> color) { color_ = std::move(color); }
    void setLineWidth(double width) { lineWidth_ = width; }

private:
    int32_t lineStyle_ = 0;
    std::shared_ptr<OrvelKitColor> color_;
    double lineWidth_ = 0;
};
