// A facade that records every operation the proxies send it, one line each
// ("OrvelKitScene::openWithType path=book.drux type=0"), and answers with
// plain values; the proxies' templates bound to it are what the tests use.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvelkit/OrvelKitSceneDelegate.h"
#include "core/Geometry.h"
#include "core/Secret.h"
#include "core/Text.h"
#include "core/Value.h"
#include "ui/Draw.h"
#include "ui/View.h"

// Gives the proxies' templates plain classes to bind to, so that a test can compare what a proxy
// sent with what it expects. The calls on Kit, Doc, Scene and Setting append a line to one shared
// log and return fixed answers, and of these classes only Scene keeps state, its weak delegate.
// The value records Color, AnnObjectStyle, ViewBackground and CropsInfo store what their setters
// receive, because tests read it back through the proxies. Facade, at the end, gathers the classes
// under the names by which the templates look them up. Log is only declared here, so a program
// using this header defines it once.
struct sqlite3;
namespace plat {
// Forward declarations are enough for Lock and ViewController: one is used as a bare pointer, the
// other inside a reference to a shared_ptr. A test that creates a Lock needs the full type from
// elsewhere.
class Lock;
class ViewController;
}  // namespace plat

namespace recording {

// What the facade was sent, in order.
std::vector<std::string>& Log();
// Appends at the end, so the order of the lines is the order of the calls, and a test can check
// both with one vector comparison. The vector is not guarded, which means the facade expects to be
// called from one thread at a time.
inline void Record(std::string line) { Log().push_back(std::move(line)); }
// Log lines hold UTF-8, so an expectation can be written as a byte literal in an ordinary
// std::string.
inline std::string Utf8(const plat::Str& text) { return plat::str::toUtf8(text); }

struct Kit {
    static bool initialize() {
        Record("OrvelKit::initialize");
        // Reports success whatever the state; a second initialize, or one after destroy, gives the
        // same answer and one more line.
        return true;
    }
    static void destroy() { Record("OrvelKit::destroy"); }
    static plat::Str version() {
        Record("OrvelKit::version");
        // The non-ASCII character makes the conversion visible: U+7248 has to come out of the
        // proxy as the three bytes E7 89 88.
        return u"1.0 \u7248";
    }
};

// Colour record whose setters log and store, while its getters only read, so checking a colour in
// a test leaves the log as it was.
class Color : public plat::Object {
public:
    // The spelling of the name is part of the interface: the templates call the member by exactly
    // this name.
    static std::shared_ptr<Color> initStyleWithRedGreenBlueAphla(double r, double g, double b, double a) {
        Record("OrvelKitColor::initStyleWithRedGreenBlueAphla");
        auto color = std::make_shared<Color>();
        // Fills the fields directly instead of going through the setters, so creating a colour
        // logs one line and not five.
        color->red_ = r, color->green_ = g, color->blue_ = b, color->alpha_ = a;
        return color;
    }
    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }
    // The comma keeps both effects in one statement, with the line logged before the value is
    // stored.
    void setRed(double value) { Record("OrvelKitColor::setRed"), red_ = value; }
    void setGreen(double value) { Record("OrvelKitColor::setGreen"), green_ = value; }
    void setBlue(double value) { Record("OrvelKitColor::setBlue"), blue_ = value; }
    void setAlpha(double value) { Record("OrvelKitColor::setAlpha"), alpha_ = value; }

private:
    double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 0;
};

