// The PDF object model: handles and reference counts, containers, name
// interning, references and their resolution, visiting, strings and streams.
#include "PDFTestSupport.h"

#include "pdf/parser/DPKArrayHandle.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLDouble.h"
#include "pdf/parser/OLInteger.h"
#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLRef.h"
#include "pdf/parser/OLSeparator.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

using pdftest::Array;
using pdftest::Dict;
using pdftest::CMemoryStream;

// The counts are read through the raw pointer, which holds no reference itself and stays usable
// only while some handle keeps the object. They run 1 for a, 2 with b, 3 with c, still 3 after the
// self-assignment and the move, 2 once moved takes another value, and 1 when b leaves the inner
// scope.
TEST(ObjectHandle, CopiesAndAssignmentsCountReferences)
{
    CDPKObjectHandle a = COLInteger::Create(nullptr, false, 0, 0, 7);
    COLObject* object = a.GetObject();
    ASSERT_NE(object, nullptr);
    // A value held as an object reports its inline kind plus one, so a comparison with
    // kOLKindInteger alone would miss this handle.
    EXPECT_EQ(a.GetKind(), kOLKindInteger + 1);
    EXPECT_EQ(object->GetRefCount(), 1);
    {
        CDPKObjectHandle b = a;
        EXPECT_EQ(object->GetRefCount(), 2);
        CDPKObjectHandle c;
        c = b;
        EXPECT_EQ(object->GetRefCount(), 3);
        const CDPKObjectHandle& same = c;
        c = same;  // self-assignment keeps the object alive
        EXPECT_EQ(object->GetRefCount(), 3);
        // A move hands the reference over instead of adding one: the count stays 3 and the source
        // is left with no kind.
        CDPKObjectHandle moved = std::move(c);
        EXPECT_EQ(object->GetRefCount(), 3);
        EXPECT_EQ(c.GetKind(), kOLKindNone);
        // Overwriting a handle gives up the reference it held, even when the new value is an
        // inline integer with no object to count.
        moved = CDPKObjectHandle::Integer(1);
        EXPECT_EQ(object->GetRefCount(), 2);
    }
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(a.GetInteger(), 7);
}

TEST(ObjectHandle, ValueTestsFollowTheKindRules)
{
    EXPECT_FALSE(CDPKObjectHandle::None().HasValue());
    // None and null both count as having no value, while the integer 0 below is a value like other
    // numbers.
    EXPECT_FALSE(CDPKObjectHandle::Null().HasValue());
    EXPECT_TRUE(CDPKObjectHandle::Integer(0).HasValue());
    EXPECT_TRUE(CDPKObjectHandle::Separator(kOLSepObj).IsSeparator(kOLSepObj));
    EXPECT_FALSE(CDPKObjectHandle::Separator(kOLSepObj).IsSeparator(kOLSepEndObj));
    // The kind is part of the test: an integer that happens to equal the separator's number must
    // not pass for the separator.
    EXPECT_FALSE(CDPKObjectHandle::Integer(kOLSepObj).IsSeparator(kOLSepObj));

    CDPKObjectHandle keyword;
    // Four characters go in and three come back, so a comparison must use the shortened text:
    // "BDC" matches and the full "BDCX" does not.
    keyword.MakeKeyword("BDCX");
    EXPECT_EQ(keyword.GetKind(), kOLKindKeyword);
    EXPECT_STREQ(keyword.GetKeyword(), "BDC");
    EXPECT_TRUE(KeywordEquals(keyword, "BDC"));
    EXPECT_FALSE(KeywordEquals(keyword, "BDCX"));
    EXPECT_FALSE(KeywordEquals(CDPKObjectHandle::Integer(0), ""));

    // The constant separator objects are made once and never freed.
    COLSeparator* obj = COLSeparator::GetConstant(kOLSepObj);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj, COLSeparator::GetConstant(kOLSepObj));
    // A number with no constant object gives null, so a caller has to check the result before
    // using it.
    EXPECT_EQ(COLSeparator::GetConstant(11), nullptr);
    { CDPKObjectHandle held(obj); EXPECT_TRUE(held.IsSeparator(kOLSepObj)); }
    // The handle above took one reference and gave it back. The one that remains is what keeps the
    // constant alive for later callers.
    EXPECT_EQ(obj->GetRefCount(), 1);
}

