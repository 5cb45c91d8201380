// The word segmenter: the word range of a pressed character, UTF-16 counts,
// no dictionaries, and the cuts of the fixture sentences against those
// python3-jieba made with the same dictionaries; the shared segmenter's
// first cuts on several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

#include "support/CMKSegmentor.h"
#include "core/Env.h"
#include "TXTTestSupport.h"

namespace {

std::string SegmentorBundleFile(const char* name) {
    return std::string(LECTRA_BUILD_RESOURCES) + "/OrvelKitResources.bundle/" + name;
}

CMKSegmentor& SegmentorLoaded() {
    static CMKSegmentor* segmentor =
        new CMKSegmentor(SegmentorBundleFile("jieba.dict.small.utf8"), SegmentorBundleFile("hmm_model.utf8"),
                         SegmentorBundleFile("user.dict.utf8"));
    return *segmentor;
}

std::vector<std::u32string> SegmentorWords(const char16_t* text) {
    return SegmentorLoaded().cut(plat::str::toUtf32(text));
}

TEST(Segmentor, TheWordOfThePressedCharacter) {
    CMKSegmentor& segmentor = SegmentorLoaded();
    ASSERT_TRUE(segmentor.hasDictionaries());
    ASSERT_EQ(3u, SegmentorWords(u"书店老板喜欢").size());
    struct Row {
        const char16_t* text;
        int64_t current, start;
        bool found;
        int64_t wordStart, wordEnd;
    } rows[] = {
        {u"书店老板喜欢", 103, 100, true, 102, 103},
        {u"书店老板喜欢", 100, 100, true, 100, 101},
        {u"书店老板喜欢", 105, 100, true, 104, 105},
        {u"书店老板喜欢", 50, 100, true, 100, 101},     // before the start: the first word
        {u"书店老板喜欢", 106, 100, false, 100, 0},     // at the end: none
        {u"书店", 0, 0, false, 0, 0},                   // one word only
        {u"Lectra", 2, 0, false, 0, 0},
        {u"\U00020000书店老板", 2, 0, true, 2, 3},      // a supplementary character counts two units
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(plat::str::toUtf8(row.text) + " at " + std::to_string(row.current));
        int64_t start = row.start, end = 0;
        EXPECT_EQ(row.found, segmentor.cutSentenceCurIndexStartIndexEndIndex(row.text, row.current, &start, &end));
        EXPECT_EQ(row.wordStart, start);
        EXPECT_EQ(row.wordEnd, end);
    }
    // Without its dictionaries it finds nothing.
    CMKSegmentor empty("/nonexistent/dict", "/nonexistent/hmm", "");
    EXPECT_FALSE(empty.hasDictionaries());
    int64_t start = 100, end = 7;
    EXPECT_FALSE(empty.cutSentenceCurIndexStartIndexEndIndex(u"书店老板喜欢", 103, &start, &end));
    EXPECT_EQ(100, start);
    EXPECT_EQ(7, end);
}

TEST(Segmentor, TheFixtureSentencesCutAsTheReferenceCutsThem) {
    std::ifstream sentences(std::string(LECTRA_TXT_DATA) + "/../../../tools/txt-fixtures/texts/segmenter-sentences.txt");
    std::ifstream cuts(std::string(LECTRA_TXT_DATA) + "/segmenter-cuts.txt");
    std::string sentence, expected;
    int compared = 0;
    while (std::getline(sentences, sentence)) {
        if (sentence.empty()) continue;
        ASSERT_TRUE(std::getline(cuts, expected));
        std::string got;
        for (const std::u32string& word : SegmentorLoaded().cut(plat::str::toUtf32(plat::str::fromUtf8(sentence)))) {
            if (!got.empty()) got += '\t';
            got += plat::str::toUtf8(plat::str::fromUtf32(word));
        }
        EXPECT_EQ(expected, got) << sentence;
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

// The shared segmenter loads the bundle's dictionaries at its first cut:
// threads that ask for a word at once, the first cut among them, load them
// once between them and all find the word one thread alone finds.
TEST(SegmentorThreads, FirstCutsAtOnceAllFindTheWord) {
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    CMKSegmentor& shared = CMKSegmentor::sharedInstance();
    constexpr int kThreads = 4;
    struct Answer {
        bool found = false;
        int64_t start = 100, end = 0;
    };
    std::vector<Answer> answers(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            Answer& answer = answers[static_cast<size_t>(i)];
            answer.found = shared.cutSentenceCurIndexStartIndexEndIndex(u"书店老板喜欢", 103, &answer.start, &answer.end);
        });
    for (std::thread& thread : threads) thread.join();
    for (const Answer& answer : answers) {
        EXPECT_TRUE(answer.found);
        EXPECT_EQ(102, answer.start);
        EXPECT_EQ(103, answer.end);
    }
    EXPECT_TRUE(shared.hasDictionaries());
}

}  // namespace
