/*
 * Builds the bars around the reading view and passes events between them and the reading screen
 * through the message centre. The constructor first creates each element under a name, then finds
 * it again by that name to bind its events, and subscribes last. Incoming messages change the
 * labels, buttons and slider, while taps and slider moves go out as messages with the page as
 * sender. The mode and the opened path are the shared state: the mode button's picture and the
 * page label depend on what was stored before. OnClose ends the subscriptions before it announces
 * the close and leaves the navigation.
 */
#include "shared/HomePage.h"

#include <utility>

#include "core/Device.h"
#include "core/Files.h"
#include "core/Text.h"
#include "shared/DataRecords.h"
#include "shared/ReadingMessages.h"
#include "shared/ReadingView.h"
#include "shared/StorageRoots.h"
#include "tk/Application.h"
#include "tk/MessageCentre.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace app {

namespace {

using plat::tk::MessageCentre;

// The names of the page's elements, in the order they are built.
constexpr char kReadingViewName[] = "readingView";
constexpr char kBar1Name[] = "bar1";
constexpr char kBackButtonName[] = "backButton";
constexpr char kTitleLabelName[] = "titleLabel";
constexpr char kTopToolsName[] = "topTools";
constexpr char kSearchButtonName[] = "searchButton";
constexpr char kToggleButtonName[] = "toggleButton";
constexpr char kBar2Name[] = "bar2";
constexpr char kInfoRuleName[] = "infoRule";
constexpr char kInfoLabel1Name[] = "infoLabel1";
constexpr char kInfoLabel3Name[] = "infoLabel3";
constexpr char kInfoLabel2Name[] = "infoLabel2";
constexpr char kBar3Name[] = "bar3";
constexpr char kToolRuleName[] = "toolRule";
constexpr char kSliderGroupName[] = "sliderGroup";
constexpr char kPositionSliderName[] = "positionSlider";
constexpr char kContentsButtonName[] = "contentsButton";
constexpr char kModeButtonName[] = "modeButton";
constexpr char kNightButtonName[] = "nightButton";

// The pictures of the buttons whose picture never changes, and the
// bookmark button's first one, in the application bundle's Images folder.
constexpr char kBackImage[] = "back.png";
constexpr char kSearchImage[] = "search.png";
constexpr char kContentsImage[] = "contents.png";
constexpr char kNightImage[] = "night.png";

// A source of the picture `file` in the application bundle.
std::shared_ptr<plat::tk::FileImageSource> Picture(std::optional<std::string_view> file) {
    // Without a file name the source stays without a picture, which UpdateModeButton uses as its
    // starting point.
    auto source = std::make_shared<plat::tk::FileImageSource>(plat::Bundle::named(StorageRoots::BundleName));
    if (file) source->SetFile(std::string(*file));
    return source;
}

// The bars' sizes: a tablet's are roomier than a phone's. The top bar holds
// its buttons and nothing above them (the window has no status bar over
// it), so that on a tablet it stays within the page's top margin and the
// first line of reflowed text shows below it.
struct HomeMetrics {
    double topBar, infoBar, bottomBar, button, gap, titleSize, infoSize;
};

// In both sets the button is lower than the bars that hold it, as the centring needs: a phone's 40
// high button leaves 2 above it in the 44 high top bar and 4 in the 48 high bottom bar.
HomeMetrics MetricsForDevice() {
    if (plat::Device::isPad()) return HomeMetrics{48, 32, 56, 44, 12, 18, 14};
    return HomeMetrics{44, 24, 48, 40, 8, 16, 12};
}

// Changes ASCII capitals only; the bytes of other UTF-8 characters lie outside 'A' to 'Z' and stay
// as they are.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::shared_ptr<plat::Label> MakeLabel(double size, plat::TextAlignment alignment) {
    auto label = std::make_shared<plat::Label>();
    label->setFont(plat::Font::systemFontOfSize(size));
    label->setTextColor(plat::Color::whiteColor());
    label->setTextAlignment(alignment);
    return label;
}