// MakeIndirect works in two ways: an inline value is wrapped in an object that can carry the
// numbers, while an object already held is marked where it is.
TEST(ObjectHandle, MakeIndirectAndDirect)
{
    // An inline integer becomes an object carrying the numbers.
    CDPKObjectHandle seven = CDPKObjectHandle::MakeIndirect(CDPKObjectHandle::Integer(7), 12, 3);
    ASSERT_TRUE(seven.HoldsObject());
    EXPECT_EQ(seven.GetKind(), kOLKindInteger + 1);
    EXPECT_EQ(seven.GetInteger(), 7);
    EXPECT_TRUE(seven.GetObject()->IsIndirect());
    EXPECT_EQ(seven.GetObject()->GetObjectNumber(), 12);
    EXPECT_EQ(seven.GetObject()->GetGeneration(), 3);

    // Null stays null; reals, booleans, names and references get objects.
    EXPECT_EQ(CDPKObjectHandle::MakeIndirect(CDPKObjectHandle::Null(), 1, 0).GetKind(), kOLKindNull);
    EXPECT_EQ(CDPKObjectHandle::MakeIndirect(CDPKObjectHandle::Real(0.5), 1, 0).GetNumber(), 0.5);
    EXPECT_TRUE(CDPKObjectHandle::MakeIndirect(CDPKObjectHandle::Boolean(true), 1, 0).GetBoolean());
    // Two pairs of numbers live in this one object: 4 1 names the target, and 9 0 is the identity
    // of the object that contains the reference. GetRefNumber reads the first pair and
    // GetObjectNumber the second.
    const CDPKObjectHandle ref = CDPKObjectHandle::MakeIndirect(CDPKObjectHandle::Reference(4, 1), 9, 0);
    EXPECT_EQ(ref.GetKind(), kOLKindRef + 1);
    EXPECT_EQ(ref.GetRefNumber(), 4);
    EXPECT_EQ(ref.GetRefGeneration(), 1);
    EXPECT_EQ(ref.GetObject()->GetObjectNumber(), 9);

    // A held object is marked in place; MakeDirect clears it again.
    CDPKObjectHandle dict = COLDict::Create(nullptr, false, 0, 0);
    // Both handles share one object, so the mark made through one is seen through the other.
    // Passing a shared object to MakeIndirect or MakeDirect therefore changes it for every holder.
    CDPKObjectHandle same = CDPKObjectHandle::MakeIndirect(dict, 5, 0);
    EXPECT_EQ(same.GetObject(), dict.GetObject());
    EXPECT_TRUE(dict.GetObject()->IsIndirect());
    CDPKObjectHandle::MakeDirect(dict);
    EXPECT_FALSE(dict.GetObject()->IsIndirect());
    EXPECT_EQ(dict.GetObject()->GetObjectNumber(), 0);
}

TEST(ObjectHandle, ReferencesBeyondSixteenBitsAreHeldAsObjects)
{
    struct Case {
        int32_t number;
        int32_t generation;
        bool inlineForm;
    };
    // The inline form holds each number as a signed 16-bit value, so 32767 is the last that fits.
    // Cut to that size, 40000 would read back as -25536 and generation 65535 as -1; either number
    // being too large is enough to need an object.
    const Case cases[] = {
        {12, 0, true}, {32767, 32767, true}, {40000, 0, false}, {7, 65535, false}, {-1, 0, true},
    };
    for (const Case& c : cases) {
        const CDPKObjectHandle ref = CDPKObjectHandle::Reference(c.number, c.generation);
        // The kind is the only visible difference between the two forms. Code that looks for
        // references should ask IsReference, since comparing with kOLKindRef misses the ones held
        // as objects.
        EXPECT_EQ(ref.GetKind(), c.inlineForm ? kOLKindRef : kOLKindRef + 1) << c.number;
        EXPECT_TRUE(ref.IsReference());
        EXPECT_EQ(ref.GetRefNumber(), c.number);
        EXPECT_EQ(ref.GetRefGeneration(), c.generation);
    }
}

