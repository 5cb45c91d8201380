// Image view, label, controls, text input, indicators, slider and search
// bar: what each shows and how it answers touches and keys.
#include "ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "core/Text.h"

namespace plat {

namespace {

// Where an image of `size` goes in `box` for a content mode.
Rect Place(Size size, Rect box, ContentMode mode) {
    // An image without area has no aspect ratio to keep, so it takes the whole box; this also
    // keeps the divisions below away from zero.
    double w = size.width, h = size.height;
    if (w <= 0 || h <= 0) return box;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return box;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // Fit takes the smaller ratio so the whole image shows; fill takes the larger so no part
        // of the box stays bare. A 100 by 50 image in a 200 by 200 box at the origin fits at scale
        // 2, as 200 by 100 at (0, 50), and fills at scale 4, as 400 by 200 at (-100, 0).
        double s = mode == ContentMode::ScaleAspectFit ? std::min(box.size.width / w, box.size.height / h)
                                                       : std::max(box.size.width / w, box.size.height / h);
        return Rect(box.midX() - w * s / 2, box.midY() - h * s / 2, w * s, h * s);
    }
    default: break;
    }
    // The modes left over do not scale. The image starts centred on both axes and the switch below
    // moves only the axes its mode names, so Top stays centred across and Left stays centred down.
    double x = box.midX() - w / 2, y = box.midY() - h / 2;
    switch (mode) {
    case ContentMode::Top: y = box.minY(); break;
    case ContentMode::Bottom: y = box.maxY() - h; break;
    case ContentMode::Left: x = box.minX(); break;
    case ContentMode::Right: x = box.maxX() - w; break;
    case ContentMode::TopLeft: x = box.minX(), y = box.minY(); break;
    case ContentMode::TopRight: x = box.maxX() - w, y = box.minY(); break;
    case ContentMode::BottomLeft: x = box.minX(), y = box.maxY() - h; break;
    case ContentMode::BottomRight: x = box.maxX() - w, y = box.maxY() - h; break;
    default: break;
    }
    return Rect(x, y, w, h);
}

// Draws one line of text, cut at its tail when it is wider than the box. The layout takes the
// box's width, so the alignment works across it, while the vertical centring is done here from the
// measured height.
void DrawTextIn(Gc& gc, const Str& text, const Font& font, const Color& color, Rect box, TextAlignment alignment) {
    TextLayout layout(text, font);
    layout.setWidth(box.size.width);
    layout.setMaxLines(1);
    layout.setLineBreakMode(LineBreakMode::TruncateTail);
    layout.setAlignment(alignment);
    layout.setColor(color);
    Size s = layout.size();
    layout.draw(gc, Point{box.minX(), box.midY() - s.height / 2});
}

}  // namespace

// Image view ------------------------------------------------------------

ImageView::ImageView() : ImageView(Rect()) {}
ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
ImageView::ImageView(std::shared_ptr<const Image> image)
    : ImageView(Rect(0, 0, image ? image->size().width : 0, image ? image->size().height : 0)) {
    // Moved only here in the body: the delegated constructor above has already read the image's
    // size for the frame. A null image gives an empty frame.
    m_image = std::move(image);
}

void ImageView::setImage(std::shared_ptr<const Image> image) {
    PLAT_ASSERT_MAIN();
    m_image = std::move(image);
    setNeedsDisplay();
}

Size ImageView::sizeThatFits(Size) const { return m_image ? m_image->size() : Size(); }

void ImageView::drawContent(Gc& gc) {
    if (!m_image) return;
    Rect box = bounds();
    // An image with caps is given the whole box and the content mode plays no part; Place is used
    // only for images without them.
    bool stretchable = m_image->leftCapWidth() || m_image->topCapHeight();
    gc.drawImage(stretchable ? box : Place(m_image->size(), box, contentMode()), *m_image);
}

// Label -------------------------------------------------------------------

