// Values, dictionaries and arrays; device profiles; notifications; secrets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/Notify.h"
#include "core/Secret.h"
#include "core/Text.h"
#include "testkit/Harness.h"

namespace plat {
namespace {

// Checks the plain value types and small services of the platform by calling them and comparing
// results. The value tests need only the objects they build, while those for device, notifications
// and secrets first put a Harness on the stack and keep it until they end. Thing is an empty
// Object, there to be stored as a base pointer and fetched back by its own type. The language test
// also changes two environment variables, which are process-wide, and writes the saved values back
// before it returns.
struct Thing : Object {};

TEST(Value, ReadersConvertAsTheCallersExpect) {
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 42abc" gives 42.
    EXPECT_EQ(Value(u"  42abc").toInt(), 42);
    EXPECT_EQ(Value(u"-3.75").toDouble(), -3.75);
    EXPECT_EQ(Value(2.9).toInt(), 2);
    EXPECT_EQ(Value(true).toInt(), 1);
    // The argument is the fallback for a value that holds no number: null gives 7 here, and the
    // rectangle below gives 5.
    EXPECT_EQ(Value().toInt(7), 7);
    // Too large for 64 bits, so the result is pinned to the maximum; a bare cast of such a double
    // is undefined in C++.
    EXPECT_EQ(Value(1e300).toInt(), INT64_MAX);
    EXPECT_EQ(Value(Rect(1, 2, 3, 4)).toInt(5), 5);
    EXPECT_EQ(Value(int64_t(12)).toStr(), u"12");
    EXPECT_EQ(Value(Point{1, 2}).toStr(), u"");
    EXPECT_TRUE(Value(u"YES").toBool());
    // Numbers compare by amount across int and double, but a number never equals its text here.
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(u"1"));
}

TEST(Value, DescriptionsMatchPercentAt) {
    auto d = Dict::make();
    d->set("page", 3);
    d->set("percent", 0.5);
    d->set("title", Value("T"));
    EXPECT_EQ(Value(d).describe(), "{\n    page = 3;\n    percent = 0.5;\n    title = T;\n}");
    EXPECT_EQ(Value(std::make_shared<Array>(Array{1, Value("a")})).describe(), "(\n    1,\n    a\n)");
    EXPECT_EQ(Value(Rect(0, 0, 768, 1024)).describe(), "{{0, 0}, {768, 1024}}");
    EXPECT_EQ(Value(Range{3, 4}).describe(), "{3, 4}");
    EXPECT_EQ(Value().describe(), "<null>");
}

TEST(Value, ContainersKeepIdentityAndCopiesAreShallow) {
    auto inner = Dict::make();
    auto outer = Dict::make();
    outer->set("inner", Value(inner));
    // Set after inner was stored, so reading it through outer shows that the dictionary is shared.
    inner->set("k", 1);
    EXPECT_EQ(outer->get("inner").dict().get(), inner.get());
    EXPECT_EQ(outer->get("inner").dict()->get("k").toInt(), 1);
    auto copy = outer->copy();
    copy->set("extra", 2);
    EXPECT_FALSE(outer->has("extra"));
    EXPECT_EQ(copy->get("inner").dict().get(), inner.get());
    EXPECT_TRUE(outer->get("missing").isNull());
    auto thing = std::make_shared<Thing>();
    EXPECT_EQ(Value(std::static_pointer_cast<Object>(thing)).object<Thing>(), thing);
    Array a{1, 2};
    EXPECT_TRUE(a.at(5).isNull());
}

TEST(Geometry, RectangleEdgeRules) {
    Rect r(0, 0, 100, 50);
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_FALSE(r.contains(Point{100, 10}));  // the maximum edge is outside
    EXPECT_TRUE(r.intersection(Rect(200, 0, 10, 10)).isNull());
    EXPECT_FALSE(r.intersects(Rect(100, 0, 10, 10)));  // touching only
    // The origin rounds down and the far edges round up: 10.5 and 10.2 both become 11, hence 11 by
    // 11 from (0, 0).
    EXPECT_EQ(Rect(0.5, 0.2, 10, 10).integral(), Rect(0, 0, 11, 11));
    // A negative size extends back from the origin: 10 - 5 = 5 becomes the new origin.
    EXPECT_EQ(Rect(10, 10, -5, -5).standardized(), Rect(5, 5, 5, 5));
    EXPECT_EQ(Rect::null().unionWith(r), r);
}

TEST(Device, ProfilesAndLanguages) {
    test::Harness h;
    EXPECT_EQ(Device::screenBounds(), Rect(0, 0, 768, 1024));
    EXPECT_EQ(Device::screenScale(), 2);
    EXPECT_TRUE(Device::isPad());
    EXPECT_EQ(Device::profile().machine, "iPad1,1");
    EXPECT_EQ(Device::profile().systemVersion, "10.3");
    EXPECT_EQ(DeviceProfile::named("phone-736").scale, 3);
    EXPECT_EQ(DeviceProfile::named("phone-667").idiom, Idiom::Phone);
    struct Case {
        const char* language;
        const char* lang;
        std::vector<std::string> expected;
    };
    // LANGUAGE is a colon-separated list that wins over LANG, so the third case gives no German.
    // For Chinese the region picks the script: CN Hans, TW and HK Hant.
    const Case cases[] = {{"", "zh_CN.UTF-8", {"zh-Hans"}},
                          {"", "zh_TW.UTF-8", {"zh-Hant"}},
                          {"zh_HK:fr_FR", "de_DE.UTF-8", {"zh-Hant", "fr"}},
                          {"", "C.UTF-8", {"en"}},
                          {"", "", {"en"}}};
    // Copied into a string because setenv may invalidate the pointer from getenv, and a null
    // pointer cannot build a std::string.
    std::string savedLanguage = getenv("LANGUAGE") ? getenv("LANGUAGE") : "";
    std::string savedLang = getenv("LANG") ? getenv("LANG") : "";
    for (const auto& c : cases) {
        setenv("LANGUAGE", c.language, 1);
        setenv("LANG", c.lang, 1);
        // EXPECT rather than ASSERT: a failure does not leave the test, so the variables are still
        // restored.
        EXPECT_EQ(LanguagesFromEnvironment(), c.expected) << c.language << " " << c.lang;
    }
    setenv("LANGUAGE", savedLanguage.c_str(), 1);
    setenv("LANG", savedLang.c_str(), 1);
}

TEST(Notify, ObserversBySenderAndRemoval) {
    test::Harness h;
    auto& center = NotificationCenter::defaultCenter();
    int any = 0, fromA = 0;
    // Only the addresses matter, as two distinct senders.
    int a = 0, b = 0;
    ObserverToken t1(center.addObserver("UploadingFinished", nullptr, [&](const Notification&) { ++any; }));
    ObserverId id = center.addObserver("UploadingFinished", &a, [&](const Notification& n) {
        ++fromA;
        EXPECT_EQ(n.userInfo->get("file").toUtf8(), "x.epub");
    });
    auto info = Dict::make();
    // The observer of a reads userInfo unchecked, so each "UploadingFinished" post from a must
    // carry a dictionary.
    info->set("file", Value("x.epub"));
    center.post("UploadingFinished", &a, info);
    center.post("UploadingFinished", &b, info);
    center.post("FileDeleted", &a);
    EXPECT_EQ(any, 2);
    EXPECT_EQ(fromA, 1);
    center.removeObserver(id);
    center.post("UploadingFinished", &a, info);
    EXPECT_EQ(fromA, 1);
    // An observer removed by an earlier one during the same post is skipped.
    ObserverId second = 0;
    int secondCalls = 0;
    // Captures second by reference, since its id is assigned only after this observer is
    // registered.
    ObserverToken first(center.addObserver("N", nullptr, [&](const Notification&) { center.removeObserver(second); }));
    second = center.addObserver("N", nullptr, [&](const Notification&) { ++secondCalls; });
    center.post("N");
    EXPECT_EQ(secondCalls, 0);
}

TEST(Secret, CopiesAreExplicitAndStoresForgetNothingToDisk) {
    test::Harness h;
    Secret s("pass word");
    Secret moved = std::move(s);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(moved.reveal(), "pass word");
    EXPECT_TRUE(moved.equals(Secret("pass word")));
    EXPECT_FALSE(moved.equals(Secret("pass wore")));
    EXPECT_FALSE(moved.equals(Secret("pass")));
    auto store = CredentialStore::shared();
    EXPECT_TRUE(store->store("file-17", moved));
    auto back = store->lookup("file-17");
    // Stops here on an empty lookup, because the next line dereferences it.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->reveal(), "pass word");
    EXPECT_TRUE(store->remove("file-17"));
    EXPECT_FALSE(store->lookup("file-17"));
    // Nothing was written into the sandbox.
    EXPECT_TRUE(fs::listDirectory(h.sandbox().tmp()).empty());
}

}  // namespace
}  // namespace plat