// A style owns a shared reference to a Color record, not a copy of its components, so whoever
// holds the same record sees and makes changes to the style's colour.
class AnnObjectStyle : public plat::Object {
public:
    static std::shared_ptr<AnnObjectStyle> initStyleWithRedGreenBlueAphla(double r, double g, double b, double a) {
        // Without an explicit style the record gets line style 1 and width 0. The proxy test
        // expects these same two numbers.
        return initStyleWithRedGreenBlueAphlaStyleWidth(r, g, b, a, 1, 0);
    }
    static std::shared_ptr<AnnObjectStyle> initStyleWithRedGreenBlueAphlaStyle(double r, double g, double b,
                                                                               double a, int32_t style) {
        // With a style but no width, the width is 2: a call with style 3 gives lineStyle 3 and
        // lineWidth 2.
        return initStyleWithRedGreenBlueAphlaStyleWidth(r, g, b, a, style, 2);
    }
    static std::shared_ptr<AnnObjectStyle> initStyleWithRedGreenBlueAphlaStyleWidth(double r, double g, double b,
                                                                                    double a, int32_t style,
                                                                                    double width) {
        // All three initialisers end here, so the record is filled in one place and the shorter
        // forms differ only in the defaults they pass.
        auto record = std::make_shared<AnnObjectStyle>();
        // Building the colour through its factory logs a line for OrvelKitColor, and nothing is
        // logged for the style itself. A test that creates a style and then expects an empty log
        // has to clear the log in between.
        record->color_ = Color::initStyleWithRedGreenBlueAphla(r, g, b, a);
        record->lineStyle_ = style;
        record->lineWidth_ = width;
        return record;
    }
    // Hands out the stored pointer itself, so that two reads give the same record and their
    // handles compare equal.
    std::shared_ptr<Color> color() const { return color_; }
    int32_t lineStyle() const { return lineStyle_; }
    double lineWidth() const { return lineWidth_; }
    // Replaces the record that is held; the former one lives on if someone else still refers to
    // it.
    void setColor(std::shared_ptr<Color> color) { Record("OrvelKitAnnObjectStyle::setColor"), color_ = std::move(color); }
    void setLineStyle(int32_t style) { Record("OrvelKitAnnObjectStyle::setLineStyle"), lineStyle_ = style; }
    void setLineWidth(double width) { Record("OrvelKitAnnObjectStyle::setLineWidth"), lineWidth_ = width; }

private:
    std::shared_ptr<Color> color_;
    int32_t lineStyle_ = 0;
    double lineWidth_ = 0;
};

// The image and colour setters log, whereas the two flag setters only store. A test can therefore
// confirm the flags by reading them back, but not from the log.
class ViewBackground : public plat::Object {
public:
    std::shared_ptr<const plat::Image> bacgroundImage() const { return image_; }
    void setBacgroundImage(std::shared_ptr<const plat::Image> image) {
        Record("OrvelKitViewBackground::setBacgroundImage");
        image_ = std::move(image);
    }
    // An empty optional means that no colour has been set, which differs from a colour whose
    // components are all zero.
    std::optional<plat::Color> bacgroundColor() const { return background_; }
    void setBacgroundColor(std::optional<plat::Color> color) {
        Record("OrvelKitViewBackground::setBacgroundColor");
        background_ = std::move(color);
    }
    std::optional<plat::Color> textColor() const { return text_; }
    void setTextColor(std::optional<plat::Color> color) {
        Record("OrvelKitViewBackground::setTextColor");
        text_ = std::move(color);
    }
    bool isNightMode() const { return night_; }
    void setIsNightMode(bool v) { night_ = v; }
    bool isStretch() const { return stretch_; }
    void setIsStretch(bool v) { stretch_ = v; }

private:
    std::shared_ptr<const plat::Image> image_;
    std::optional<plat::Color> background_, text_;
    bool night_ = false, stretch_ = false;
};

// A plain holder that logs nothing at all. Rectangles go in and out by value, so changing one that
// was read does not change the record.
class CropsInfo : public plat::Object {
public:
    int32_t eCropsType() const { return type_; }
    void setECropsType(int32_t v) { type_ = v; }
    bool isParityEnabled() const { return parity_; }
    void setIsParityEnabled(bool v) { parity_ = v; }
    plat::Rect rcCropsOdd() const { return odd_; }
    void setRcCropsOdd(plat::Rect v) { odd_ = v; }
    plat::Rect rcCropsEven() const { return even_; }
    void setRcCropsEven(plat::Rect v) { even_ = v; }

private:
    int32_t type_ = 0;
    bool parity_ = false;
    plat::Rect odd_, even_;
};

class DocInfo : public plat::Object {
public:
    // U+4E66 U+540D, two characters of three UTF-8 bytes each, which the proxy test expects as E4
    // B9 A6 E5 90 8D.
    plat::Str title() const { return u"\u4e66\u540d"; }
    plat::Str author() const { return u"Ann"; }
    // Empty on purpose of the check: the proxy has to deliver an empty string as an empty string.
    plat::Str publisher() const { return u""; }
    // 2 to the power of 40 does not fit in 32 bits. If the number were narrowed to 32 bits on its
    // way, it would arrive as 0 and the test would notice.
    uint64_t number() const { return uint64_t(1) << 40; }
};