Label::Label() : Label(Rect()) {}
Label::Label(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void Label::setText(Str text) {
    PLAT_ASSERT_MAIN();
    m_text = std::move(text);
    setNeedsDisplay();
}
void Label::setFont(Font font) {
    PLAT_ASSERT_MAIN();
    m_font = std::move(font);
}
void Label::setTextColor(Color color) {
    PLAT_ASSERT_MAIN();
    m_textColor = std::move(color);
}
void Label::setTextAlignment(TextAlignment alignment) {
    PLAT_ASSERT_MAIN();
    m_alignment = alignment;
}
void Label::setNumberOfLines(int64_t lines) {
    PLAT_ASSERT_MAIN();
    // A negative count becomes 0, which stands for no limit of its own.
    m_lines = std::max<int64_t>(0, lines);
}
void Label::setColorRanges(std::vector<std::pair<Range, Color>> ranges) { m_colorRanges = std::move(ranges); }
void Label::setFontRanges(std::vector<std::pair<Range, Font>> ranges) { m_fontRanges = std::move(ranges); }

void Label::setCentersVertically(bool on) {
    if (on == m_centersVertically) return;
    m_centersVertically = on;
    setNeedsDisplay();
}

// Builds the one layout that both measuring and drawing use, so the two agree on fonts, breaks and
// line count. A width or height of 0 or less leaves that limit unset, which is how sizeThatFits
// asks for an unbounded size.
TextLayout Label::layout(double width, double height) const {
    TextLayout layout(m_text, m_font);
    if (width > 0) layout.setWidth(width);
    if (height > 0) layout.setMaxHeight(height);
    layout.setAlignment(m_alignment);
    layout.setLineBreakMode(m_lineBreak);
    // Capped before the cast, since a 64-bit count could otherwise fall outside int; 0 passes
    // through unchanged.
    layout.setMaxLines(static_cast<int>(std::min<int64_t>(m_lines, 10000)));
    layout.setColor(m_highlighted ? m_highlightedTextColor : m_textColor);
    for (const auto& [range, font] : m_fontRanges) layout.addFontRange(range, font);
    for (const auto& [range, color] : m_colorRanges) layout.addColorRange(range, color);
    return layout;
}

// Wrapped at the width offered (a single line keeps its own width), with as
// many lines as numberOfLines allows, whatever the height offered: the size
// in which drawContent shows all those lines.
Size Label::sizeThatFits(Size size) const { return layout(m_lines == 1 ? 0 : size.width, 0).size(); }

// The lines that fit the bounds' height show, up to numberOfLines (0: as many
// as fit); the last one is cut by the break mode when the text goes on.
void Label::drawContent(Gc& gc) {
    if (m_text.empty()) return;
    Rect box = bounds();
    TextLayout text = layout(box.size.width, box.size.height);
    Size s = text.size();
    // Vertically centred, as labels are, unless asked to sit at the top.
    const double top = m_centersVertically ? (box.size.height - s.height) / 2 : 0;
    // With bounds 40 high and text 20 high the text starts 10 down; with centring off it starts at
    // the top edge.
    Point origin{box.minX(), box.minY() + top};
    if (!m_shadowColor.isClear()) {
        TextLayout shadow = layout(box.size.width, box.size.height);
        shadow.setColor(m_shadowColor);
        // Drawn before the text so that the text covers it. The offset is added to the text's
        // origin, so the default of (0, -1) shifts the shadow by one unit in y only.
        shadow.draw(gc, Point{origin.x + m_shadowOffset.width, origin.y + m_shadowOffset.height});
    }
    text.draw(gc, origin);
}

// Control -------------------------------------------------------------------

uint64_t Control::addTargetForControlEvents(Action action, unsigned events) {
    PLAT_ASSERT_MAIN();
    // Tokens count up from 1 and are not given out again after a removal, so a stale token cannot
    // remove somebody else's target.
    uint64_t token = m_nextToken++;
    m_targets.push_back(Target{token, std::move(action), events});
    return token;
}

// An unknown token, or one removed before, matches no entry and changes nothing.
void Control::removeTarget(uint64_t token) {
    std::erase_if(m_targets, [token](const Target& t) { return t.token == token; });
}

void Control::sendActionsForControlEvents(unsigned events) {
    // An action may drop the last outside reference to this control; this one keeps it alive until
    // the loop is done. It requires the control to be owned by a shared_ptr.
    auto keep = shared_from_this();
    // The loop runs over a copy because an action may add or remove targets. A target removed
    // during a send is therefore still called in that send, and one added waits for the next. Each
    // target whose mask shares a bit with the events sent is called once, in the order of adding.
    auto targets = m_targets;
    for (auto& t : targets)
        if ((t.events & events) && t.action) t.action(this);
}

void Control::setEnabled(bool enabled) {
    PLAT_ASSERT_MAIN();
    m_enabled = enabled;
}
void Control::setSelected(bool selected) {
    PLAT_ASSERT_MAIN();
    m_selected = selected;
}
void Control::setHighlighted(bool highlighted) {
    PLAT_ASSERT_MAIN();
    m_highlighted = highlighted;
}

// Joins the flags into one mask, which buttons use as the key of their tables: highlighted and
// selected together give 1 | 4 = 5, and a control with no flag set gives 0.
unsigned Control::state() const {
    unsigned s = kControlStateNormal;
    if (m_highlighted) s |= kControlStateHighlighted;
    if (!m_enabled) s |= kControlStateDisabled;
    if (m_selected) s |= kControlStateSelected;
    return s;
}

void Control::touchesBeganWithEvent(const TouchSet& touches, const Event&) {
    if (!m_enabled) return;
    setHighlighted(true);
    sendActionsForControlEvents(kControlEventTouchDown);
}

void Control::touchesMovedWithEvent(const TouchSet& touches, const Event&) {
    if (!m_enabled || touches.empty()) return;
    // The negative inset widens the bounds by 40 on each side, so a finger that slips a little
    // keeps the control pressed. For a control 100 wide, x from -40 to 140 still counts; further
    // out the highlight goes, and it returns when the finger does.
    setHighlighted(bounds().insetBy(-40, -40).contains(touches[0]->locationInView(this)));
}

void Control::touchesEndedWithEvent(const TouchSet& touches, const Event&) {
    if (!m_enabled || touches.empty()) return;
    // Cleared before the actions are sent, so an action that reads state() sees the control
    // already released.
    setHighlighted(false);
    // The same margin as while moving, so a release counts as inside just where the control would
    // have shown itself pressed.
    bool inside = bounds().insetBy(-40, -40).contains(touches[0]->locationInView(this));
    sendActionsForControlEvents(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

// No event is sent for a cancelled touch. The enabled flag is not asked, so the highlight is
// cleared even on a control disabled in the meantime.
void Control::touchesCancelledWithEvent(const TouchSet&, const Event&) { setHighlighted(false); }

// Button --------------------------------------------------------------------

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(Rect(), type); }

Button::Button(Rect frame, ButtonType type) : Control(frame), m_type(type) { setOpaque(false); }

// Looks a value up by falling back from the exact state to simpler ones, so a caller need only set
// the states that differ from normal. The fallback is used when not even the normal state has an
// entry.
template <class T>
T Button::pick(const std::map<unsigned, T>& table, unsigned state, T fallback) {
    // State 5 (selected and highlighted) tries 5, 4, 1, then 0, so selected wins over highlighted.
    // State 2 (disabled) tries 2 and then 0, as masking leaves nothing of it.
    for (unsigned s : {state, state & kControlStateSelected, state & kControlStateHighlighted, 0u}) {
        auto it = table.find(s);
        if (it != table.end()) return it->second;
    }
    return fallback;
}

// The state is an exact combination of bits, and setting it again replaces the entry. An empty
// title still counts as an entry: pick returns it instead of going on to the normal title.
void Button::setTitleForState(Str title, unsigned state) { m_titles[state] = std::move(title); }
Str Button::titleForState(unsigned state) const { return pick(m_titles, state, Str()); }
void Button::setTitleColorForState(Color color, unsigned state) { m_titleColors[state] = std::move(color); }
void Button::setImageForState(std::shared_ptr<const Image> image, unsigned state) { m_images[state] = std::move(image); }
void Button::setBackgroundImageForState(std::shared_ptr<const Image> image, unsigned state) {
    m_backgrounds[state] = std::move(image);
}
std::shared_ptr<const Image> Button::imageForState(unsigned state) const {
    // The type is spelled out because it cannot be deduced from nullptr.
    return pick<std::shared_ptr<const Image>>(m_images, state, nullptr);
}
std::shared_ptr<const Image> Button::backgroundImageForState(unsigned state) const {
    return pick<std::shared_ptr<const Image>>(m_backgrounds, state, nullptr);
}

// Measures the title and picture of the current state and ignores the size offered. The padding is
// 16 across and 12 down, with a height of at least 30: a 50 by 18 title alone gives 66 by 30, and
// with a 20 by 24 picture 86 by 36.
Size Button::sizeThatFits(Size) const {
    Size s = TextLayout(currentTitle(), m_font).size();
    if (auto image = imageForState(state())) s.width += image->size().width, s.height = std::max(s.height, image->size().height);
    return Size{s.width + 16, std::max(s.height + 12, 30.0)};
}

void Button::drawContent(Gc& gc) {
    Rect box = bounds();
    unsigned s = state();
    // A background image stands in for the grey press effect: a System button that has one for its
    // state does not get the fill below.
    if (auto background = backgroundImageForState(s)) gc.drawImage(box, *background);
    else if (m_type == ButtonType::System && isHighlighted()) {
        gc.setFillColor(Color::white(0.85));
        gc.fillRect(box);
    }
    double x = box.minX();
    if (auto image = imageForState(s)) {
        // The picture and the title side by side in the middle, both inside
        // the button: a title without room is cut, never drawn beyond it.
        Size is = image->size();
        Str title = currentTitle();
        const double imageWidth = std::min(is.width, box.size.width);
        const double textWidth =
            title.empty() ? 0 : std::min(TextLayout(title, m_font).size().width, box.size.width - imageWidth);
        // In a button 100 wide, a picture 30 wide and a title 40 wide start at 15, with the title
        // at 45. A title measuring 90 is held to the 70 left over, so the pair starts at the left
        // edge.
        x = std::max(box.minX(), box.midX() - (imageWidth + textWidth) / 2);
        // A button that cannot be pressed shows its picture faded, as its
        // title.
        gc.saveGState();
        if (!isEnabled()) gc.setAlpha(0.4);
        gc.drawImage(Rect(x, box.midY() - is.height / 2, imageWidth, is.height), *image);
        // Restored before the title is drawn, because the title's colour gets its own fading
        // below; with both, its alpha would fall to 0.16 instead of 0.4.
        gc.restoreGState();
        x += imageWidth;
    }
    Str title = currentTitle();
    if (title.empty()) return;
    Color fallback = m_type == ButtonType::System ? Color::rgba(0, 0.48, 1, 1) : Color::whiteColor();
    Color color = pick(m_titleColors, s, fallback);
    if (!isEnabled()) color = color.withAlpha(color.alpha * 0.4);
    // Beside a picture the title gets the space from the picture's right edge to the button's,
    // aligned left so that the two touch; alone it is centred in the whole button.
    Rect textBox = imageForState(s) ? Rect(x, box.minY(), box.maxX() - x, box.size.height) : box;
    DrawTextIn(gc, title, m_font, color, textBox, imageForState(s) ? TextAlignment::Left : TextAlignment::Center);
}

// Text input ------------------------------------------------------------------

TextInput::~TextInput() = default;
TextFieldDelegate::~TextFieldDelegate() = default;
SearchBarDelegate::~SearchBarDelegate() = default;

namespace {
// Removes the last character (a whole surrogate pair when there is one).
void EraseLast(Str& text) {
    if (text.empty()) return;
    size_t n = 1;
    // Text is held in UTF-16 units, where a character beyond U+FFFF takes a high unit (D800 to
    // DBFF) and then a low one (DC00 to DFFF). Removing only the low one would leave a broken
    // half. A lone surrogate is removed as a single unit.
    if (text.size() >= 2 && text.back() >= 0xDC00 && text.back() <= 0xDFFF && text[text.size() - 2] >= 0xD800 &&
        text[text.size() - 2] <= 0xDBFF)
        n = 2;
    text.resize(text.size() - n);
}
}  // namespace

TextField::TextField(Rect frame) : Control(frame) {
    setBackgroundColor(Color::whiteColor());
    layer().setBorderWidth(1);
    layer().setBorderColor(Color::white(0.75));
    layer().setCornerRadius(5);
}

void TextField::setText(Str text) {
    PLAT_ASSERT_MAIN();
    m_text = std::move(text);
}

bool TextField::becomeFirstResponder() {
    auto d = m_delegate.lock();
    // The delegate is asked before anything changes, so a refusal leaves no trace. A missing
    // delegate, or one that gives no answer, counts as consent.
    if (d && !d->textFieldShouldBeginEditing(this).value_or(true)) return false;
    if (!Responder::becomeFirstResponder()) return false;
    // Set before the event and the delegate call, so a handler that inserts text at once is not
    // turned away by insertText.
    m_editing = true;
    sendActionsForControlEvents(kControlEventEditingDidBegin);
    if (d) d->textFieldDidBeginEditing(this);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!m_editing) return Responder::resignFirstResponder();
    // Cleared before the handlers run: one that resigns again then takes the early return above,
    // and the end of editing is not reported twice.
    m_editing = false;
    Responder::resignFirstResponder();
    sendActionsForControlEvents(kControlEventEditingDidEnd);
    if (auto d = m_delegate.lock()) d->textFieldDidEndEditing(this);
    return true;
}

void TextField::insertText(const std::string& utf8) {
    if (!m_editing) return;
    // Only a newline arriving alone is the return key. It goes to the delegate, whose answer is
    // not used, and neither changes the text nor sends a change event.
    if (utf8 == "\n") {
        if (auto d = m_delegate.lock()) d->textFieldShouldReturn(this);
        return;
    }
    m_text += str::fromUtf8(utf8);
    // Sent for typing and deleting only; setText changes the text without it.
    sendActionsForControlEvents(kControlEventEditingChanged);
}

void TextField::deleteBackward() {
    if (!m_editing || m_text.empty()) return;
    EraseLast(m_text);
    sendActionsForControlEvents(kControlEventEditingChanged);
}

void TextField::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    Control::touchesEndedWithEvent(touches, event);
    // Asked after the base class has sent its touch-up event, as an action of that event may have
    // disabled the field or started the editing itself.
    if (isEnabled() && !m_editing) becomeFirstResponder();
}