std::shared_ptr<plat::View> MakeBar() {
    auto bar = plat::View::make(plat::Rect());
    bar->setBackgroundColor(plat::Color::white(0.15, 0.9));
    return bar;
}

// An image view without an image: its background colour alone draws the line, in a frame 1 high.
// The lookups ask for it as a plat::ImageView, so the type must change in both places.
std::shared_ptr<plat::ImageView> MakeRule() {
    auto rule = std::make_shared<plat::ImageView>();
    rule->setBackgroundColor(plat::Color::white(0.35));
    return rule;
}

}  // namespace

// The order matters: the message handlers use the labels, buttons and slider without a null check,
// and these members are set only by InitializeComponent.
HomePage::HomePage() {
    InitializeComponent();
    Subscribe();
}

HomePage::~HomePage() {
    // A page dropped without its close must not leave handlers that point
    // at it.
    Unsubscribe();
}

// Works in two passes. The first creates the elements and computes their frames from the page's
// present bounds; the second finds them by name, fills the members and binds the events. A name
// therefore has to be the same in both passes, since most results are used at once without a null
// check.
void HomePage::InitializeComponent() {
    const HomeMetrics m = MetricsForDevice();
    const plat::Rect bounds = view()->bounds();
    const double width = bounds.size.width;
    const double height = bounds.size.height;
    // Centres a button in the top bar: (48 - 44) / 2 = 2 on a tablet and (44 - 40) / 2 = 2 on a
    // phone.
    const double buttonTop = (m.topBar - m.button) / 2;

    // Builds a child of the page and, for a child of a bar or group, moves
    // its view there (`frame` is then in the parent's coordinates); `mask`
    // keeps it in place when the page changes size (the device turned).
    auto place = [this](const char* name, std::shared_ptr<plat::View> control, plat::Rect frame,
                        const std::shared_ptr<plat::View>& parent, unsigned mask) {
        Add(name, control, frame);
        control->setAutoresizingMask(mask);
        if (parent) parent->addSubview(control);
    };
    using plat::kFlexibleBottomMargin, plat::kFlexibleHeight, plat::kFlexibleLeftMargin, plat::kFlexibleRightMargin,
        plat::kFlexibleTopMargin, plat::kFlexibleWidth;
    constexpr unsigned kAcross = kFlexibleWidth;
    constexpr unsigned kAtRight = kFlexibleLeftMargin;
    constexpr unsigned kInPlace = plat::kAutoresizingNone;

    auto reading = std::make_shared<ReadingView>();
    // Added ahead of the bars, which lie over it. It fills the whole page, so hiding the bars
    // uncovers text without a new layout.
    Add(kReadingViewName, reading, bounds);
    // The renderer may be null here; when there is one, its native view is made to follow the
    // page's width and height.
    if (auto* renderer = reading->renderer()) renderer->nativeView()->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);

    auto bar1 = MakeBar();
    place(kBar1Name, bar1, plat::Rect(0, 0, width, m.topBar), nullptr, kAcross | kFlexibleBottomMargin);
    place(kBackButtonName, std::make_shared<plat::tk::ImageButton>(),
          plat::Rect(m.gap, buttonTop, m.button, m.button), bar1, kInPlace);
    auto topTools = plat::View::make(plat::Rect());
    // Room for two buttons and the gap between them. On a phone 375 wide this is 88, so the tools
    // begin at 375 - 8 - 88 = 279, while the title runs from 56 for 215 and ends at 271, one gap
    // before them.
    const double toolsWidth = 2 * m.button + m.gap;
    const double titleLeft = 2 * m.gap + m.button;
    place(kTitleLabelName, MakeLabel(m.titleSize, plat::TextAlignment::Center),
          plat::Rect(titleLeft, buttonTop, width - titleLeft - toolsWidth - 2 * m.gap, m.button), bar1, kAcross);
    place(kTopToolsName, topTools, plat::Rect(width - m.gap - toolsWidth, buttonTop, toolsWidth, m.button), bar1,
          kAtRight);
    place(kSearchButtonName, std::make_shared<plat::tk::ImageButton>(), plat::Rect(0, 0, m.button, m.button),
          topTools, kInPlace);
    place(kToggleButtonName, std::make_shared<plat::tk::ImageButton>(),
          plat::Rect(m.button + m.gap, 0, m.button, m.button), topTools, kInPlace);

    auto bar2 = MakeBar();
    // Sits directly on top of the bottom bar. The flexible top margin keeps both at the lower edge
    // when the height changes.
    place(kBar2Name, bar2, plat::Rect(0, height - m.bottomBar - m.infoBar, width, m.infoBar), nullptr,
          kAcross | kFlexibleTopMargin);
    place(kInfoRuleName, MakeRule(), plat::Rect(0, 0, width, 1), bar2, kAcross);
    // Quarters of the width inside the gaps: label 1 takes two, label 2 the third and label 3 the
    // last. At a width of 375 on a phone a column is (375 - 16) / 4 = 89.75, so label 2 starts at
    // 187.5.
    const double column = (width - 2 * m.gap) / 4;
    place(kInfoLabel1Name, MakeLabel(m.infoSize, plat::TextAlignment::Left),
          plat::Rect(m.gap, 1, 2 * column, m.infoBar - 1), bar2, kAcross | kFlexibleRightMargin);
    place(kInfoLabel3Name, MakeLabel(m.infoSize, plat::TextAlignment::Right),
          plat::Rect(m.gap + 3 * column, 1, column, m.infoBar - 1), bar2, kAcross | kFlexibleLeftMargin);
    place(kInfoLabel2Name, MakeLabel(m.infoSize, plat::TextAlignment::Center),
          plat::Rect(m.gap + 2 * column, 1, column, m.infoBar - 1), bar2,
          kAcross | kFlexibleLeftMargin | kFlexibleRightMargin);

    auto bar3 = MakeBar();
    place(kBar3Name, bar3, plat::Rect(0, height - m.bottomBar, width, m.bottomBar), nullptr,
          kAcross | kFlexibleTopMargin);
    place(kToolRuleName, MakeRule(), plat::Rect(0, 0, width, 1), bar3, kAcross);
    auto sliderGroup = plat::View::make(plat::Rect());
    const double buttonsWidth = 3 * m.button + 2 * m.gap;
    const double buttonY = (m.bottomBar - m.button) / 2;
    // What the three buttons leave, less a gap at both edges and one between slider and buttons.
    // On a phone 375 wide: 375 - 136 - 24 = 215, so the group ends at 223 and the buttons begin at
    // 231.
    const double groupWidth = width - buttonsWidth - 3 * m.gap;
    place(kSliderGroupName, sliderGroup, plat::Rect(m.gap, 1, groupWidth, m.bottomBar - 1), bar3, kAcross);
    // The slider is 30 high and centred below the 1 high rule: on a phone (48 - 1 - 30) / 2 = 8.5
    // from the top of its group.
    place(kPositionSliderName, std::make_shared<plat::Slider>(),
          plat::Rect(0, (m.bottomBar - 1 - 30) / 2, groupWidth, 30), sliderGroup, kAcross);
    const double buttonsLeft = width - m.gap - buttonsWidth;
    place(kContentsButtonName, std::make_shared<plat::tk::ImageButton>(),
          plat::Rect(buttonsLeft, buttonY, m.button, m.button), bar3, kAtRight);
    place(kModeButtonName, std::make_shared<plat::tk::ImageButton>(),
          plat::Rect(buttonsLeft + m.button + m.gap, buttonY, m.button, m.button), bar3, kAtRight);
    place(kNightButtonName, std::make_shared<plat::tk::ImageButton>(),
          plat::Rect(buttonsLeft + 2 * (m.button + m.gap), buttonY, m.button, m.button), bar3, kAtRight);

    // The lookups, in the order of the page's elements; the buttons' and
    // the slider's events are bound as they are found.
    using plat::tk::ImageButton;
    const unsigned tapped = plat::kControlEventTouchUpInside;
    m_readingView = FindByName<ReadingView>(kReadingViewName);
    m_bar1 = FindByName<plat::View>(kBar1Name);
    auto back = FindByName<ImageButton>(kBackButtonName);
    back->SetSource(Picture(kBackImage));
    // OnClose is a coroutine, so it is detached and the tap returns without waiting for the pop.
    // The handlers here capture the bare page, because shared_from_this cannot be used while the
    // constructor is still running.
    back->addTargetForControlEvents([this](plat::Control* sender) { plat::detach(OnClose(sender)); }, tapped);
    m_titleLabel = FindByName<plat::Label>(kTitleLabelName);
    FindByName<plat::View>(kTopToolsName);
    auto search = FindByName<ImageButton>(kSearchButtonName);
    search->SetSource(Picture(kSearchImage));
    search->addTargetForControlEvents([this](plat::Control* sender) { OnTextAction(sender); }, tapped);
    m_toggleButton = FindByName<ImageButton>(kToggleButtonName);
    // The picture for "no bookmark" stands until a BookmarkStateMessage arrives; UpdateToggleImage
    // replaces it on the first platform only.
    m_toggleButton->SetSource(Picture(ToggleOffImage));
    m_toggleButton->addTargetForControlEvents([this](plat::Control* sender) { OnAction3(sender); }, tapped);
    m_bar2 = FindByName<plat::View>(kBar2Name);
    FindByName<plat::ImageView>(kInfoRuleName);
    m_infoLabel1 = FindByName<plat::Label>(kInfoLabel1Name);
    m_infoLabel3 = FindByName<plat::Label>(kInfoLabel3Name);
    m_infoLabel2 = FindByName<plat::Label>(kInfoLabel2Name);
    m_bar3 = FindByName<plat::View>(kBar3Name);
    FindByName<plat::ImageView>(kToolRuleName);
    FindByName<plat::View>(kSliderGroupName);
    m_positionSlider = FindByName<plat::Slider>(kPositionSliderName);
    // The reader lets go of the slider: one jump, not one per move.
    m_positionSlider->addTargetForControlEvents([this](plat::Control* sender) { OnSliderAction(sender); },
                                                plat::kControlEventTouchUpInside |
                                                    plat::kControlEventTouchUpOutside);
    auto contents = FindByName<ImageButton>(kContentsButtonName);
    contents->SetSource(Picture(kContentsImage));
    contents->addTargetForControlEvents([this](plat::Control* sender) { OnAction2(sender); }, tapped);
    // The mode button has no picture until a book tells its kind.
    m_modeButton = FindByName<ImageButton>(kModeButtonName);
    m_modeButton->addTargetForControlEvents([this](plat::Control* sender) { OnAction4(sender); }, tapped);
    auto night = FindByName<ImageButton>(kNightButtonName);
    night->SetSource(Picture(kNightImage));
    night->addTargetForControlEvents([this](plat::Control* sender) { OnAction1(sender); }, tapped);
}

