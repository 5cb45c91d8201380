// The SDK proxies as templates over the facade they call: `Facade` names the
// facade classes (Kit, Scene, SceneDelegate, CropsInfo, View, Doc, DocInfo,
// Setting, Color, AnnObjectStyle, ViewBackground). The application uses
// them bound to the SDK's own facade (OrvelKitProxies.h); the tests bind
// them to a recording facade. A proxy holds the facade object it stands for
// (its handle) and each member sends exactly one facade operation, with the
// application's strings converted and the required arguments tested first
// (a missing one throws std::invalid_argument and nothing is sent).
//
// A proxy made from an existing handle wraps it and sends nothing. The
// scene proxy keeps the application's delegate alive until it is disposed
// (dispose(), the destructor, or destroy(scene)); the scene facade itself
// holds its delegate weakly. A member of a disposed proxy throws
// std::logic_error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/Geometry.h"
#include "core/Secret.h"
#include "core/Value.h"
#include "ui/Draw.h"
#include "shell/sdk/OrvelKitSceneDelegate.h"
#include "shell/sdk/ProxyArguments.h"

// Declared in the global namespace, where SQLite's own header declares it. The connection is
// handed on as a bare pointer, so the incomplete type is enough and users of this header need not
// include SQLite.
struct sqlite3;

namespace plat {
// Image, Lock and ViewController are used below just through pointers and shared_ptr, so their
// headers are not needed here. A member that called into one of them would need its full
// definition.
class Image;
class Lock;
class View;
class ViewController;
}  // namespace plat

namespace app::sdk {

namespace detail {

// The handle of a value record's proxy: a new facade record, or one the
// proxy wraps; a member of a proxy whose handle is gone throws.
template <class Native>
class RecordProxy {
public:
    // A new facade record of its initial values.
    RecordProxy() : m_handle(std::make_shared<Native>()) {}
    // Explicit, so a bare facade pointer never turns into a proxy unnoticed. A null handle is
    // accepted here without complaint; it shows later, when the first member that goes through
    // native() throws.
    explicit RecordProxy(std::shared_ptr<Native> handle) : m_handle(std::move(handle)) {}
    // Returns a reference to the proxy's own pointer, so copy it to keep the record beyond the
    // proxy's life. It is not tested: an empty proxy gives back null here where its other members
    // throw.
    const std::shared_ptr<Native>& handle() const { return m_handle; }

protected:
    // The gate the record members pass through. It is const yet yields a mutable record, because
    // the constness of a proxy covers its pointer and not the record behind it. `member` is the
    // qualified name that goes to Disposed() for the error, such as "OrvelKitColor::red".
    Native& native(const char* member) const {
        // Disposed() has to leave by throwing, since the line after it dereferences the handle
        // without another test.
        if (!m_handle) Disposed(member);
        return *m_handle;
    }

private:
    // The proxy's whole state. Copying a proxy copies this pointer, so both copies stand for one
    // record, and setRed(0.5) on the copy reaches the record the first one reads. A moved-from
    // proxy is left null and therefore counts as disposed.
    std::shared_ptr<Native> m_handle;
};

}  // namespace detail

// ---- OrvelKit ---------------------------------------------------------------------------------------
template <class Facade>
class BasicOrvelKit {
public:
    // The facade's answer is passed back as it is: a false result is not turned into an exception,
    // so the caller has to look at it.
    static bool initialize() { return Facade::Kit::initialize(); }
    // No proxy is told of this call. Scene and document proxies keep their handles until they are
    // disposed themselves, so let them go in the order the application needs.
    static void destroy() { Facade::Kit::destroy(); }
    // ToText has to give something that converts to std::string for this facade text, since the
    // return type is fixed here; the texts of OrvelKitDocInfo leave the type to ToText instead.
    static std::string version() { return detail::ToText(Facade::Kit::version()); }
};

// ---- OrvelKitColor ----------------------------------------------------------------------------------
template <class Facade>
class BasicOrvelKitColor : public detail::RecordProxy<typename Facade::Color> {
public:
    using Native = typename Facade::Color;
    using detail::RecordProxy<Native>::RecordProxy;
    using detail::RecordProxy<Native>::handle;
    // Made without arguments: a new colour, all components 0.
    static BasicOrvelKitColor initStyleWithRedGreenBlueAphla(double red, double green, double blue, double alpha) {
        // The facade's factory makes the record and the proxy just wraps the result, so one facade
        // operation is sent. Going through the default constructor and four setters would send
        // more than that.
        return BasicOrvelKitColor(Native::initStyleWithRedGreenBlueAphla(red, green, blue, alpha));
    }