class Doc : public plat::Object {
public:
    static std::shared_ptr<Doc> create() {
        Record("OrvelKitDoc::create");
        return std::make_shared<Doc>();
    }
    // Only logs. The object itself goes when its last shared_ptr does, so a test may go on holding
    // it after this call.
    static void destroy(const std::shared_ptr<Doc>&) { Record("OrvelKitDoc::destroy"); }
    // The type is written as a number and the path as UTF-8, and 0 is returned for any path, since
    // no file is touched.
    int32_t openWithType(const plat::Str& path, int32_t type) {
        Record("OrvelKitDoc::openWithType path=" + Utf8(path) + " type=" + std::to_string(type));
        return 0;
    }
    int32_t openWithKeyWithType(const plat::Str& path, const plat::Secret& key, int32_t type) {
        // The key is written into the line so that a test can check that its bytes arrive
        // unchanged, including those outside ASCII.
        Record("OrvelKitDoc::openWithKeyWithType path=" + Utf8(path) + " key=" + std::string(key.reveal()) +
               " type=" + std::to_string(type));
        return 0;
    }
    void close() { Record("OrvelKitDoc::close"); }
    // The size is left unnamed and does not appear in the line; only the flag does, as yes or no.
    std::shared_ptr<const plat::Image> getCoverWithSize(bool render, plat::Size) {
        Record(std::string("OrvelKitDoc::getCoverWithSize render=") + (render ? "yes" : "no"));
        return nullptr;
    }
    std::shared_ptr<DocInfo> getDocInfo() {
        Record("OrvelKitDoc::getDocInfo");
        // Makes a new record for each call, so two calls give distinct objects with equal
        // contents.
        return std::make_shared<DocInfo>();
    }
};