// Each subscription is identified by sender type, value type and message name. One added or
// changed here needs the same change in Unsubscribe, or its handler would outlive the page with a
// dangling pointer.
void HomePage::Subscribe() {
    using Sender = ReadingScreenSender;
    MessageCentre::Subscribe<Sender, bool>(this, BarsVisibleMessage,
                                           [this](Sender&, const bool& visible) { SetBarsVisible(visible); });
    MessageCentre::Subscribe<Sender, std::string>(this, BookTitleMessage,
                                                  [this](Sender&, const std::string& title) { SetTitle(title); });
    // Only stores the mode. The button and the page label are redrawn by the switchable and
    // position messages, so a new mode shows once one of those follows it.
    MessageCentre::Subscribe<Sender, int32_t>(this, StrategyMessage,
                                              [this](Sender&, const int32_t& strategy) { m_mode = strategy; });
    MessageCentre::Subscribe<Sender, bool>(this, StrategySwitchableMessage,
                                           [this](Sender&, const bool& switchable) { UpdateModeButton(switchable); });
    MessageCentre::Subscribe<Sender, double>(this, ReadingProgressMessage, [this](Sender&, const double& value) {
        m_positionSlider->setValue(static_cast<float>(value));
        // The slider reports the value it is given as it reports the
        // reader's: the reading screen takes the first value after its
        // progress report for that report's own, and jumps on the next.
        OnSliderAction(m_positionSlider.get());
    });
    MessageCentre::Subscribe<Sender, bool>(this, BookmarkStateMessage,
                                           [this](Sender&, const bool& marked) { UpdateToggleImage(marked); });
    MessageCentre::Subscribe<Sender, std::vector<std::string>>(
        this, ReadingPositionMessage, [this](Sender&, const std::vector<std::string>& texts) { ShowBookInfo(texts); });
    // Lets Unsubscribe tell whether there is anything to take back.
    m_subscribed = true;
}