    // native() can be called unqualified because of the using-declaration in the private section:
    // the base depends on a template parameter, and names in such a base are not found by plain
    // lookup. The same declaration keeps native() from users of the class.
    double red() const { return native("OrvelKitColor::red").red(); }
    double green() const { return native("OrvelKitColor::green").green(); }
    double blue() const { return native("OrvelKitColor::blue").blue(); }
    double alpha() const { return native("OrvelKitColor::alpha").alpha(); }
    // Components go to the facade as given, with no clamping at this level: setRed(1.5) sends 1.5.
    void setRed(double value) { native("OrvelKitColor::setRed").setRed(value); }
    void setGreen(double value) { native("OrvelKitColor::setGreen").setGreen(value); }
    void setBlue(double value) { native("OrvelKitColor::setBlue").setBlue(value); }
    void setAlpha(double value) { native("OrvelKitColor::setAlpha").setAlpha(value); }

private:
    using detail::RecordProxy<Native>::native;
};

// ---- OrvelKitAnnObjectStyle -------------------------------------------------------------------------
template <class Facade>
class BasicOrvelKitAnnObjectStyle : public detail::RecordProxy<typename Facade::AnnObjectStyle> {
public:
    using Native = typename Facade::AnnObjectStyle;
    using detail::RecordProxy<Native>::RecordProxy;
    using detail::RecordProxy<Native>::handle;
    using Color = BasicOrvelKitColor<Facade>;
    // Made without arguments: a new style of no colour, line style 0 and
    // width 0. The three initialisers: line style 1 and width 0; the style
    // and width 2; the style and the width.
    static BasicOrvelKitAnnObjectStyle initStyleWithRedGreenBlueAphla(double red, double green, double blue,
                                                                      double alpha) {
        // This and the two longer initialisers below each map to the facade factory of the same
        // name. Defaults for the parts left out are the facade's to choose; nothing is filled in
        // here.
        return BasicOrvelKitAnnObjectStyle(Native::initStyleWithRedGreenBlueAphla(red, green, blue, alpha));
    }
    static BasicOrvelKitAnnObjectStyle initStyleWithRedGreenBlueAphlaStyle(double red, double green, double blue,
                                                                           double alpha, int32_t style) {
        // The line style travels as a plain integer and is not checked against a list of known
        // styles.
        return BasicOrvelKitAnnObjectStyle(Native::initStyleWithRedGreenBlueAphlaStyle(red, green, blue, alpha, style));
    }
    static BasicOrvelKitAnnObjectStyle initStyleWithRedGreenBlueAphlaStyleWidth(double red, double green, double blue,
                                                                                double alpha, int32_t style,
                                                                                double width) {
        // The width comes last and follows the style, both here and in the facade call. An int32_t
        // converts silently to double, so swapping the two in a call can compile without an error.
        return BasicOrvelKitAnnObjectStyle(
            Native::initStyleWithRedGreenBlueAphlaStyleWidth(red, green, blue, alpha, style, width));
    }

    // The colour, or none.
    std::optional<Color> color() const {
        // A local copy of the facade's pointer, so that it can be tested and then moved into the
        // proxy.
        auto color = native("OrvelKitAnnObjectStyle::color").color();
        // Without this test the caller would get a colour proxy with a null handle, which throws
        // on its first use instead of reading as "no colour".
        if (!color) return std::nullopt;
        // The proxy wraps the record the facade returned and does not duplicate it, so setting a
        // component on the result changes that same record.
        return Color(std::move(color));
    }
    // A colour is required; the style keeps the colour's facade record, so
    // a later change through either proxy is the style's too.
    void setColor(const std::optional<Color>& color) {
        // Tested before native(), so an absent colour is reported as the bad argument even when
        // the style itself is disposed. The member and argument names are there for the error.
        detail::Required(color, "OrvelKitAnnObjectStyle::setColor", "color");
        native("OrvelKitAnnObjectStyle::setColor").setColor(color->handle());
    }
    int32_t lineStyle() const { return native("OrvelKitAnnObjectStyle::lineStyle").lineStyle(); }
    void setLineStyle(int32_t style) { native("OrvelKitAnnObjectStyle::setLineStyle").setLineStyle(style); }
    double lineWidth() const { return native("OrvelKitAnnObjectStyle::lineWidth").lineWidth(); }
    void setLineWidth(double width) { native("OrvelKitAnnObjectStyle::setLineWidth").setLineWidth(width); }

private:
    using detail::RecordProxy<Native>::native;
};

// ---- OrvelKitViewBackground -------------------------------------------------------------------------
template <class Facade>
class BasicOrvelKitViewBackground : public detail::RecordProxy<typename Facade::ViewBackground> {
public:
    using Native = typename Facade::ViewBackground;
    using detail::RecordProxy<Native>::RecordProxy;
    using detail::RecordProxy<Native>::handle;