// Has static members only and stores none of the values, so a test sees that a setting was sent,
// but for most setters not with which value.
class Setting {
public:
// Defines a setter that drops its argument and logs its own name through the # operator:
// setViewDegree logs "OrvelKitSetting::setViewDegree". The parameter is unnamed because it is not
// used.
#define RECORDING_SETTER(name, Type) \
    static void name(Type) { Record("OrvelKitSetting::" #name); }
    // The type is a single macro argument, so it must not hold a comma outside parentheses: a
    // template type with two arguments would be split in two. Such a setter has to be written out
    // by hand, like those below the list.
    RECORDING_SETTER(setAnimationType, int32_t)
    RECORDING_SETTER(setViewHorizontalEnabled, bool)
    RECORDING_SETTER(setViewVerticalEnabled, bool)
    RECORDING_SETTER(setViewDirectionReverse, bool)
    RECORDING_SETTER(setViewPressPageLeftEnabled, bool)
    RECORDING_SETTER(setPagesBreakEnable, bool)
    RECORDING_SETTER(setPagesBreakInfo, const std::shared_ptr<plat::Array>&)
    RECORDING_SETTER(setViewDegree, double)
    RECORDING_SETTER(setViewDegreeByGesture, bool)
    RECORDING_SETTER(setViewScale, double)
    RECORDING_SETTER(setViewBoundryRect, plat::Rect)
    RECORDING_SETTER(setViewLayout, int32_t)
    RECORDING_SETTER(setBackground, const std::shared_ptr<ViewBackground>&)
    RECORDING_SETTER(setHyphenationLanguage, int32_t)
    RECORDING_SETTER(setLineSpacing, double)
    RECORDING_SETTER(setParaSpacing, double)
    RECORDING_SETTER(setTextAlginType, int32_t)
    RECORDING_SETTER(setFirstLineIndent, double)
    RECORDING_SETTER(setBlankLineStrategyType, int32_t)
    RECORDING_SETTER(setHighlightStyle, const std::shared_ptr<AnnObjectStyle>&)
    RECORDING_SETTER(setDeletelineStyle, const std::shared_ptr<AnnObjectStyle>&)
    RECORDING_SETTER(setUnderlineStyle, const std::shared_ptr<AnnObjectStyle>&)
    RECORDING_SETTER(setFreehandStyle, const std::shared_ptr<AnnObjectStyle>&)
    RECORDING_SETTER(setSharedEnabled, bool)
#undef RECORDING_SETTER
    static void setGBKFontWithPath(const plat::Str& name, const plat::Str& path) {
        // Name and path are both strings and easily swapped, so each is logged under its own
        // label. An empty name leaves "name=" followed directly by a space.
        Record("OrvelKitSetting::setGBKFontWithPath name=" + Utf8(name) + " path=" + Utf8(path));
    }
    static void setAnsiFontWithPath(const plat::Str& name, const plat::Str& path) {
        Record("OrvelKitSetting::setAnsiFontWithPath name=" + Utf8(name) + " path=" + Utf8(path));
    }
    static void setCatalogFilePath(const plat::Str& path) {
        Record("OrvelKitSetting::setCatalogFilePath path=" + Utf8(path));
    }
    static void setSelectTextImagePath(const plat::Str& path) {
        Record("OrvelKitSetting::setSelectTextImagePath path=" + Utf8(path));
    }
    static void setMagicGlassImagePath(const plat::Str& path) {
        Record("OrvelKitSetting::setMagicGlassImagePath path=" + Utf8(path));
    }
    static void setDataBaseLock(sqlite3* database, plat::Lock*) {
        // Logs whether a handle came and not its address, which would differ from run to run. The
        // handle is not dereferenced, and the lock is ignored.
        Record(std::string("OrvelKitSetting::setDataBaseLock database=") + (database ? "given" : "none"));
    }
};

// Answers with fixed values whether or not anything was opened, so a test may make its calls in
// any order.
class Scene : public plat::Object {
public:
    static std::shared_ptr<Scene> create() {
        Record("OrvelKitScene::create");
        return std::make_shared<Scene>();
    }
    static void destroy(const std::shared_ptr<Scene>&) { Record("OrvelKitScene::destroy"); }

    // The facade holds its delegate weakly.
    void setDelegate(const std::shared_ptr<::OrvelKitSceneDelegate>& delegate) {
        // The line tells a delegate from none, but not one delegate from another; heldDelegate
        // serves for that.
        Record(std::string("OrvelKitScene::setDelegate ") + (delegate ? "given" : "none"));
        delegate_ = delegate;
    }
    // Gives tests a strong reference to what setDelegate received, or null once that object is
    // gone or none was set. While the caller keeps the result, the delegate stays alive. It logs
    // nothing, so looking does not disturb the expected lines.
    std::shared_ptr<::OrvelKitSceneDelegate> heldDelegate() const { return delegate_.lock(); }

    int32_t openWithType(const plat::Str& path, int32_t type) {
        Record("OrvelKitScene::openWithType path=" + Utf8(path) + " type=" + std::to_string(type));
        return 0;
    }
    int32_t openWithKeyWithType(const plat::Str& path, const plat::Secret& key, int32_t type) {
        Record("OrvelKitScene::openWithKeyWithType path=" + Utf8(path) + " key=" + std::string(key.reveal()) +
               " type=" + std::to_string(type));
        return 0;
    }
    bool canPerformActionWithSender(const std::string& action, const plat::Object*) {
        Record("OrvelKitScene::canPerformActionWithSender action=" + action);
        // Says yes to any action name, so the proxy's answer shows only that the value came back.
        return true;
    }
    std::shared_ptr<plat::View> getOrvelKitView() {
        Record("OrvelKitScene::getOrvelKitView");
        return nullptr;
    }
    void editingBookMarkOldTitleWithIndex(const plat::Str& title, int64_t index) {
        // The title is not quoted, so an empty one with index 3 reads "title= index=3".
        Record("OrvelKitScene::editingBookMarkOldTitleWithIndex title=" + Utf8(title) + " index=" +
               std::to_string(index));
    }
    std::optional<plat::Str> getSelectText() {
        Record("OrvelKitScene::getSelectText");
        // U+4E2D U+6587, expected back from the proxy as the bytes E4 B8 AD E6 96 87.
        return u"\u4e2d\u6587";
    }

// Generates a method that logs its name and returns a fixed answer. The parameter types come last,
// as variadic arguments, so any number of them can follow. The result type is a single argument
// and must not contain a bare comma.
#define RECORDING_CALL(name, Result, answer, ...) \
    Result name(__VA_ARGS__) {                    \
        Record("OrvelKitScene::" #name);          \
        return answer;                            \
    }
    // Returning void() is allowed in a function of type void, so the same macro body serves calls
    // with and without a result: close logs its line and returns nothing.
    RECORDING_CALL(close, void, void())
    RECORDING_CALL(setResponder, void, void(), const std::shared_ptr<plat::ViewController>&)
    RECORDING_CALL(setOrvelKitViewFrame, void, void(), plat::Rect)
    RECORDING_CALL(searchingFor, void, void(), const std::shared_ptr<plat::Dict>&)
    RECORDING_CALL(stopSearching, void, void())
    RECORDING_CALL(gotoPosition, void, void(), const std::shared_ptr<plat::Dict>&)
    RECORDING_CALL(highlightPosition, void, void(), const std::shared_ptr<plat::Dict>&)
    RECORDING_CALL(getCatalog, std::shared_ptr<plat::Array>, nullptr)
    RECORDING_CALL(getPosfromPercentToPos, void, void(), double, const std::shared_ptr<plat::Dict>&)
    RECORDING_CALL(getPosfromPagesInfoToPos, void, void(), const std::shared_ptr<plat::Array>&,
                   const std::shared_ptr<plat::Dict>&)
    RECORDING_CALL(getCurrentPosition, void, void(), const std::shared_ptr<plat::Dict>&)
    RECORDING_CALL(deleteCatalog, void, void())
    RECORDING_CALL(startGenerateCatalog, void, void())
    RECORDING_CALL(cancelGenerateCatalog, void, void())
    RECORDING_CALL(getAnnotationfromPageToArray, void, void(), int64_t, const std::shared_ptr<plat::Array>&)
    RECORDING_CALL(getBookMarks, std::shared_ptr<plat::Array>, nullptr)
    RECORDING_CALL(writeBookMarks, void, void(), const std::shared_ptr<plat::Array>&)
    RECORDING_CALL(addBookMark, bool, false)
    RECORDING_CALL(deleteBookMark, void, void(), int64_t)
    RECORDING_CALL(getExtentionData, std::shared_ptr<const plat::Bytes>, nullptr)
    RECORDING_CALL(saveExtentionData, bool, true, const std::shared_ptr<const plat::Bytes>&)
    RECORDING_CALL(canSwitchStrategy, bool, false)
    RECORDING_CALL(holdsText, bool, true)
    RECORDING_CALL(switchStrategy, void, void())
    RECORDING_CALL(getDocStrategy, int32_t, 0)
    RECORDING_CALL(setDocStrategy, void, void(), int32_t)
    RECORDING_CALL(setCropsInfo, void, void(), const std::shared_ptr<CropsInfo>&)
    RECORDING_CALL(getPageRectFromCropsType, plat::Rect, plat::Rect(), int64_t, int32_t)
    RECORDING_CALL(getPageImageFromSize, std::shared_ptr<const plat::Image>, nullptr, int64_t, plat::Size)
    RECORDING_CALL(cleanCacheData, void, void())
    RECORDING_CALL(setAnnotationEnabled, void, void(), bool)
    RECORDING_CALL(setSelectionEnabled, void, void(), bool)
    RECORDING_CALL(setCopyEnabled, void, void(), bool)
    RECORDING_CALL(setSharedEnabled, void, void(), bool)
    RECORDING_CALL(setDictionaryEnabled, void, void(), bool)
    RECORDING_CALL(setSearchingEnabled, void, void(), bool)
    RECORDING_CALL(setDoubleTapZoomInEnabled, void, void(), bool)
    RECORDING_CALL(startProcessPagesBreak, void, void())
    RECORDING_CALL(cancelProcessPagesBreak, void, void())
    RECORDING_CALL(updateViewWithoutDrawing, void, void())
    RECORDING_CALL(updateView, void, void())
    RECORDING_CALL(copyTextMenuItem, void, void(), const plat::Object*)
    RECORDING_CALL(selectAllTextItem, void, void(), const plat::Object*)
    RECORDING_CALL(noteMenuItem, void, void(), const plat::Object*)
    RECORDING_CALL(backMainMenuItem, void, void(), const plat::Object*)
    RECORDING_CALL(highlightMenuItem, void, void(), const plat::Object*)
    RECORDING_CALL(crosslineMenuItem, void, void(), const plat::Object*)
    RECORDING_CALL(underlineMenuItem, void, void(), const plat::Object*)
    RECORDING_CALL(annMenuItem, void, void(), const plat::Object*)
    RECORDING_CALL(drawMenuItem, void, void(), const plat::Object*)
    RECORDING_CALL(getSelectTextRectArray, std::shared_ptr<plat::Array>, nullptr)
    RECORDING_CALL(getAnnotationViewController, std::shared_ptr<plat::Object>, nullptr)
#undef RECORDING_CALL

private:
    // Weak, so the facade does not prolong the delegate's life. Were this a shared_ptr, a test
    // could not tell whether the proxy keeps the delegate alive.
    std::weak_ptr<::OrvelKitSceneDelegate> delegate_;
};

// The facade's classes, as the proxies' templates name them.
struct Facade {
    using Kit = recording::Kit;
    using Scene = recording::Scene;
    using CropsInfo = recording::CropsInfo;
    using View = plat::View;
    using Doc = recording::Doc;
    using DocInfo = recording::DocInfo;
    using Setting = recording::Setting;
    using Color = recording::Color;
    using AnnObjectStyle = recording::AnnObjectStyle;
    using ViewBackground = recording::ViewBackground;
};

}  // namespace recording
