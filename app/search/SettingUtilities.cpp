// The settings-style interface factory.
#include "search/SettingUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/Device.h"
#include "search/PublicSettingsCell.h"
#include "search/SearchResources.h"

namespace app::search {

namespace {

constexpr unsigned kFlexibleLeftMargin = 1;
constexpr unsigned kFlexibleWidth = 2;
constexpr unsigned kFlexibleRightMargin = 4;
constexpr unsigned kFlexibleHeight = 16;
constexpr unsigned kFlexibleBottomMargin = 32;

// Screen heights are compared as the platform reports them, exactly but for
// rounding.
bool SameMeasure(double a, double b) { return std::fabs(a - b) < std::numeric_limits<double>::epsilon(); }

// A picture of the bundle stretched beyond caps of 10 points; null stays null.
std::shared_ptr<const plat::Image> Stretchable(std::shared_ptr<const plat::Image> image, int64_t left = 10,
                                               int64_t top = 10) {
    return image ? image->stretchableImageWithLeftCapWidthTopCapHeight(left, top) : nullptr;
}

std::shared_ptr<plat::ImageView> Piece(std::shared_ptr<const plat::Image> image, plat::Rect frame) {
    auto view = std::make_shared<plat::ImageView>();
    view->setImage(std::move(image));
    view->setFrame(frame);
    return view;
}

std::shared_ptr<plat::ImageView> ClearPiece(std::string_view name, plat::Rect frame) {
    auto view = Piece(Stretchable(SearchResourceImage(name)), frame);
    view->setBackgroundColor(plat::Color::clear());
    return view;
}

std::shared_ptr<plat::View> Container() { return std::make_shared<plat::View>(plat::Rect()); }

std::shared_ptr<plat::View> PhoneBackground(std::string_view body, double bodyTop, double width, double height) {
    auto container = Container();
    container->setBackgroundColor(plat::Color::clear());
    container->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    auto list = ClearPiece(body, plat::Rect{0, bodyTop, width, height - bodyTop});
    list->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    container->addSubview(list);
    auto strip = ClearPiece("BookView_SettingTop", plat::Rect{0, 0, width, 65});
    strip->setTag(SettingUtilities::kTitleStripTag);
    container->addSubview(strip);
    container->bringSubviewToFront(strip.get());
    return container;
}

std::shared_ptr<plat::View> TabletBackground(std::string_view body, double width, double bodyHeight) {
    auto container = Container();
    container->setBackgroundColor(plat::Color::clear());
    auto strip = ClearPiece("BookView_SettingTop", plat::Rect{0, 0, width, 45});
    container->addSubview(strip);
    container->sendSubviewToBack(strip.get());
    container->addSubview(ClearPiece(body, plat::Rect{0, 45, width, bodyHeight}));
    return container;
}

std::shared_ptr<plat::View> CatalogBackground(double width, double middleHeight, double bottomTop) {
    auto container = Container();
    auto top = Piece(Stretchable(SearchResourceImage("BookView_SettingTop")), plat::Rect{0, 0, width, 45});
    auto middle =
        Piece(Stretchable(SearchResourceImage("BookView_SettingMiddle")), plat::Rect{0, 45, width, middleHeight});
    auto bottom =
        Piece(Stretchable(SearchResourceImage("BookView_SettingsBottom")), plat::Rect{0, bottomTop, width, 45});
    for (const auto& piece : {top, middle, bottom}) piece->setContentMode(plat::ContentMode::ScaleToFill);
    container->addSubview(top);
    container->sendSubviewToBack(top.get());
    container->addSubview(middle);
    container->addSubview(bottom);
    return container;
}

}  // namespace

SettingUtilities& SettingUtilities::sharedInstance() {
    // A function-local static: concurrent first calls make one instance.
    static SettingUtilities instance;
    return instance;
}

double SettingUtilities::portraitWidth() {
    plat::Rect bounds = plat::Device::screenBounds();
    return std::min(bounds.size.width, bounds.size.height);
}

double SettingUtilities::portraitHeight() {
    plat::Rect bounds = plat::Device::screenBounds();
    return std::max(bounds.size.width, bounds.size.height);
}

std::shared_ptr<plat::View> SettingUtilities::getBackgroundImageViewForiPhone(double height) const {
    return PhoneBackground("BookView_TableViewBackground", 45, portraitWidth(), height);
}

std::shared_ptr<plat::View> SettingUtilities::getBackgroundImageView() const {
    return TabletBackground("BookView_TableViewBackground", 290, 345);
}

std::shared_ptr<plat::View> SettingUtilities::getColorWheelBackgroundImageViewForiPhone(double height) const {
    double h = portraitHeight();
    double width = SameMeasure(h, 667) ? 375 : SameMeasure(h, 736) ? 414 : 320;
    return PhoneBackground("BookView_ColorWheelBackground", 65, width, height);
}

std::shared_ptr<plat::View> SettingUtilities::getColorWheelBackgroundImageView() const {
    return TabletBackground("BookView_ColorWheelBackground", 434, 475);
}

std::shared_ptr<plat::View> SettingUtilities::getCatalogBackgroundImageViewForiPhone(plat::Size size) const {
    return CatalogBackground(size.width, size.height - 90, size.height - 45);
}

std::shared_ptr<plat::View> SettingUtilities::getCatalogBackgroundImageView() const {
    return CatalogBackground(290, 299, 344);
}

std::shared_ptr<plat::Button> SettingUtilities::getButtonWithTitle(const plat::Str& title) const {
    auto button = plat::Button::buttonWithType(plat::ButtonType::Custom);
    button->setBackgroundImageForState(SearchResourceImage("BookView_NavigationButton"), plat::kControlStateNormal);
    button->setTitleColorForState(PublicSettingsCell::brownTextColor(), plat::kControlStateNormal);
    button->setTitleFont(plat::Font::boldSystemFontOfSize(12));
    button->setTitleForState(title, plat::kControlStateNormal);
    button->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin);
    return button;
}