    // Null is a possible answer, passed on untested. The image is const through this pointer, so a
    // different picture is given by setting another image, not by altering this one.
    std::shared_ptr<const plat::Image> bacgroundImage() const {
        return native("OrvelKitViewBackground::bacgroundImage").bacgroundImage();
    }
    void setBacgroundImage(const std::shared_ptr<const plat::Image>& image) {
        // The setters of this class for the image and the two colours refuse "none", although
        // their getters may return it. A value once set therefore cannot be cleared through the
        // proxy; use a new background record for that. The argument name given is the property's,
        // not the parameter's.
        detail::Required(image, "OrvelKitViewBackground::setBacgroundImage", "bacgroundImage");
        native("OrvelKitViewBackground::setBacgroundImage").setBacgroundImage(image);
    }
    std::optional<plat::Color> bacgroundColor() const {
        return native("OrvelKitViewBackground::bacgroundColor").bacgroundColor();
    }
    void setBacgroundColor(const std::optional<plat::Color>& color) {
        detail::Required(color, "OrvelKitViewBackground::setBacgroundColor", "bacgroundColor");
        // The whole optional is sent, not its content, because that is the type the facade takes.
        // After the test above it is known to hold a colour.
        native("OrvelKitViewBackground::setBacgroundColor").setBacgroundColor(color);
    }
    std::optional<plat::Color> textColor() const { return native("OrvelKitViewBackground::textColor").textColor(); }
    void setTextColor(const std::optional<plat::Color>& color) {
        // Same rule as for the background colour: nullopt stops here, and the record keeps the
        // text colour it had.
        detail::Required(color, "OrvelKitViewBackground::setTextColor", "textColor");
        native("OrvelKitViewBackground::setTextColor").setTextColor(color);
    }
    // A flag of its own. Setting it leaves this class's image and colour members uncalled, so any
    // link between them lies in the facade.
    bool isNightMode() const { return native("OrvelKitViewBackground::isNightMode").isNightMode(); }
    void setIsNightMode(bool value) { native("OrvelKitViewBackground::setIsNightMode").setIsNightMode(value); }
    bool isStretch() const { return native("OrvelKitViewBackground::isStretch").isStretch(); }
    void setIsStretch(bool value) { native("OrvelKitViewBackground::setIsStretch").setIsStretch(value); }

private:
    using detail::RecordProxy<Native>::native;
};

// ---- OrvelKitCropsInfo ------------------------------------------------------------------------------
template <class Facade>
class BasicOrvelKitCropsInfo : public detail::RecordProxy<typename Facade::CropsInfo> {
public:
    using Native = typename Facade::CropsInfo;
    using detail::RecordProxy<Native>::RecordProxy;
    using detail::RecordProxy<Native>::handle;

    // The type is a plain integer in both directions, with no range test, so a value the
    // application stored earlier is sent as it was stored.
    int32_t eCropsType() const { return native("OrvelKitCropsInfo::eCropsType").eCropsType(); }
    void setECropsType(int32_t value) { native("OrvelKitCropsInfo::setECropsType").setECropsType(value); }
    bool isParityEnabled() const { return native("OrvelKitCropsInfo::isParityEnabled").isParityEnabled(); }
    void setIsParityEnabled(bool value) {
        native("OrvelKitCropsInfo::setIsParityEnabled").setIsParityEnabled(value);
    }
    // The rectangle comes back by value. Changing the result leaves the record as it was; to
    // adjust one edge, read the rectangle, change it and pass it to setRcCropsOdd().
    plat::Rect rcCropsOdd() const { return native("OrvelKitCropsInfo::rcCropsOdd").rcCropsOdd(); }
    void setRcCropsOdd(plat::Rect value) { native("OrvelKitCropsInfo::setRcCropsOdd").setRcCropsOdd(value); }
    plat::Rect rcCropsEven() const { return native("OrvelKitCropsInfo::rcCropsEven").rcCropsEven(); }
    // The odd and even rectangles are set by separate calls, and neither setter looks at
    // isParityEnabled() or copies its value to the other.
    void setRcCropsEven(plat::Rect value) { native("OrvelKitCropsInfo::setRcCropsEven").setRcCropsEven(value); }

private:
    using detail::RecordProxy<Native>::native;
};

// ---- OrvelKitDocInfo --------------------------------------------------------------------------------
template <class Facade>
class BasicOrvelKitDocInfo : public detail::RecordProxy<typename Facade::DocInfo> {
public:
    using Native = typename Facade::DocInfo;
    // Made without arguments: a new record of empty texts and number 0.
    using detail::RecordProxy<Native>::RecordProxy;
    using detail::RecordProxy<Native>::handle;

    // The return type is whatever ToText makes of the facade's text type, so it follows the facade
    // if that type changes. The record has no setters in this proxy: a record made by the default
    // constructor keeps its initial values here.
    auto title() const { return detail::ToText(native("OrvelKitDocInfo::title").title()); }
    auto author() const { return detail::ToText(native("OrvelKitDocInfo::author").author()); }
    auto publisher() const { return detail::ToText(native("OrvelKitDocInfo::publisher").publisher()); }
    uint64_t number() const { return native("OrvelKitDocInfo::number").number(); }

private:
    using detail::RecordProxy<Native>::native;
};

// ---- OrvelKitView -----------------------------------------------------------------------------------
// The reading view the scene hands out; the application places the view
// (handle()) in its window.
template <class Facade>
class BasicOrvelKitView {
public:
    using Native = typename Facade::View;
    // A null handle is not refused. getOrvelKitView() tests for null before it comes here, and
    // code that builds this proxy directly has to do the same.
    explicit BasicOrvelKitView(std::shared_ptr<Native> handle) : m_handle(std::move(handle)) {}
    const std::shared_ptr<Native>& handle() const { return m_handle; }

private:
    // Shared with the facade's other holders: dropping the proxy gives up one reference, and the
    // view lives on while a copy of the handle is held elsewhere.
    std::shared_ptr<Native> m_handle;
};

// ---- OrvelKitSetting --------------------------------------------------------------------------------
template <class Facade>
class BasicOrvelKitSetting {
public:
    using Setting = typename Facade::Setting;
    using Background = BasicOrvelKitViewBackground<Facade>;
    using Style = BasicOrvelKitAnnObjectStyle<Facade>;