void TextField::drawContent(Gc& gc) {
    Rect box = bounds().insetBy(8, 2);
    if (box.isNull()) return;
    // One bullet for each UTF-16 unit, so a character made of a surrogate pair shows as two. Only
    // the drawn string is masked; text() still returns what was typed.
    Str shown = m_secure ? Str(m_text.size(), u'\u2022') : m_text;
    if (shown.empty()) DrawTextIn(gc, m_placeholder, m_font, Color::white(0.7), box, TextAlignment::Left);
    else DrawTextIn(gc, shown, m_font, m_textColor, box, TextAlignment::Left);
}

TextView::TextView(Rect frame) : ScrollView(frame) { setBackgroundColor(Color::whiteColor()); }

void TextView::setText(Str text) {
    PLAT_ASSERT_MAIN();
    m_text = std::move(text);
}

void TextView::insertText(const std::string& utf8) {
    // Typed text needs both an editable view and the first responder's place; setText needs
    // neither and does not call onChange.
    if (!m_editable || !isFirstResponder()) return;
    m_text += str::fromUtf8(utf8);
    if (onChange) onChange(this);
}

void TextView::deleteBackward() {
    if (!m_editable || !isFirstResponder() || m_text.empty()) return;
    EraseLast(m_text);
    if (onChange) onChange(this);
}