void HomePage::Unsubscribe() {
    // Both OnClose and the destructor come here; after an ordinary close the second call finds the
    // flag cleared and does nothing.
    if (!m_subscribed) return;
    m_subscribed = false;
    using Sender = ReadingScreenSender;
    MessageCentre::Unsubscribe<Sender, bool>(this, BarsVisibleMessage);
    MessageCentre::Unsubscribe<Sender, std::string>(this, BookTitleMessage);
    MessageCentre::Unsubscribe<Sender, int32_t>(this, StrategyMessage);
    MessageCentre::Unsubscribe<Sender, bool>(this, StrategySwitchableMessage);
    MessageCentre::Unsubscribe<Sender, double>(this, ReadingProgressMessage);
    MessageCentre::Unsubscribe<Sender, bool>(this, BookmarkStateMessage);
    MessageCentre::Unsubscribe<Sender, std::vector<std::string>>(this, ReadingPositionMessage);
}

int32_t HomePage::OpenBook(const std::string& path, const std::string& option) {
    // Stored before the view opens the book, so that a StrategySwitchableMessage arriving during
    // Open already finds the path and can choose the picture. It stays stored whatever code Open
    // returns.
    m_openedPath = path;
    return m_readingView->Open(path, option);
}

void HomePage::SetBarsVisible(bool visible) {
    m_bar1->setHidden(!visible);
    m_bar3->setHidden(!visible);
    m_bar2->setHidden(!visible);
}