    // The settings are static calls with no handle behind them, so there is no disposed state to
    // test and they can be called without making a proxy. Plain numbers and flags go on unchecked:
    // setViewScale(0) sends 0.
    static void setAnimationType(int32_t value) { Setting::setAnimationType(value); }
    static void setViewHorizontalEnabled(bool value) { Setting::setViewHorizontalEnabled(value); }
    static void setViewVerticalEnabled(bool value) { Setting::setViewVerticalEnabled(value); }
    static void setViewDirectionReverse(bool value) { Setting::setViewDirectionReverse(value); }
    static void setViewPressPageLeftEnabled(bool value) { Setting::setViewPressPageLeftEnabled(value); }
    static void setPagesBreakEnable(bool value) { Setting::setPagesBreakEnable(value); }
    static void setPagesBreakInfo(const std::shared_ptr<plat::Array>& info) {
        // Required() hands its argument back, so test and call fit in one expression. It runs
        // before the facade is entered, which is why a null array leaves the setting untouched.
        Setting::setPagesBreakInfo(detail::Required(info, "OrvelKitSetting::setPagesBreakInfo", "info"));
    }
    static void setViewDegree(double value) { Setting::setViewDegree(value); }
    static void setViewDegreeByGesture(bool value) { Setting::setViewDegreeByGesture(value); }
    static void setViewScale(double value) { Setting::setViewScale(value); }
    static void setViewBoundryRect(plat::Rect rect) { Setting::setViewBoundryRect(rect); }
    static void setViewLayout(int32_t value) { Setting::setViewLayout(value); }
    static void setBackground(const Background* background) {
        // Two tests under one argument name: first the pointer, so that background->handle() may
        // be read at all, then the handle, which is null for an empty or moved-from background. To
        // the caller both mean that no background was given.
        detail::Required(background, "OrvelKitSetting::setBackground", "background");
        Setting::setBackground(detail::Required(background->handle(), "OrvelKitSetting::setBackground", "background"));
    }
    static void setHyphenationLanguage(int32_t value) { Setting::setHyphenationLanguage(value); }
    static void setGBKFontWithPath(const OptText& name, const OptText& path) {
        // The texts are converted in two statements to fix the order. As arguments of one call
        // they could be evaluated either way round, and with both missing the error might name
        // either. Here a missing name is reported first; a name with no path reports "path", and
        // the facade sees neither.
        plat::Str fontName = detail::RequiredText(name, "OrvelKitSetting::setGBKFontWithPath", "name");
        plat::Str fontPath = detail::RequiredText(path, "OrvelKitSetting::setGBKFontWithPath", "path");
        Setting::setGBKFontWithPath(fontName, fontPath);
    }
    static void setAnsiFontWithPath(const OptText& name, const OptText& path) {
        // Keeps the order of setGBKFontWithPath(): name, then path, then the call.
        plat::Str fontName = detail::RequiredText(name, "OrvelKitSetting::setAnsiFontWithPath", "name");
        plat::Str fontPath = detail::RequiredText(path, "OrvelKitSetting::setAnsiFontWithPath", "path");
        Setting::setAnsiFontWithPath(fontName, fontPath);
    }
    static void setLineSpacing(double value) { Setting::setLineSpacing(value); }
    static void setParaSpacing(double value) { Setting::setParaSpacing(value); }
    static void setTextAlginType(int32_t value) { Setting::setTextAlginType(value); }
    static void setFirstLineIndent(double value) { Setting::setFirstLineIndent(value); }
    static void setBlankLineStrategyType(int32_t value) { Setting::setBlankLineStrategyType(value); }
    static void setCatalogFilePath(const OptText& path) {
        // A single text has no order to fix, so the conversion sits inside the call. This tests
        // that a path was given, not that a file is there.
        Setting::setCatalogFilePath(detail::RequiredText(path, "OrvelKitSetting::setCatalogFilePath", "path"));
    }
    static void setSelectTextImagePath(const OptText& path) {
        Setting::setSelectTextImagePath(detail::RequiredText(path, "OrvelKitSetting::setSelectTextImagePath", "path"));
    }
    static void setMagicGlassImagePath(const OptText& path) {
        Setting::setMagicGlassImagePath(detail::RequiredText(path, "OrvelKitSetting::setMagicGlassImagePath", "path"));
    }
    static void setHighlightStyle(const Style* style) {
        // The four style setters differ just in the facade call and in the member name, which is
        // passed along so that an error names the setter the application called and not the
        // helper. The record itself is sent, not the proxy.
        Setting::setHighlightStyle(styleHandle(style, "OrvelKitSetting::setHighlightStyle"));
    }
    static void setDeletelineStyle(const Style* style) {
        Setting::setDeletelineStyle(styleHandle(style, "OrvelKitSetting::setDeletelineStyle"));
    }
    static void setUnderlineStyle(const Style* style) {
        Setting::setUnderlineStyle(styleHandle(style, "OrvelKitSetting::setUnderlineStyle"));
    }
    static void setFreehandStyle(const Style* style) {
        Setting::setFreehandStyle(styleHandle(style, "OrvelKitSetting::setFreehandStyle"));
    }
    static void setSharedEnabled(bool value) { Setting::setSharedEnabled(value); }
    // The connection passes as it is (the SDK does not own it); the lock
    // that guards it is required.
    static void setDataBaseLock(sqlite3* database, plat::Lock* lock) {
        // A null connection goes through while a null lock throws before anything is sent. Both
        // are bare pointers and this class stores neither, so keeping them alive is left to the
        // caller.
        Setting::setDataBaseLock(database, detail::Required(lock, "OrvelKitSetting::setDataBaseLock", "lock"));
    }

private:
    // Returns a reference, not a new shared_ptr. The setters above use it up within one
    // expression, while the caller's style still exists; do not keep it longer than that.
    static const std::shared_ptr<typename Facade::AnnObjectStyle>& styleHandle(const Style* style,
                                                                               const char* member) {
        // Has to come before the next line, which reads through the pointer. A null style and a
        // style with a null handle give the same argument name, "style".
        detail::Required(style, member, "style");
        return detail::Required(style->handle(), member, "style");
    }
};

// ---- OrvelKitDoc ------------------------------------------------------------------------------------
template <class Facade>
class BasicOrvelKitDoc {
public:
    using Native = typename Facade::Doc;
    using DocInfo = BasicOrvelKitDocInfo<Facade>;