TEST(ObjectModel, ArrayAccessAndRemoval)
{
    CPDFParser parser;
    // Caching object 3 lets the array's reference resolve with no document loaded. GetAt follows
    // it through the parser and gives 33, whereas GetAtDirect returns the stored reference.
    parser.CacheObject(3, 0, CDPKObjectHandle::Integer(33));
    CDPKArrayHandle holder(&parser, false, 0, 0);
    COLArray* array = holder.GetArray();
    EXPECT_EQ(array->Add(CDPKObjectHandle::Integer(1)), 1);
    array->Add(CDPKObjectHandle::Reference(3, 0));
    array->Add(CDPKObjectHandle::Integer(3));

    EXPECT_EQ(array->GetAt(1).GetInteger(), 33);
    EXPECT_EQ(array->GetAtDirect(1).GetKind(), kOLKindRef);
    EXPECT_TRUE(array->GetAt(array->GetCount()).IsNull());
    EXPECT_TRUE(array->GetAt(-1).IsNull());
    EXPECT_TRUE(array->GetAtDirect(3).IsNull());

    // An index past the end removes nothing. Removing entry 0 moves the rest down by one, so the
    // integer 3 goes from position 2 to position 1.
    array->RemoveAt(5);
    EXPECT_EQ(array->GetCount(), 3);
    array->RemoveAt(0);
    EXPECT_EQ(array->GetCount(), 2);
    EXPECT_EQ(array->GetAt(1).GetInteger(), 3);
}

TEST(ObjectModel, DictionarySetGetRemoveAndPositions)
{
    CPDFParser parser;
    CDPKObjectHandle h = COLDict::Create(&parser, false, 0, 0);
    COLDict* dict = Dict(h);
    // An empty dictionary has no first entry to fall back on: the value is null and the key is a
    // null pointer, not an empty name.
    EXPECT_TRUE(dict->GetValueAt(0).IsNull());
    EXPECT_EQ(dict->GetKeyAt(0), nullptr);

    dict->Set("Length", CDPKObjectHandle::Integer(1));
    dict->Set("Custom", CDPKObjectHandle::Integer(2));
    EXPECT_EQ(dict->Set("Length", CDPKObjectHandle::Integer(3)), 1);
    EXPECT_EQ(dict->GetCount(), 2);  // replaced, not added
    EXPECT_EQ(dict->Get("Length").GetInteger(), 3);

    // A key given as any text with the same bytes finds the entry.
    const std::string text = "Custom";
    EXPECT_EQ(dict->Get(text.c_str()).GetInteger(), 2);
    EXPECT_TRUE(dict->Get("Missing").IsNull());

    // A negative position is taken as the first entry, but one past the end gives null. With two
    // entries, -3 reads position 0 and 2 is already outside; an array, by contrast, gives null on
    // both sides.
    EXPECT_EQ(dict->GetValueAt(-3).GetInteger(), dict->GetValueAt(0).GetInteger());
    EXPECT_STREQ(dict->GetKeyAt(-3), dict->GetKeyAt(0));
    EXPECT_NE(dict->GetKeyAt(1), nullptr);
    EXPECT_TRUE(dict->GetValueAt(2).IsNull());

    // The result tells whether an entry was there: 1 for the first removal, 0 once the key is
    // gone.
    EXPECT_EQ(dict->Remove(text.c_str()), 1);
    EXPECT_EQ(dict->Remove("Custom"), 0);
    EXPECT_EQ(dict->GetCount(), 1);

    // SetTakingKey interns the text and frees the caller's copy.
    char* key = static_cast<char*>(std::malloc(8));
    // Ownership passes with the SetTakingKey call, so the buffer comes from malloc and must be
    // neither used nor freed afterwards.
    std::strcpy(key, "Taken");
    EXPECT_EQ(dict->SetTakingKey(key, CDPKObjectHandle::Boolean(true)), 1);
    EXPECT_TRUE(dict->Get("Taken").GetBoolean());
}