void HomePage::SetTitle(const std::string& text) {
    // The label gets the whole title first and is then read back for counting. A title of 11
    // characters stays whole; one of 12 becomes its first 10 and the ellipsis.
    m_titleLabel->setText(plat::str::fromUtf8(text));
    // Counted in characters, so that a cut never splits one.
    std::u32string shown = plat::str::toUtf32(m_titleLabel->text());
    if (shown.size() > 11) {
        m_titleLabel->setText(plat::str::fromUtf32(shown.substr(0, 10)) + plat::str::fromUtf8(TitleEllipsis));
    }
}

void HomePage::ShowBookInfo(const std::vector<std::string>& texts) {
    // The third label joins the last two texts: "12" and "340" appear as 12, the separator, 340.
    // Another count of texts leaves all three labels unchanged, which also keeps the indexing
    // within the vector.
    if (texts.size() == 4) {
        m_infoLabel1->setText(plat::str::fromUtf8(texts[0]));
        m_infoLabel2->setText(plat::str::fromUtf8(texts[1]));
        m_infoLabel3->setText(plat::str::fromUtf8(texts[2] + InfoSeparator + texts[3]));
    }
    // Outside the count check on purpose of the mode alone: the page label is hidden in mode 1 and
    // shown in the others even when the texts were not taken.
    m_infoLabel3->setHidden(m_mode == 1);
}