void TextView::drawContent(Gc& gc) {
    TextLayout layout(m_text, m_font);
    // Leaves a margin of 8 on each side, matching the origin used below. The floor of 1 keeps the
    // wrapping width positive in a view narrower than the margins.
    layout.setWidth(std::max(1.0, bounds().size.width - 16));
    layout.setLineBreakMode(LineBreakMode::WordWrap);
    layout.setColor(m_color);
    layout.draw(gc, Point{8, 8});
}

// Indicators and slider -------------------------------------------------------

ProgressView::ProgressView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

void ProgressView::setProgress(float progress) {
    PLAT_ASSERT_MAIN();
    // Clamping alone would let NaN through into the width of the bar, so any non-finite value,
    // infinity included, becomes 0. Otherwise 1.5 becomes 1 and -0.2 becomes 0.
    m_progress = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
}

void ProgressView::drawContent(Gc& gc) {
    Rect box = bounds();
    gc.setFillColor(m_track);
    gc.fillRect(box);
    gc.setFillColor(m_tint);
    // Painted over the full-width track: at progress 0.5 a bar 150 wide shows 75 of tint.
    gc.fillRect(Rect(box.minX(), box.minY(), box.size.width * m_progress, box.size.height));
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
    // Agrees with the initial flags, which say stopped and hidden when stopped.
    setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
    PLAT_ASSERT_MAIN();
    m_animating = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    PLAT_ASSERT_MAIN();
    m_animating = false;
    if (m_hidesWhenStopped) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
    m_hidesWhenStopped = on;
    // Takes effect at once on a stopped indicator; during the animation the choice waits for
    // stopAnimating.
    if (!m_animating) setHidden(on);
}