    // A new document facade.
    BasicOrvelKitDoc() : m_handle(Native::create()) {}
    // Wraps a document that already exists. Unlike the scene proxy, this one can be copied; the
    // copies share one facade, and disposing one copy leaves the handles of the others in place.
    explicit BasicOrvelKitDoc(std::shared_ptr<Native> handle) : m_handle(std::move(handle)) {}
    static BasicOrvelKitDoc create() { return BasicOrvelKitDoc(Native::create()); }
    // Releases the document facade; the proxy is disposed with it.
    static void destroy(BasicOrvelKitDoc* document) {
        // Guards the read of document->m_handle that follows. The handle is put through Required()
        // as well, so destroying an already disposed proxy counts as a missing argument
        // (std::invalid_argument), not as a call on a disposed proxy (std::logic_error).
        detail::Required(document, "OrvelKitDoc::destroy", "document");
        Native::destroy(detail::Required(document->m_handle, "OrvelKitDoc::destroy", "document"));
        // Comes after the facade call, which still needs the handle. If that call throws, this
        // line is not reached and the proxy keeps its document.
        document->dispose();
    }
    const std::shared_ptr<Native>& handle() const { return m_handle; }
    // Gives up this proxy's reference and sends neither close() nor Native::destroy(). Calling it
    // again does nothing, since resetting a null pointer has no effect.
    void dispose() { m_handle.reset(); }

    int32_t openWithType(const OptText& path, int32_t type) {
        // Converted before native() is asked, so a missing path on a disposed document is reported
        // as the missing path. Code that catches std::logic_error gets both cases, because
        // std::invalid_argument derives from it.
        plat::Str file = detail::RequiredText(path, "OrvelKitDoc::openWithType", "path");
        return native("OrvelKitDoc::openWithType").openWithType(file, type);
    }
    int32_t openWithKeyWithType(const OptText& path, const plat::Secret* key, int32_t type) {
        plat::Str file = detail::RequiredText(path, "OrvelKitDoc::openWithKeyWithType", "path");
        // The key comes as a pointer so that "none" can be told apart from a key, and it is
        // dereferenced below just after this test. It stays a plat::Secret on the way and is not
        // converted to text.
        detail::Required(key, "OrvelKitDoc::openWithKeyWithType", "key");
        return native("OrvelKitDoc::openWithKeyWithType").openWithKeyWithType(file, *key, type);
    }
    // Closes through the facade but keeps the handle, so the proxy is not disposed and its members
    // can still be called.
    void close() { native("OrvelKitDoc::close").close(); }
    std::shared_ptr<const plat::Image> getCoverWithSize(bool render, plat::Size size) {
        // The image is returned as the facade gives it. A null result is not turned into an error,
        // so test it before use.
        return native("OrvelKitDoc::getCoverWithSize").getCoverWithSize(render, size);
    }
    std::optional<DocInfo> getDocInfo() {
        auto info = native("OrvelKitDoc::getDocInfo").getDocInfo();
        // Keeps a null record from becoming a proxy: the caller tests the optional once, instead
        // of having title() throw later.
        if (!info) return std::nullopt;
        return DocInfo(std::move(info));
    }

private:
    Native& native(const char* member) const {
        // The same gate as in the record proxies, repeated because this class has dispose() and
        // does not derive from RecordProxy.
        if (!m_handle) detail::Disposed(member);
        return *m_handle;
    }
    std::shared_ptr<Native> m_handle;
};

// ---- OrvelKitScene ----------------------------------------------------------------------------------
template <class Facade>
class BasicOrvelKitScene {
public:
    using Native = typename Facade::Scene;
    using CropsInfo = BasicOrvelKitCropsInfo<Facade>;
    using View = BasicOrvelKitView<Facade>;
    using Delegate = app::sdk::OrvelKitSceneDelegate;

    // A new scene facade.
    BasicOrvelKitScene() : m_handle(Native::create()) {}
    // Wraps an existing scene. The proxy starts with no delegate of its own: delegate() is null
    // here even if the facade was given one by other means.
    explicit BasicOrvelKitScene(std::shared_ptr<Native> handle) : m_handle(std::move(handle)) {}
    // After a move, dispose() or destroy() the three pointers are already null, so this has
    // nothing left to release.
    ~BasicOrvelKitScene() { dispose(); }
    // Has to be spelled out, because the declared destructor stops the compiler from generating
    // moves. The source is left with null pointers, so its destructor does not touch the scene
    // that moved on, and its members throw as for a disposed proxy.
    BasicOrvelKitScene(BasicOrvelKitScene&&) noexcept = default;
    // Moves member by member in the order of declaration, so the target's former handle is let go
    // first, then its delegate and its bridge.
    BasicOrvelKitScene& operator=(BasicOrvelKitScene&&) noexcept = default;
    // Two copies would share one facade that has one delegate, yet each would keep a delegate of
    // its own, and setDelegate() on one would leave the other holding the old one. Hence the proxy
    // can be moved but not copied.
    BasicOrvelKitScene(const BasicOrvelKitScene&) = delete;
    BasicOrvelKitScene& operator=(const BasicOrvelKitScene&) = delete;