std::shared_ptr<plat::Button> SettingUtilities::getSettingButton() const {
    auto button = getButtonWithTitle(LocalizedSearchString("STRING_BACK"));
    button->setAutoresizingMask(0);
    button->setFrame(plat::Device::isPad() ? plat::Rect{10, 8, 53, 31} : plat::Rect{10, 28, 53, 31});
    return button;
}

std::shared_ptr<plat::Button> SettingUtilities::getSettingDoneButton() const {
    auto button = getButtonWithTitle(LocalizedSearchString("STRING_DONE"));
    button->setFrame(plat::Device::isPad() ? plat::Rect{257, 8, 53, 31}
                                           : plat::Rect{portraitWidth() - 63, 28, 53, 31});
    return button;
}

std::shared_ptr<plat::Button> SettingUtilities::getBackButton() const {
    auto button = plat::Button::buttonWithType(plat::ButtonType::Custom);
    button->setFrame(plat::Rect{10, 8, 50, 30});
    button->setBackgroundImageForState(Stretchable(MainBundleImage("CloseBtn.png"), 6, 10),
                                       plat::kControlStateNormal);
    button->setTitleColorForState(plat::Color::whiteColor(), plat::kControlStateNormal);
    button->setTitleFont(plat::Font::boldSystemFontOfSize(15));
    button->setTitleForState(LocalizedSearchString("STRING_BACK"), plat::kControlStateNormal);
    return button;
}

std::shared_ptr<plat::Label> SettingUtilities::getSettingTitleLabel() const {
    auto label = std::make_shared<plat::Label>(plat::Rect{80, 0, 130, 44});
    label->setBackgroundColor(plat::Color::clear());
    label->setFont(plat::Font::boldSystemFontOfSize(18));
    label->setTextAlignment(plat::TextAlignment::Center);
    label->setTextColor(PublicSettingsCell::brownTextColor());
    label->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin | kFlexibleBottomMargin);
    label->setFrame(plat::Rect{80, 20, portraitWidth() - 160, 45});
    return label;
}

std::shared_ptr<plat::View> SettingUtilities::getGeneralSettingBackgroundImageView() const {
    auto container = Container();
    auto bar = Piece(MainBundleImage("BigNavigationBar.png"), plat::Rect{0, 20, 320, 46});
    container->addSubview(bar);
    container->sendSubviewToBack(bar.get());
    plat::Rect listFrame = plat::Device::isPad()                     ? plat::Rect{0, 44, 320, 343}
                           : SameMeasure(portraitHeight(), 568) ? plat::Rect{0, 65, 320, 503}
                                                                      : plat::Rect{0, 65, 320, 415};
    container->addSubview(Piece(Stretchable(MainBundleImage("BookshelfTableViewBackground.png")), listFrame));
    return container;
}

}  // namespace app::search
