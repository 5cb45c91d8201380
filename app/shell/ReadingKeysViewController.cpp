// The keys sheet.
#include "shell/ReadingKeysViewController.h"

#include "core/Device.h"
#include "core/Text.h"

namespace app::shell {

namespace {

// Sizes are in view units. Rows start at kTop, which leaves the band above them for the title and
// the Close button, and kMargin is kept free at the left, the right and below the last row.
constexpr double kSheetWidth = 600;
constexpr double kRowHeight = 26;
constexpr double kTop = 56;
constexpr double kMargin = 20;
// The keys' column takes this share of the width left by the margins.
constexpr double kKeysShare = 0.46;

// The .0 keeps each division in floating point; 249 / 255 in integers would give 0.
plat::Color SheetBackground() { return plat::Color::rgba(249 / 255.0, 245 / 255.0, 240 / 255.0); }
plat::Color SheetText() { return plat::Color::rgba(92 / 255.0, 64 / 255.0, 38 / 255.0); }

// Builds a label that the caller must add to a view. Its clear, non-opaque background lets the
// sheet's colour show through.
std::shared_ptr<plat::Label> SheetLabel(std::string_view text, plat::Font font, plat::Rect frame) {
    auto label = std::make_shared<plat::Label>(frame);
    label->setText(plat::str::fromUtf8(text));
    label->setFont(std::move(font));
    label->setTextColor(SheetText());
    label->setBackgroundColor(plat::Color::clear());
    label->setOpaque(false);
    return label;
}

}  // namespace

// Built once, on the first call, and kept until the program ends, so the reference stays valid;
// the string views point at literals. The rows are display text only: adding one lengthens the
// sheet but binds no key.
const std::vector<ReadingKey>& ReadingKeys() {
    static const std::vector<ReadingKey> keys = {
        {"Right, Down, Page Down, Space", "Next page"},
        {"Left, Up, Page Up, Shift+Space", "Previous page"},
        {"Home, End", "Start, end of the book"},
        {"Click at a side", "Next or previous page"},
        {"Click in the middle", "Show or hide the bars"},
        {"Ctrl+F", "Search the book"},
        {"Return", "Start the search typed"},
        {"Right click, long press", "Select the word; its menu"},
        {"Ctrl+C", "Copy the selection"},
        {"Ctrl+plus, Ctrl+minus", "Zoom in, out"},
        {"Ctrl+0", "Fit the page, text at its size"},
        {"Ctrl+wheel, Ctrl+drag", "Zoom about the pointer"},
        {"Ctrl+D", "Bookmark the page, or not"},
        {"F9", "Contents and bookmarks"},
        {"Ctrl+I", "Night mode"},
        {"Escape", "Close the menu or sheet in front"},
        {"Ctrl+W", "Close the book"},
        {"R", "Turn the device"},
        {"F12", "Save a picture of the window"},
        {"F1, Ctrl+?", "These keys"},
    };
    return keys;
}

ReadingKeysViewController::ReadingKeysViewController() {
    setModalPresentationStyle(plat::ModalPresentationStyle::FormSheet);
    // The height follows the row count: 20 rows give 56 + 26 × 20 + 20 = 596. It is set here
    // because viewDidLoad reads it back on a tablet.
    setPreferredContentSize(plat::Size{kSheetWidth, kTop + kRowHeight * static_cast<double>(ReadingKeys().size()) + kMargin});
}

void ReadingKeysViewController::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    auto root = view();
    // A form sheet on a tablet; the whole screen on a phone, its columns
    // narrower.
    const bool tablet = plat::Device::isPad();
    const plat::Size size = tablet ? preferredContentSize() : plat::Device::screenBounds().size;
    const double textSize = tablet ? 14 : 12;
    // On a tablet the keys' column is (600 - 40) × 0.46 = 257.6 wide, so the actions start at 20 +
    // 257.6 + 10 = 287.6 and are 292.4 wide, ending at the right margin.
    const double keysWidth = (size.width - 2 * kMargin) * kKeysShare;
    const double actionLeft = kMargin + keysWidth + 10;
    root->setFrame(plat::Rect(0, 0, size.width, size.height));
    root->setBackgroundColor(SheetBackground());
    root->addSubview(SheetLabel(kTitle, plat::Font::boldSystemFontOfSize(18),
                                plat::Rect(kMargin, 12, size.width - 2 * kMargin - 80, 30)));
    // Spans 510 to 580 on a tablet; the title stops at 500, since its width gives up 80 for this
    // button and a gap of 10.
    closeButton_ = std::make_shared<plat::Button>(plat::Rect(size.width - kMargin - 70, 12, 70, 30));
    closeButton_->setTitleForState(plat::str::fromUtf8(kCloseTitle), plat::kControlStateNormal);
    closeButton_->setTitleColorForState(SheetText(), plat::kControlStateNormal);
    // The left margin takes up a change of width, so the button stays at the right edge.
    closeButton_->setAutoresizingMask(plat::kFlexibleLeftMargin);
    closeButton_->addTargetForControlEvents([this](plat::Control*) { Close(); }, plat::kControlEventTouchUpInside);
    root->addSubview(closeButton_);
    double y = kTop;
    for (const ReadingKey& key : ReadingKeys()) {
        root->addSubview(SheetLabel(key.keys, plat::Font::boldSystemFontOfSize(textSize),
                                    plat::Rect(kMargin, y, keysWidth, kRowHeight)));
        root->addSubview(SheetLabel(key.action, plat::Font::systemFontOfSize(textSize),
                                    plat::Rect(actionLeft, y, size.width - actionLeft - kMargin, kRowHeight)));
        y += kRowHeight;
    }
}

bool ReadingKeysViewController::pressKey(const plat::RawEvent& key) {
    // False reports the key as not handled here.
    if (key.key != "Escape") return false;
    Close();
    return true;
}

void ReadingKeysViewController::Close() { dismissViewControllerAnimatedCompletion(true, nullptr); }

}  // namespace app::shell