TEST(ObjectModel, DictionaryForEachStopsAtZeroAndHasTypeComparesPointers)
{
    CPDFParser parser;
    CDPKObjectHandle h = COLDict::Create(&parser, false, 0, 0);
    COLDict* dict = Dict(h);
    for (const char* key : {"A", "B", "C", "D"})
        dict->Set(key, CDPKObjectHandle::Integer(1));
    int calls = 0;
    // The counter travels through the user pointer because the lambda captures nothing. Its second
    // call returns 0, which ends the walk with two of the four entries unvisited and makes ForEach
    // return 0 as well.
    auto stopAtTwo = [](const char*, const CDPKObjectHandle&, void* user) {
        return ++*static_cast<int*>(user) == 2 ? 0 : 1;
    };
    EXPECT_EQ(dict->ForEach(stopAtTwo, &calls), 0);
    EXPECT_EQ(calls, 2);
    auto all = [](const char*, const CDPKObjectHandle&, void* user) {
        ++*static_cast<int*>(user);
        return 1;
    };
    calls = 0;
    EXPECT_EQ(dict->ForEach(all, &calls), 1);
    EXPECT_EQ(calls, 4);

    // HasType needs the interned pointer. The value stored under Type and the pointer asked about
    // are the same address here, which is why the test succeeds.
    const char* page = COLNameTable::FindWellKnown("Page");
    dict->Set("Type", CDPKObjectHandle::Name(page));
    EXPECT_TRUE(dict->HasType(page));
    EXPECT_FALSE(dict->HasType(COLNameTable::FindWellKnown("Pages")));
    // The same text at another address is not the interned name.
    const std::string copy = "Page";
    EXPECT_FALSE(dict->HasType(copy.c_str()));
}

TEST(ObjectModel, DictionaryOrderFollowsTheKeyBytesNotWhereTheyLive)
{
    // Keys kept as given, at addresses in the opposite order to their bytes.
    static const char kKeys[] = "Zq\0Mq\0Aq";
    // Each key takes three bytes with its ending zero, so the offsets are 0, 3 and 6 and the
    // addresses rise from Zq to Aq. Sorting by pointer would put Zq first. The array is static, so
    // the pointers the dictionary keeps stay valid.
    const char* const zq = kKeys;
    const char* const mq = kKeys + 3;
    const char* const aq = kKeys + 6;
    CDPKObjectHandle h = COLDict::Create(nullptr, false, 0, 0);
    // The keys go in as Mq, Zq, Aq, which is neither address order nor byte order, so insertion
    // order cannot pass for a sorted result.
    Dict(h)->Set(mq, CDPKObjectHandle::Integer(2));
    Dict(h)->Set(zq, CDPKObjectHandle::Integer(3));
    Dict(h)->Set(aq, CDPKObjectHandle::Integer(1));
    EXPECT_STREQ(Dict(h)->GetKeyAt(0), "Aq");
    EXPECT_STREQ(Dict(h)->GetKeyAt(1), "Mq");
    EXPECT_STREQ(Dict(h)->GetKeyAt(2), "Zq");
    std::string seen;
    Dict(h)->ForEach(
        [](const char* key, const CDPKObjectHandle&, void* user) {
            *static_cast<std::string*>(user) += key;
            return 1;
        },
        &seen);
    EXPECT_EQ(seen, "AqMqZq");
    EXPECT_EQ(pdftest::TextOf(h), "<</Aq 1 /Mq 2 /Zq 3 \r>>\r");
    // A copy of the text finds the entry it names.
    EXPECT_EQ(Dict(h)->Get(std::string("Zq").c_str()).GetInteger(), 3);

    // Interned keys set in any order write the same text.
    CPDFParser parser;
    const std::vector<std::string> keys = {"Width", "Custom", "BitsPerComponent", "Zeta", "A", "Length"};
    std::string first;
    // Both passes store the same pairs, forwards and then backwards. The value is the key's index
    // in the list, not the step of the loop: Length gets 5 whether it is set last or first. The
    // first pass supplies the text that the second must repeat.
    for (bool reversed : {false, true}) {
        CDPKObjectHandle d = COLDict::Create(&parser, false, 0, 0);
        for (size_t i = 0; i < keys.size(); ++i) {
            const size_t k = reversed ? keys.size() - 1 - i : i;
            Dict(d)->Set(keys[k].c_str(), CDPKObjectHandle::Integer(int32_t(k)));
        }
        const std::string text = pdftest::TextOf(d);
        if (!reversed)
            first = text;
        else
            EXPECT_EQ(text, first);
    }
    EXPECT_EQ(first, "<</A 4 /BitsPerComponent 2 /Custom 1 /Length 5 /Width 0 /Zeta 3 \r>>\r");
}