void ActivityIndicatorView::drawContent(Gc& gc) {
    Rect box = bounds();
    double r = std::min(box.size.width, box.size.height) / 2;
    // Twelve spokes; the phase follows the clock so a snapshot shows motion.
    int phase = static_cast<int>(MainLoop::main().now().count() * 12) % 12;
    // Spokes end at 0.9 of the radius and the round cap adds half the line width, r / 10, so the
    // tips just reach r. Below a radius of 5 the width stays at 1.
    gc.setLineWidth(std::max(1.0, r / 5));
    gc.setLineCap(LineCap::Round);
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        // The spoke at the phase is faintest, at a quarter of the colour's alpha, and the one
        // before it is at full strength. With phase 3, spoke 3 gives 0 and spoke 2 gives 11, so
        // 0.25 + 0.75 = 1. Adding 12 keeps the remainder from going negative.
        gc.setStrokeColor(m_color.withAlpha(m_color.alpha * (0.25 + 0.75 * ((i + 12 - phase) % 12) / 11.0)));
        gc.beginPath();
        gc.moveToPoint(box.midX() + std::cos(a) * r * 0.45, box.midY() + std::sin(a) * r * 0.45);
        gc.addLineToPoint(box.midX() + std::cos(a) * r * 0.9, box.midY() + std::sin(a) * r * 0.9);
        gc.strokePath();
    }
}