void HomePage::UpdateToggleImage(bool bookmarked) {
    // On other platforms the button keeps the picture it got in InitializeComponent, whatever the
    // bookmark's state.
    if (plat::tk::RuntimePlatform() != FirstPlatformName()) return;
    m_toggleButton->SetSource(Picture(bookmarked ? ToggleOnImage : ToggleOffImage));
}

// Chooses by the opened file's extension, then by platform. Only a DRUX book can have the button
// enabled, and only its picture follows the stored mode; text and EPUB books show the reflow pair
// and PDF books the fixed pair, both disabled.
void HomePage::UpdateModeButton(bool switchable) {
    if (!m_openedPath) return;
    const std::string platform = plat::tk::RuntimePlatform();
    // Lower-cased so that "Novel.EPUB" and "Novel.epub" are treated alike.
    const std::string kind = LowerAscii(plat::fs::extension(*m_openedPath));
    auto source = Picture(std::nullopt);
    const ModeImagePair* pair = nullptr;
    if (kind == DruxBookKind) {
        m_modeButton->setEnabled(switchable);
        pair = m_mode == 1 ? &ReflowModeImages : &FixedModeImages;
    } else if (kind == TextBookKind || kind == EpubBookKind) {
        m_modeButton->setEnabled(false);
        pair = &ReflowModeImages;
    } else if (kind == PdfBookKind) {
        m_modeButton->setEnabled(false);
        pair = &FixedModeImages;
    }
    // With an unknown extension, or a platform that is neither of the two, the source keeps no
    // file and replaces the former picture all the same. For an unknown extension the enabled
    // state is also left as it was.
    if (pair) {
        if (platform == FirstPlatformName()) source->SetFile(std::string(pair->firstPlatform));
        else if (platform == SecondPlatformName) source->SetFile(std::string(pair->secondPlatform));
    }
    m_modeButton->SetSource(std::move(source));
}

void HomePage::OnTextAction(plat::Control*) {
    // The search message carries a text, unlike the plain messages of the buttons below, so a
    // receiver has to subscribe with std::string as the value type.
    MessageCentre::Send<HomePage, std::string>(*this, SearchMessage, std::string(DefaultText));
}

void HomePage::OnAction1(plat::Control*) { MessageCentre::Send<HomePage>(*this, NightModeMessage); }

void HomePage::OnAction2(plat::Control*) { MessageCentre::Send<HomePage>(*this, ContentsMessage); }

void HomePage::OnAction3(plat::Control*) { MessageCentre::Send<HomePage>(*this, ToggleBookmarkMessage); }

void HomePage::OnAction4(plat::Control*) { MessageCentre::Send<HomePage>(*this, SwitchStrategyMessage); }

// Reads the slider instead of its argument, so it serves both the reader's release and the
// progress handler in Subscribe. The slider holds a float: a progress of 0.1 goes back out as
// about 0.1000000015, so the value sent may differ slightly from the one received.
void HomePage::OnSliderAction(plat::Control*) {
    MessageCentre::Send<HomePage, double>(*this, GotoPercentMessage,
                                          static_cast<double>(m_positionSlider->value()));
}

plat::Task<void> HomePage::OnClose(plat::Control*) {
    // Held to the end: the pop drops the navigation's hold on the page.
    auto self = std::static_pointer_cast<HomePage>(shared_from_this());
    // Done before the close is announced, so that messages the reading screen sends in answer no
    // longer reach this page.
    Unsubscribe();
    MessageCentre::Send<HomePage>(*self, HomeClosedMessage);
    auto navigation = self->navigation();
    // Only the page on top is taken off: a close that reaches a page under
    // another must not pop that other one.
    if (!navigation || navigation->NavigationStack().back() != self) co_return;
    auto pop = navigation->PopAsync(true);
    // Waiting here keeps the coroutine, and with it `self`, alive until the pop has completed.
    co_await pop;
}

}  // namespace app