TEST(ObjectModel, DictionaryWithoutParserKeepsItsKeyTable)
{
    COLNameTable* names = COLNameTable::Create();
    CDPKObjectHandle h = COLDict::Create(nullptr, false, 0, 0);
    // The table has to be in place before Set, because a dictionary with neither parser nor table
    // keeps the caller's pointer as its key.
    Dict(h)->KeepNameTable(names);
    const std::string key = "Private";
    Dict(h)->Set(key.c_str(), CDPKObjectHandle::Integer(4));
    names->Release();  // the dictionary still holds the table
    EXPECT_EQ(Dict(h)->Get("Private").GetInteger(), 4);
    EXPECT_STRNE(Dict(h)->GetKeyAt(0), "");
    // The stored key is the table's copy, so the entry does not depend on the caller's string
    // staying alive.
    EXPECT_NE(Dict(h)->GetKeyAt(0), key.c_str());
}

TEST(ObjectModel, ResolveFollowsChainsAndStopsAtCycles)
{
    CPDFParser parser;
    // 1 -> 2 -> 3 -> 42; 10 -> 11 -> 10; 20 -> 20; 40000 and generation 65535.
    parser.CacheObject(1, 0, CDPKObjectHandle::Reference(2, 0));
    parser.CacheObject(2, 0, CDPKObjectHandle::Reference(3, 0));
    parser.CacheObject(3, 0, CDPKObjectHandle::Integer(42));
    parser.CacheObject(10, 0, CDPKObjectHandle::Reference(11, 0));
    parser.CacheObject(11, 0, CDPKObjectHandle::Reference(10, 0));
    parser.CacheObject(20, 0, CDPKObjectHandle::Reference(20, 0));
    parser.CacheObject(40000, 0, CDPKObjectHandle::Integer(4));
    parser.CacheObject(7, 65535, CDPKObjectHandle::Integer(5));
    // A chain longer than the hop bound.
    for (int32_t n = 100; n < 100 + COLRef::kMaxHops + 5; ++n)
        parser.CacheObject(n, 0, CDPKObjectHandle::Reference(n + 1, 0));

    EXPECT_EQ(COLRef::Resolve(CDPKObjectHandle::Reference(1, 0), &parser).GetInteger(), 42);
    // Objects 10 and 11 point at each other and 20 points at itself. Both cases must end in null
    // instead of looping.
    EXPECT_TRUE(COLRef::Resolve(CDPKObjectHandle::Reference(10, 0), &parser).IsNull());
    EXPECT_TRUE(COLRef::Resolve(CDPKObjectHandle::Reference(20, 0), &parser).IsNull());
    EXPECT_TRUE(COLRef::Resolve(CDPKObjectHandle::Reference(100, 0), &parser).IsNull());
    // The generation is part of the lookup: object 3 was cached with generation 0, so asking for
    // generation 1 finds nothing.
    EXPECT_TRUE(COLRef::Resolve(CDPKObjectHandle::Reference(3, 1), &parser).IsNull());
    // With no parser there is nowhere to look, and the result is null, not the unresolved
    // reference.
    EXPECT_TRUE(COLRef::Resolve(CDPKObjectHandle::Reference(1, 0), nullptr).IsNull());
    EXPECT_EQ(COLRef::Resolve(CDPKObjectHandle::Reference(40000, 0), &parser).GetInteger(), 4);
    EXPECT_EQ(COLRef::Resolve(CDPKObjectHandle::Reference(7, 65535), &parser).GetInteger(), 5);
    // Object 40000 must not be mistaken for 40000 - 65536.
    parser.CacheObject(40000 - 65536, 0, CDPKObjectHandle::Integer(-1));
    // The decoy sits at -25536, which is what 40000 becomes in 16 signed bits. A lookup that
    // shortened the number would now return -1 in place of 4.
    EXPECT_EQ(COLRef::Resolve(CDPKObjectHandle::Reference(40000, 0), &parser).GetInteger(), 4);
    // A handle that is not a reference comes back as it is.
    EXPECT_EQ(COLRef::Resolve(CDPKObjectHandle::Integer(8), &parser).GetInteger(), 8);
}