Slider::Slider(Rect frame) : Control(frame) { setOpaque(false); }

void Slider::setValue(float value) {
    PLAT_ASSERT_MAIN();
    // std::clamp needs its lower bound not to exceed the upper, which the inner max ensures even
    // when the minimum is set above the maximum; the value is then the minimum, as it is for
    // non-finite input.
    m_value = std::isfinite(value) ? std::clamp(value, m_min, std::max(m_min, m_max)) : m_min;
}

// Turns the finger's place into a value. The inset of 14 is the one drawContent uses, so the
// knob's centre follows the finger: in a slider 200 wide the track runs from 14 to 186, and a
// touch at x = 100 gives 86 / 172 = 0.5 of the range.
void Slider::track(const Touch* touch) {
    Rect box = bounds().insetBy(14, 0);
    if (box.isNull() || box.size.width <= 0) return;
    double f = std::clamp((touch->locationInView(this).x - box.minX()) / box.size.width, 0.0, 1.0);
    float old = m_value;
    setValue(static_cast<float>(m_min + f * (m_max - m_min)));
    // Compared after clamping, so dragging on past an end does not repeat the event. setValue
    // itself sends none, which leaves changes made by code silent.
    if (m_value != old) sendActionsForControlEvents(kControlEventValueChanged);
}