    static BasicOrvelKitScene create() { return BasicOrvelKitScene(Native::create()); }
    // Releases the scene facade; the proxy is disposed with it.
    static void destroy(BasicOrvelKitScene* scene) {
        detail::Required(scene, "OrvelKitScene::destroy", "scene");
        // Runs while the proxy still holds the delegate and the bridge, so a delegate call made
        // during the release still finds them alive. A scene already disposed is refused here as a
        // missing argument.
        Native::destroy(detail::Required(scene->m_handle, "OrvelKitScene::destroy", "scene"));
        scene->dispose();
    }
    const std::shared_ptr<Native>& handle() const { return m_handle; }
    // Lets the facade and the kept delegate go.
    void dispose() {
        // The bridge goes first: the facade holds it weakly, so from here on the facade has no way
        // to the delegate, which is released next. This matters when a copy of handle() keeps the
        // scene alive after the proxy has let go.
        m_bridge.reset();
        m_delegate.reset();
        m_handle.reset();
    }

    // ---- Delegate ----------------------------------------------------------------------------------
    // Hands the delegate (or none) to the facade and keeps it alive; the one
    // kept before is dropped.
    void setDelegate(std::shared_ptr<Delegate> delegate) {
        // Fetched first, so a disposed proxy throws before a bridge is made and before the kept
        // delegate changes.
        Native& scene = native("OrvelKitScene::setDelegate");
        // A null delegate gives a null bridge rather than a bridge around nothing, so passing null
        // clears the delegate in the facade too.
        auto bridge = delegate ? std::make_shared<SceneDelegateBridge>(delegate) : nullptr;
        // The facade is switched to the new bridge while the old one is still held below. If this
        // call throws, the two members still hold the former pair.
        scene.setDelegate(bridge);
        // This member is what keeps the bridge alive. The facade holds it weakly, so without it
        // the bridge would end with this function and the scene would be left without a delegate
        // at once.
        m_bridge = std::move(bridge);
        m_delegate = std::move(delegate);
    }
    // The delegate this proxy keeps.
    const std::shared_ptr<Delegate>& delegate() const { return m_delegate; }

    // ---- Opening -----------------------------------------------------------------------------------
    int32_t openWithType(const OptText& path, int32_t type) {
        plat::Str file = detail::RequiredText(path, "OrvelKitScene::openWithType", "path");
        // The facade's result code comes back unchanged and a failed open does not throw. The
        // example in OrvelKitProxies.h takes 0 as opened before it sets the delegate.
        return native("OrvelKitScene::openWithType").openWithType(file, type);
    }
    int32_t openWithKeyWithType(const OptText& path, const plat::Secret* key, int32_t type) {
        plat::Str file = detail::RequiredText(path, "OrvelKitScene::openWithKeyWithType", "path");
        // Path first, then key, then the handle: with both arguments missing the error names
        // "path".
        detail::Required(key, "OrvelKitScene::openWithKeyWithType", "key");
        return native("OrvelKitScene::openWithKeyWithType").openWithKeyWithType(file, *key, type);
    }
    void close() { native("OrvelKitScene::close").close(); }

    // ---- Host --------------------------------------------------------------------------------------
    void setResponder(const std::shared_ptr<plat::ViewController>& responder) {
        detail::Required(responder, "OrvelKitScene::setResponder", "responder");
        native("OrvelKitScene::setResponder").setResponder(responder);
    }
    bool canPerformActionWithSender(const OptText& action, const std::shared_ptr<plat::Object>& sender) {
        // The action is tested for presence and then sent as the application's own string, without
        // the conversion to plat::Str that paths and titles get.
        detail::Required(action, "OrvelKitScene::canPerformActionWithSender", "action");
        detail::Required(sender, "OrvelKitScene::canPerformActionWithSender", "sender");
        // The sender goes on as a bare pointer, so the caller's shared_ptr is what keeps it alive
        // during the call.
        return native("OrvelKitScene::canPerformActionWithSender").canPerformActionWithSender(*action, sender.get());
    }
    std::optional<View> getOrvelKitView() {
        auto view = native("OrvelKitScene::getOrvelKitView").getOrvelKitView();
        // No view becomes nullopt, since the view proxy itself takes a null handle without a test.
        if (!view) return std::nullopt;
        return View(std::move(view));
    }
    void setOrvelKitViewFrame(plat::Rect frame) { native("OrvelKitScene::setOrvelKitViewFrame").setOrvelKitViewFrame(frame); }

