// The two view elements the shared logic declares: the reading view's open
// road with and without a handler, and the web viewer's page address and
// its command road to the script bridge.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "shared/BridgeCommandNames.h"
#include "shared/BridgeNames.h"
#include "shared/ReadingView.h"
#include "shared/ScriptBridge.h"
#include "shared/WebViewer.h"
#include "testkit/Harness.h"

namespace viewelements_test {

using app::ReadingView;
using app::WebViewer;

// A bridge that records each dispatch instead of running a command.
class RecordingBridge : public app::ScriptBridge {
public:
    explicit RecordingBridge(std::vector<std::string>& log) : m_log(log) {}
    void Dispatch(const std::string& name, const std::string& argument) override {
        m_log.push_back("1 [" + name + "] " + argument);
    }
    void Dispatch(const std::string& name, const std::string& argument1, const std::string& argument2) override {
        m_log.push_back("2 [" + name + "] " + argument1 + " " + argument2);
    }

private:
    std::vector<std::string>& m_log;
};

TEST(ReadingViewElement, OpenWithoutAHandlerAnswersFourWhateverTheArguments) {
    plat::test::Harness h;
    ReadingView view;
    EXPECT_FALSE(view.OpenHandler());
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"/books/a.epub", ""}, {"/books/a.epub", "secret"}, {"no such file", "\n"}};
    for (const auto& [path, option] : cases) {
        SCOPED_TRACE(path + "|" + option);
        EXPECT_EQ(view.Open(path, option), 4);
    }

    // Installed, the handler gets both texts unchanged and its code comes back.
    std::vector<std::string> seen;
    int32_t code = 0;
    view.SetOpenHandler([&](const std::string& path, const std::string& option) {
        seen.push_back(path + "|" + option);
        return code;
    });
    for (int32_t answer : {0, 4, 5, -1}) {
        code = answer;
        EXPECT_EQ(view.Open("/books/a.epub", " x "), answer);
    }
    EXPECT_EQ(seen, std::vector<std::string>(4, "/books/a.epub| x "));

    // A failure inside the handler reaches the caller; an empty handler
    // takes the element back to answering 4.
    view.SetOpenHandler([](const std::string&, const std::string&) -> int32_t {
        throw std::runtime_error("the reading screen failed");
    });
    EXPECT_THROW(view.Open("/books/a.epub", ""), std::runtime_error);
    view.SetOpenHandler(nullptr);
    EXPECT_EQ(view.Open("/books/a.epub", ""), 4);
}

TEST(WebViewerElement, PageAddressStartsNoneAndLivesInTheStore) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    const auto& property = WebViewer::PageAddressProperty();
    EXPECT_EQ(&property, &WebViewer::PageAddressProperty());  // one descriptor
    EXPECT_EQ(property.name(), "PageAddress");
    EXPECT_EQ(property.declaringType(), "WebViewer");
    EXPECT_EQ(property.defaultValue(), std::nullopt);
    EXPECT_EQ(property.defaultBindingMode(), plat::tk::BindingMode::OneWay);
    EXPECT_FALSE(property.changedCallback());

    auto viewer = std::make_shared<WebViewer>();
    ASSERT_TRUE(viewer->bridge());
    EXPECT_EQ(viewer->PageAddress(), std::nullopt);
    std::vector<std::string> notices;
    viewer->addPropertyChanged([&](const std::string& name) { notices.push_back(name); });
    viewer->SetPageAddress("lectra-app:///Web/library.html");
    EXPECT_EQ(viewer->PageAddress(), "lectra-app:///Web/library.html");
    EXPECT_EQ(viewer->GetValue(property), "lectra-app:///Web/library.html");
    viewer->SetPageAddress("");
    EXPECT_EQ(viewer->PageAddress(), "");
    EXPECT_EQ(notices, (std::vector<std::string>{"PageAddress", "PageAddress"}));
    // Another viewer keeps its own address.
    EXPECT_EQ(WebViewer().PageAddress(), std::nullopt);
}

TEST(WebViewerElement, ANoneNameNeverReachesTheBridgeWhileAnEmptyOneDoes) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    std::vector<std::string> log;
    WebViewer viewer(std::make_unique<RecordingBridge>(log));

    struct Case {
        std::optional<std::string> name;
        std::optional<std::string> second;
        const char* expected;  // nullptr: nothing reaches the bridge
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, nullptr},
        {std::nullopt, "b", nullptr},
        {"", std::nullopt, "1 [] a"},
        {"", "b", "2 [] a b"},
        {"queryBook", std::nullopt, "1 [queryBook] a"},
        {"storeSetting", "b", "2 [storeSetting] a b"},
        {"storeSetting", "", "2 [storeSetting] a "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.value_or("(none)") + " / " + c.second.value_or("(one argument)"));
        if (c.second) viewer.InvokeCommand(c.name, "a", *c.second);
        else viewer.InvokeCommand(c.name, "a");
        std::vector<std::string> got = std::exchange(log, {});
        EXPECT_EQ(got, c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{});
    }

    // Without a bridge every command and callback is dropped.
    WebViewer bare(nullptr);
    bare.AttachScriptCallback([](const app::ScriptCall&) { ADD_FAILURE() << "no bridge answers"; });
    bare.InvokeCommand("queryBook", "a");
    bare.InvokeCommand("", "a", "b");
    bare.DetachScriptCallback();
    EXPECT_TRUE(log.empty());
}

TEST(WebViewerElement, TheAttachedCallbackCarriesTheBridgesAnswersUntilDetached) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    WebViewer viewer;
    std::vector<app::ScriptCall> answers;
    viewer.AttachScriptCallback([&](const app::ScriptCall& call) { answers.push_back(call); });

    // No second platform service is registered: the command answers that it
    // is unavailable, through the viewer's callback.
    viewer.InvokeCommand(std::string(app::bridge::kRunServiceA), "");
    h.settle();
    EXPECT_EQ(answers, std::vector<app::ScriptCall>{
                           app::BridgeCommandNames::BuildCall11(std::string(app::bridge::kRunServiceA))});

    viewer.DetachScriptCallback();
    answers.clear();
    viewer.InvokeCommand(std::string(app::bridge::kRunServiceA), "");
    app::ScriptReplyChannel::Instance()->Raise(app::BridgeCommandNames::BuildCall12(true));
    h.settle();
    EXPECT_TRUE(answers.empty());
}

}  // namespace viewelements_test