void Slider::touchesBeganWithEvent(const TouchSet& touches, const Event& event) {
    Control::touchesBeganWithEvent(touches, event);
    // The base class has just sent the touch-down event, and an action may have disabled the
    // slider, so the flag is read again before the value moves.
    if (isEnabled() && !touches.empty()) track(touches[0]);
}

void Slider::touchesMovedWithEvent(const TouchSet& touches, const Event& event) {
    Control::touchesMovedWithEvent(touches, event);
    if (isEnabled() && !touches.empty()) track(touches[0]);
}

void Slider::drawContent(Gc& gc) {
    Rect box = bounds();
    Rect track = box.insetBy(14, 0);
    if (track.isNull()) return;
    // An empty or reversed range puts the knob at the left end instead of dividing by zero.
    double f = m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0;
    double x = track.minX() + track.size.width * f;
    gc.setFillColor(Color::white(0.8));
    gc.fillRect(Rect(track.minX(), box.midY() - 1, track.size.width, 2));
    gc.setFillColor(Color::rgba(0, 0.48, 1, 1));
    gc.fillRect(Rect(track.minX(), box.midY() - 1, x - track.minX(), 2));
    gc.setFillColor(Color::whiteColor());
    // Drawn last, over both lines. The knob's radius of 12 is less than the track's inset of 14,
    // so at either end it stays 2 inside the bounds.
    gc.fillEllipseInRect(Rect(x - 12, box.midY() - 12, 24, 24));
    gc.setStrokeColor(Color::white(0.7));
    gc.strokeEllipseInRect(Rect(x - 12, box.midY() - 12, 24, 24));
}

// Search bar --------------------------------------------------------------------

// The field with its text, the cancel button's title beside it.
class SearchBar::FieldView final : public View {
public:
    FieldView(const SearchBar* bar, Rect frame) : View(frame), m_bar(bar) {}

protected:
    void drawContent(Gc& gc) override { m_bar->drawField(gc, bounds()); }

private:
    const SearchBar* m_bar;  // the bar owns this view through its background
};

SearchBar::SearchBar(Rect frame) : View(frame) {
    setBackgroundColor(Color::clear());
    // The pieces lie in the bar's own coordinates, so their box starts at the origin whatever the
    // frame's position.
    const Rect box(0, 0, frame.size.width, frame.size.height);
    m_background = std::make_shared<View>(box);
    auto backdrop = std::make_shared<View>(box);
    backdrop->setBackgroundColor(Color::white(0.79));
    auto field = std::make_shared<FieldView>(this, box);
    field->setBackgroundColor(Color::clear());
    field->setOpaque(false);
    // The field is converted so that all three entries have one type, as a braced list in a loop
    // requires.
    for (const auto& piece : {m_background, backdrop, std::shared_ptr<View>(field)}) {
        // All pieces grow with the bar. drawField depends on it: it takes the field from its own
        // view's bounds but the cancel title from the bar's.
        piece->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
        // Touches are the bar's own.
        piece->setUserInteractionEnabled(false);
    }
    m_background->setBackgroundColor(Color::clear());
    // Added before the field, so the backdrop lies behind it.
    m_background->addSubview(backdrop);
    m_background->addSubview(field);
    m_field = field;
    addSubview(m_background);
}

void SearchBar::setText(Str text) {
    PLAT_ASSERT_MAIN();
    m_text = std::move(text);
    m_field->setNeedsDisplay();
    // Typing and deleting come through here too, so each change is reported once, from the user or
    // from code. A delegate that calls setText in answer is called again, and has to stop by
    // itself.
    if (auto d = m_delegate.lock()) d->searchBarTextDidChange(this, m_text);
}