namespace {

// Records what a walk over the object graph reaches. An object's Visit asks ShouldVisit about a
// referenced number and hands the resolved object to Add, which calls Visit on it in turn, so the
// walk goes depth first. The set of seen numbers is what ends it when objects refer back to each
// other.
class CollectingVisitor : public IOLVisitor {
public:
    explicit CollectingVisitor(CPDFParser* parser) : m_parser(parser) {}
    // The insertion reports true only for a number not yet in the set, so a repeated reference is
    // turned away. The generation is ignored: two generations of one number count as the same
    // object.
    bool ShouldVisit(int32_t number, int32_t) override { return seen.insert(number).second; }
    void Add(const CDPKObjectHandle& object) override
    {
        // Recording comes before descending, so a parent stands ahead of its children in the list.
        // The copied handle also keeps the object alive for the checks.
        added.push_back(object);
        // An inline value, such as the integer cached as object 6, has no object behind it and
        // nothing to descend into.
        if (object.HoldsObject())
            object.GetObject()->Visit(this);
    }
    CPDFParser* GetParser() override { return m_parser; }

    std::set<int32_t> seen;
    std::vector<CDPKObjectHandle> added;

private:
    // Not owned; the parser must outlive the visitor.
    CPDFParser* m_parser;
};

}  // namespace

TEST(ObjectModel, VisitReachesReferencedObjectsButNoPage)
{
    CPDFParser parser;
    CDPKObjectHandle page = COLDict::Create(&parser, true, 4, 0);
    Dict(page)->Set("Type", CDPKObjectHandle::Name(COLNameTable::FindWellKnown("Page")));
    parser.CacheObject(4, 0, page);
    CDPKObjectHandle font = COLDict::Create(&parser, true, 5, 0);
    // The link back to the page is the path by which a walk from a font could pull in a whole
    // page.
    Dict(font)->Set("Parent", CDPKObjectHandle::Reference(4, 0));
    parser.CacheObject(5, 0, font);
    parser.CacheObject(6, 0, CDPKObjectHandle::Integer(6));

    CDPKObjectHandle root = COLDict::Create(&parser, false, 0, 0);
    CDPKArrayHandle kids(&parser, false, 0, 0);
    kids.GetArray()->Add(CDPKObjectHandle::Reference(5, 0));
    // This reference is held as an object while its neighbours are inline; the walk has to follow
    // both forms.
    kids.GetArray()->Add(COLRef::Create(6, 0));
    kids.GetArray()->Add(CDPKObjectHandle::Reference(99, 0));  // missing: not added
    Dict(root)->Set("Kids", kids.GetHandle());

    CollectingVisitor visitor(&parser);
    root.GetObject()->Visit(&visitor);
    // Only the font and the integer arrive, in the order of the array. The array itself is direct,
    // so it is walked through without being handed to Add, and the root is where the walk starts.
    ASSERT_EQ(visitor.added.size(), 2u);
    EXPECT_EQ(visitor.added[0].GetObject(), font.GetObject());
    EXPECT_EQ(visitor.added[1].GetInteger(), 6);
    EXPECT_TRUE(visitor.seen.count(4));  // asked for, but a page is never added
}