    // ---- Searching, positions, contents --------------------------------------------------------------
    void searchingFor(const std::shared_ptr<plat::Dict>& search) {
        detail::Required(search, "OrvelKitScene::searchingFor", "search");
        // The dictionary is shared, not copied, by this proxy. The call returns nothing, so no
        // search result can be read from it here.
        native("OrvelKitScene::searchingFor").searchingFor(search);
    }
    void stopSearching() { native("OrvelKitScene::stopSearching").stopSearching(); }
    void gotoPosition(const std::shared_ptr<plat::Dict>& position) {
        detail::Required(position, "OrvelKitScene::gotoPosition", "position");
        native("OrvelKitScene::gotoPosition").gotoPosition(position);
    }
    void highlightPosition(const std::shared_ptr<plat::Dict>& position) {
        detail::Required(position, "OrvelKitScene::highlightPosition", "position");
        native("OrvelKitScene::highlightPosition").highlightPosition(position);
    }
    std::shared_ptr<plat::Array> getCatalog() { return native("OrvelKitScene::getCatalog").getCatalog(); }
    void getPosfromPercentToPos(double percent, const std::shared_ptr<plat::Dict>& position) {
        detail::Required(position, "OrvelKitScene::getPosfromPercentToPos", "position");
        // Nothing is returned; the caller's own dictionary is handed over, so whatever the facade
        // writes into it is seen by the caller. The percentage is sent as given, with no range
        // test.
        native("OrvelKitScene::getPosfromPercentToPos").getPosfromPercentToPos(percent, position);
    }
    void getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>& pagesInfo,
                                  const std::shared_ptr<plat::Dict>& position) {
        // Tested in parameter order: with both null the error names "pagesInfo", and the facade is
        // reached just when both are there.
        detail::Required(pagesInfo, "OrvelKitScene::getPosfromPagesInfoToPos", "pagesInfo");
        detail::Required(position, "OrvelKitScene::getPosfromPagesInfoToPos", "position");
        native("OrvelKitScene::getPosfromPagesInfoToPos").getPosfromPagesInfoToPos(pagesInfo, position);
    }
    void getCurrentPosition(const std::shared_ptr<plat::Dict>& position) {
        // The caller supplies the dictionary and passes it in ready made, because the function has
        // no return value to carry one.
        detail::Required(position, "OrvelKitScene::getCurrentPosition", "position");
        native("OrvelKitScene::getCurrentPosition").getCurrentPosition(position);
    }
    void deleteCatalog() { native("OrvelKitScene::deleteCatalog").deleteCatalog(); }
    void startGenerateCatalog() { native("OrvelKitScene::startGenerateCatalog").startGenerateCatalog(); }
    void cancelGenerateCatalog() { native("OrvelKitScene::cancelGenerateCatalog").cancelGenerateCatalog(); }

    // ---- Annotations and bookmarks -------------------------------------------------------------------
    void getAnnotationfromPageToArray(int64_t page, const std::shared_ptr<plat::Array>& annotations) {
        // The array plays the same part as the dictionary in the position calls: it belongs to the
        // caller and is shared with the facade. The page number is not checked here.
        detail::Required(annotations, "OrvelKitScene::getAnnotationfromPageToArray", "annotations");
        native("OrvelKitScene::getAnnotationfromPageToArray").getAnnotationfromPageToArray(page, annotations);
    }
    std::shared_ptr<plat::Array> getBookMarks() { return native("OrvelKitScene::getBookMarks").getBookMarks(); }
    void writeBookMarks(const std::shared_ptr<plat::Array>& bookMarks) {
        detail::Required(bookMarks, "OrvelKitScene::writeBookMarks", "bookMarks");
        native("OrvelKitScene::writeBookMarks").writeBookMarks(bookMarks);
    }
    bool addBookMark() { return native("OrvelKitScene::addBookMark").addBookMark(); }
    // The index is sent without a check against the bookmark list, so a negative or outdated one
    // reaches the facade as it is.
    void deleteBookMark(int64_t index) { native("OrvelKitScene::deleteBookMark").deleteBookMark(index); }
    void editingBookMarkOldTitleWithIndex(const OptText& title, int64_t index) {
        // The title is converted before the call, so a missing one leaves the bookmark alone. An
        // index is not tested here either.
        plat::Str text = detail::RequiredText(title, "OrvelKitScene::editingBookMarkOldTitleWithIndex", "title");
        native("OrvelKitScene::editingBookMarkOldTitleWithIndex").editingBookMarkOldTitleWithIndex(text, index);
    }
    std::shared_ptr<const plat::Bytes> getExtentionData() {
        return native("OrvelKitScene::getExtentionData").getExtentionData();
    }
    bool saveExtentionData(const std::shared_ptr<const plat::Bytes>& data) {
        // Refuses null although getExtentionData() may return it, so test what was read before
        // saving it back.
        detail::Required(data, "OrvelKitScene::saveExtentionData", "data");
        return native("OrvelKitScene::saveExtentionData").saveExtentionData(data);
    }