void SearchBar::setPlaceholder(Str text) {
    m_placeholder = std::move(text);
    m_field->setNeedsDisplay();
}

void SearchBar::setShowsCancelButton(bool on) {
    m_showsCancel = on;
    m_field->setNeedsDisplay();
}

bool SearchBar::becomeFirstResponder() {
    auto d = m_delegate.lock();
    if (d && !d->searchBarShouldBeginEditing(this).value_or(true)) return false;
    if (!Responder::becomeFirstResponder()) return false;
    if (d) d->searchBarTextDidBeginEditing(this);
    return true;
}

bool SearchBar::resignFirstResponder() {
    // Read before resigning, which changes the answer; the delegate hears of an end only when the
    // bar really was first responder.
    bool was = isFirstResponder();
    Responder::resignFirstResponder();
    if (was)
        if (auto d = m_delegate.lock()) d->searchBarTextDidEndEditing(this);
    return true;
}

void SearchBar::insertText(const std::string& utf8) {
    // A newline alone is the search key: it is reported to the delegate and the text stays as it
    // is.
    if (utf8 == "\n") {
        clickSearchButton();
        return;
    }
    setText(m_text + str::fromUtf8(utf8));
}

void SearchBar::deleteBackward() {
    if (m_text.empty()) return;
    // Edited on a copy and then handed to setText, so a deletion redraws and notifies like any
    // other change.
    Str t = m_text;
    EraseLast(t);
    setText(t);
}

void SearchBar::clickSearchButton() {
    if (auto d = m_delegate.lock()) d->searchBarSearchButtonClicked(this);
}

void SearchBar::clickCancelButton() {
    if (auto d = m_delegate.lock()) d->searchBarCancelButtonClicked(this);
}

Rect SearchBar::fieldBox() const {
    Rect field = bounds().insetBy(8, 7);
    // Makes room for the cancel title. In a bar 320 wide the field runs from 8 to 312 without it,
    // and from 8 to 252 with it.
    if (m_showsCancel) field.size.width -= 60;
    return field;
}

Rect SearchBar::cancelBox() const {
    const Rect field = fieldBox();
    // Starts 6 after the field and is 54 wide, using up the 60 taken from it: 258 to 312 in a bar
    // 320 wide. It covers the bar's full height, so a tap above or below the title counts too.
    return Rect(field.maxX() + 6, 0, 54, bounds().size.height);
}

void SearchBar::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    View::touchesEndedWithEvent(touches, event);
    if (touches.empty()) return;
    const Point at = touches.front()->locationInView(this);
    // A finger lifted outside the bar neither cancels nor starts typing.
    if (!bounds().contains(at)) return;
    if (m_showsCancel && cancelBox().contains(at)) {
        clickCancelButton();
        // Returns here so that a press on cancel does not also start the typing.
        return;
    }
    if (!isFirstResponder()) becomeFirstResponder();
}

void SearchBar::drawField(Gc& gc, Rect box) const {
    // These insets and the 60 below repeat fieldBox and must change together with it, or the drawn
    // field and the area that takes the cancel tap drift apart.
    Rect field = box.insetBy(8, 7);
    if (m_showsCancel) field.size.width -= 60;
    // A bar too narrow for the field draws nothing at all, the cancel title included.
    if (field.isNull() || field.size.width <= 0) return;
    gc.setFillColor(Color::whiteColor());
    gc.beginPath();
    gc.addRoundedRect(field, 5);
    gc.fillPath();
    Font font = Font::systemFontOfSize(15);
    Rect text = field.insetBy(10, 0);
    if (m_text.empty()) DrawTextIn(gc, m_placeholder, font, Color::white(0.6), text, TextAlignment::Left);
    else DrawTextIn(gc, m_text, font, Color::blackColor(), text, TextAlignment::Left);
    if (m_showsCancel) DrawTextIn(gc, u"Cancel", font, Color::rgba(0, 0.48, 1, 1), cancelBox(), TextAlignment::Center);
}

}  // namespace plat