TEST(ObjectModel, StringsAppendTruncateAndDecodeTheirText)
{
    const uint8_t bytes[] = {'a', 'b'};
    CDPKObjectHandle h = COLString::Create(nullptr, false, 0, 0, bytes, 2);
    auto* string = static_cast<COLString*>(h.GetObject());
    EXPECT_FALSE(string->IsHex());
    const uint8_t more[] = {'c', 'd', 'e'};
    EXPECT_TRUE(string->Append(more, 3));
    EXPECT_EQ(string->GetLength(), 5);
    // The string keeps a zero byte just past its length, after Append and after Truncate alike.
    // The next check reads the bytes as C text and would run past the end without it.
    EXPECT_EQ(string->GetBytes()[5], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(string->GetBytes())), "abcde");
    string->Truncate(3);
    EXPECT_EQ(string->GetLength(), 3);
    EXPECT_EQ(string->GetBytes()[3], 0);
    // Truncate only shortens: asking for 10 bytes of a 3-byte string changes nothing.
    string->Truncate(10);
    EXPECT_EQ(string->GetLength(), 3);

    // FE FF is the byte order mark of big-endian UTF-16. The four bytes after it form two units,
    // 0048 and 0069, which decode to "Hi".
    const uint8_t utf16[] = {0xFE, 0xFF, 0x00, 'H', 0x00, 'i'};
    CDPKObjectHandle text = COLString::Create(nullptr, false, 0, 0, utf16, sizeof utf16);
    auto* textString = static_cast<COLString*>(text.GetObject());
    const char* first = textString->GetText();
    EXPECT_STREQ(first, "Hi");
    // The second call returns the same address, so the text belongs to the string object and is
    // not the caller's to free.
    EXPECT_EQ(textString->GetText(), first);  // cached
}

TEST(ObjectModel, StreamsOverMemoryAndTheirOwnKeys)
{
    CPDFParser parser;
    CDPKObjectHandle dict = COLDict::Create(&parser, false, 0, 0);
    Dict(dict)->Set("Length", CDPKObjectHandle::Integer(3));
    CMemoryStream* source = CMemoryStream::Make("abc", dict);
    CDPKObjectHandle h = COLStream::CreateFromData(&parser, true, 8, 0, source);
    auto* stream = static_cast<COLStream*>(h.GetObject());
    EXPECT_EQ(stream->GetDict().GetObject(), dict.GetObject());

    // The stream handed in comes back itself, with a reference for the caller, who must release it
    // after use.
    ICommonStream* decoded = stream->GetDecodedStream();
    EXPECT_EQ(decoded, source);
    decoded->Release();

    // A stream in a file has no decoded data before the filter chain exists;
    // without a file stream it has none either.
    CDPKObjectHandle noData = COLStream::Create(&parser, false, 0, 0, dict, nullptr, 0, 3);
    EXPECT_EQ(static_cast<COLStream*>(noData.GetObject())->GetDecodedStream(), nullptr);

    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The length is given in bits and kept in bytes: 40 becomes 5, and 128 becomes 16, the whole
    // array.
    EXPECT_EQ(stream->SetKey(key, 40), 1);
    EXPECT_TRUE(stream->HasOwnKey());
    EXPECT_EQ(stream->GetOwnKeyLength(), 5);
    // A refused key also drops the earlier one: the 40-bit key set above is gone after this call.
    // The null key further down clears the 128-bit key in the same way.
    EXPECT_EQ(stream->SetKey(key, 129), 0);
    EXPECT_FALSE(stream->HasOwnKey());
    EXPECT_EQ(stream->SetKey(key, 128), 1);
    EXPECT_EQ(stream->GetOwnKeyLength(), 16);
    EXPECT_EQ(stream->SetKey(nullptr, 40), 0);
    EXPECT_FALSE(stream->HasOwnKey());

    // This gives back the test's own reference from Make, which is separate from the one taken
    // with the decoded stream.
    source->Release();
}