    // ---- Strategy, crops, pages ----------------------------------------------------------------------
    bool canSwitchStrategy() { return native("OrvelKitScene::canSwitchStrategy").canSwitchStrategy(); }
    bool holdsText() { return native("OrvelKitScene::holdsText").holdsText(); }
    void switchStrategy() { native("OrvelKitScene::switchStrategy").switchStrategy(); }
    int32_t getDocStrategy() { return native("OrvelKitScene::getDocStrategy").getDocStrategy(); }
    void setDocStrategy(int32_t strategy) { native("OrvelKitScene::setDocStrategy").setDocStrategy(strategy); }
    void setCropsInfo(const CropsInfo* cropsInfo) {
        // Pointer, then handle, then the scene: the second test reads through the first, and both
        // are reported as "cropsInfo". An incomplete argument therefore wins over a disposed scene
        // in what the caller is told.
        detail::Required(cropsInfo, "OrvelKitScene::setCropsInfo", "cropsInfo");
        detail::Required(cropsInfo->handle(), "OrvelKitScene::setCropsInfo", "cropsInfo");
        native("OrvelKitScene::setCropsInfo").setCropsInfo(cropsInfo->handle());
    }
    plat::Rect getPageRectFromCropsType(int64_t page, int32_t cropsType) {
        return native("OrvelKitScene::getPageRectFromCropsType").getPageRectFromCropsType(page, cropsType);
    }
    std::shared_ptr<const plat::Image> getPageImageFromSize(int64_t page, plat::Size size) {
        return native("OrvelKitScene::getPageImageFromSize").getPageImageFromSize(page, size);
    }
    void cleanCacheData() { native("OrvelKitScene::cleanCacheData").cleanCacheData(); }

    // ---- Feature switches and page breaks --------------------------------------------------------------
    void setAnnotationEnabled(bool value) { native("OrvelKitScene::setAnnotationEnabled").setAnnotationEnabled(value); }
    void setSelectionEnabled(bool value) { native("OrvelKitScene::setSelectionEnabled").setSelectionEnabled(value); }
    void setCopyEnabled(bool value) { native("OrvelKitScene::setCopyEnabled").setCopyEnabled(value); }
    // Goes to this scene's facade. OrvelKitSetting has a static member of the same name that calls
    // the settings class; neither calls the other, so changing one sends nothing to the other.
    void setSharedEnabled(bool value) { native("OrvelKitScene::setSharedEnabled").setSharedEnabled(value); }
    void setDictionaryEnabled(bool value) { native("OrvelKitScene::setDictionaryEnabled").setDictionaryEnabled(value); }
    void setSearchingEnabled(bool value) { native("OrvelKitScene::setSearchingEnabled").setSearchingEnabled(value); }
    void setDoubleTapZoomInEnabled(bool value) {
        native("OrvelKitScene::setDoubleTapZoomInEnabled").setDoubleTapZoomInEnabled(value);
    }
    void startProcessPagesBreak() { native("OrvelKitScene::startProcessPagesBreak").startProcessPagesBreak(); }
    void cancelProcessPagesBreak() { native("OrvelKitScene::cancelProcessPagesBreak").cancelProcessPagesBreak(); }
    // This and updateView() are two separate facade operations; neither proxy member calls the
    // other.
    void updateViewWithoutDrawing() { native("OrvelKitScene::updateViewWithoutDrawing").updateViewWithoutDrawing(); }
    void updateView() { native("OrvelKitScene::updateView").updateView(); }

    // ---- The edit menu ---------------------------------------------------------------------------------
#define LECTRA_SDK_MENU_ACTION(action)                                             \
    void action(const std::shared_ptr<plat::Object>& sender) {                     \
        detail::Required(sender, "OrvelKitScene::" #action, "sender");             \
        native("OrvelKitScene::" #action).action(sender.get());                     \
    }
    // Each line expands to one public member named after its argument. copyTextMenuItem(sender)
    // tests the sender, then calls the facade's copyTextMenuItem with the bare pointer; #action
    // joins with the prefix to give "OrvelKitScene::copyTextMenuItem" for the error. The facade
    // needs a member of exactly the same name. The macro is undefined after the list so that it
    // does not leak to users of this header.
    LECTRA_SDK_MENU_ACTION(copyTextMenuItem)
    LECTRA_SDK_MENU_ACTION(selectAllTextItem)
    LECTRA_SDK_MENU_ACTION(noteMenuItem)
    LECTRA_SDK_MENU_ACTION(backMainMenuItem)
    LECTRA_SDK_MENU_ACTION(highlightMenuItem)
    LECTRA_SDK_MENU_ACTION(crosslineMenuItem)
    LECTRA_SDK_MENU_ACTION(underlineMenuItem)
    LECTRA_SDK_MENU_ACTION(annMenuItem)
    LECTRA_SDK_MENU_ACTION(drawMenuItem)
#undef LECTRA_SDK_MENU_ACTION
    OptText getSelectText() { return detail::ToText(native("OrvelKitScene::getSelectText").getSelectText()); }
    // The array is passed back as the facade gives it, null included.
    std::shared_ptr<plat::Array> getSelectTextRectArray() {
        return native("OrvelKitScene::getSelectTextRectArray").getSelectTextRectArray();
    }
    // The type is left to the facade, so this header need not name it and a test facade may return
    // a type of its own.
    auto getAnnotationViewController() {
        return native("OrvelKitScene::getAnnotationViewController").getAnnotationViewController();
    }

private:
    Native& native(const char* member) const {
        if (!m_handle) detail::Disposed(member);
        return *m_handle;
    }

    // Null means disposed. Copies of it that handle() has given out are not affected by dispose().
    std::shared_ptr<Native> m_handle;
    // The application's delegate and what the facade holds (weakly) of it.
    std::shared_ptr<Delegate> m_delegate;
    // Set and cleared together with the delegate, and both are null when none is set. Replacing
    // one without the other would leave the facade calling a delegate that delegate() does not
    // report.
    std::shared_ptr<SceneDelegateBridge> m_bridge;
};

}  // namespace app::sdk
