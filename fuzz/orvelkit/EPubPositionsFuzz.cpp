// Arbitrary position dictionaries and page-break lists against a fixture
// book opened once through the SDK's EPUB engine (ten chapters with an
// anchor): the input names which keys a dictionary holds and their values
// (numbers of any size, fractions including NaN and infinities, text as a
// tag or where a number belongs) and a page-break list of any length and
// order. Each dictionary is gone to, its page's position taken, and the
// list and the fraction are turned into positions; page data may also get
// a flow position of any value and be re-located.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "EPubEngineFuzzState.h"
#include "engines/base/CMKDocDictKeys.h"
#include "shared/CMKSettingData.h"

namespace {

// Reads the input front to back; past its end every read gives zeros.
class EPubPositionsReader {
public:
    EPubPositionsReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

    template <typename T>
    T Scalar() {
        uint8_t bytes[sizeof(T)] = {};
        for (auto& byte : bytes) byte = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // A small number half the time, so that real chapters and pages come
    // up, else any 64-bit one.
    int64_t Number() {
        const uint8_t kind = Byte();
        if (kind & 1) return static_cast<int8_t>(Byte());
        return Scalar<int64_t>();
    }

    std::string Text() {
        const size_t length = Byte() % 48;
        std::string text;
        while (text.size() < length && at_ < size_) text.push_back(static_cast<char>(Byte()));
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void EPubPositionsPut(EPubPositionsReader& input, plat::Dict& position, const char* key, bool asText) {
    if (asText)
        position.set(key, plat::str::fromUtf8(input.Text()));
    else
        position.set(key, input.Number());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    EPubEngineFuzzState& state = EPubEngineFuzzState::Get();
    if (!state.Ready()) return 0;
    static const std::shared_ptr<CMKEPubEngine> engine =
        EPubEngineFuzzState::OpenPath(std::string(LECTRA_EPUB_FIXTURES) + "/engine.epub");
    if (!engine) return 0;
    auto setting = CMKSettingData::sharedSetting();
    EPubPositionsReader input(data, size);

    // The page-break list the settings hold.
    const uint8_t listLength = input.Byte();
    std::shared_ptr<plat::Array> list;
    if (listLength & 0x80) {
        list = plat::Array::make();
        for (int i = 0; i < (listLength & 0x0F); ++i) list->push(input.Number());
    }
    setting->setPagesBreakInfo(list);

    while (true) {
        const uint8_t keys = input.Byte();
        if (keys == 0) break;
        const uint8_t texts = input.Byte();
        auto position = plat::Dict::make();
        if (keys & 0x01) EPubPositionsPut(input, *position, kCMKPosChapter, texts & 0x01);
        if (keys & 0x02) EPubPositionsPut(input, *position, kCMKPosPage, texts & 0x02);
        if (keys & 0x04) {
            if (texts & 0x04)
                position->set(kCMKPosPercent, plat::str::fromUtf8(input.Text()));
            else
                position->set(kCMKPosPercent, input.Scalar<double>());
        }
        if (keys & 0x08) {
            EPubPositionsPut(input, *position, kCMKPosPara, texts & 0x08);
            EPubPositionsPut(input, *position, kCMKPosElem, texts & 0x08);
        }
        if (keys & 0x10) position->set(kCMKPosTag, plat::str::fromUtf8(input.Text()));

        auto page = EPubEngineFuzzState::FirstPage();
        engine->gotoPositionWithPosition(page, position);
        auto taken = plat::Dict::make();
        engine->getPositionfromDataToPosition(page, taken);
        if (keys & 0x20) engine->getDocPageDatafromWithAction(page, input.Byte() % 4);
        if (keys & 0x40) {
            // Page data whose flow position the application filled in.
            __EKFLOWPOSITION flow;
            flow.lMainIndex = static_cast<int32_t>(input.Number());
            flow.lSubIndex = static_cast<int32_t>(input.Number());
            page->setFlowPos(flow);
            engine->getDocPageDatafromWithAction(page, 2);
            engine->getPositionfromDataToPosition(page, plat::Dict::make());
        }

        auto numbered = plat::Dict::make();
        numbered->set(kCMKPosPage, input.Number());
        engine->getPosfromPagesInfoToPos(list, numbered);
        engine->getPosfromPercentToPos(input.Scalar<double>(), plat::Dict::make());
    }
    setting->setPagesBreakInfo(nullptr);
    return 0;
}
