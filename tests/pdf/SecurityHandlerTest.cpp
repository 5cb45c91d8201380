// The standard security handler in the file parser: the qpdf-encrypted
// fixtures open with either password and give qpdf's file key, strings and
// streams decrypt, damaged encryption dictionaries refuse every password
// without reading past their strings, and the RC4 cipher and the crypt
// filters meet their published and edge cases.
#include "EncryptedFixtures.h"
#include "PDFFileTestSupport.h"

#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFCryptFilter.h"
#include "pdf/parser/PDFParser.h"
#include "pdf/parser/PDFRC4State.h"
#include "pdf/parser/PDFStandardSecurity.h"

#include "crypto/XSLCrypto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "support/WholeFile.h"

using namespace pdffile;

namespace {

// The decoded data of every stream of the file, in object order.
std::vector<std::string> DecodedStreams(CPDFParser* parser)
{
    // Objects that are not streams are skipped, so a position in the result says nothing about the
    // object number. Callers search the whole list instead of indexing it.
    std::vector<std::string> streams;
    for (int32_t n = 0; n < parser->GetSize(); ++n) {
        const CPDFXRefEntry* entry = parser->GetEntry(n);
        // The object is asked for with the generation from its own entry, so an object whose
        // generation is not 0 is requested under the right pair of numbers.
        const CDPKObjectHandle object = parser->GetObject(n, entry->generation);
        // The kind a handle reports is compared with the kind constant plus one, here and in the
        // other tests of this file. Leaving out the plus one would select a different kind.
        if (object.GetKind() == kOLKindStream + 1)
            streams.push_back(DecodeObject(parser, n));
    }
    return streams;
}

// True when at least one stream holds the text; an empty list gives false. The tests use it so
// that they need not know which object holds which page's contents.
bool AnyContains(const std::vector<std::string>& streams, const std::string& text)
{
    for (const std::string& s : streams) {
        if (s.find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::string Title(CPDFParser* parser)
{
    CPDFDocInfo info;
    // A missing Info dictionary or Title gives an empty string, so the caller's comparison fails
    // with a readable message instead of following a null pointer.
    if (!parser->GetDocInfo(info) || !info.fields[CPDFDocInfo::kTitle])
        return {};
    std::wstring wide(info.fields[CPDFDocInfo::kTitle].get());
    // Each wide character is cut down to one char. That keeps ASCII titles such as "Three pages"
    // intact, but a title with other characters would need a real conversion.
    return std::string(wide.begin(), wide.end());
}

}  // namespace

TEST(SecurityHandler, QpdfFixturesOpenWithEitherPasswordAndGiveQpdfsKey)
{
    for (const EncryptedFixture& f : EncryptedFixtures()) {
        SCOPED_TRACE(f.name);
        const std::string bytes = LoadFixture("pdf/" + f.name + ".pdf");
        struct Attempt {
            std::string password;
            int32_t opens;
            uint8_t owner;
        };
        // The columns are the password, the result CheckPassword should give and the owner flag
        // afterwards. The user password opens the file without owner rights, the owner password
        // opens it with them, and a wrong one does neither.
        const Attempt attempts[] = {{f.user, 1, 0}, {f.owner, 1, 1}, {"wrong", 0, 0}};
        for (const Attempt& a : attempts) {
            SCOPED_TRACE(a.password);
            // Each attempt gets a newly opened document. With a shared one, the key or owner flag
            // left by a successful attempt could hide a failure in the next, and the check made
            // before any password would not hold.
            pdfgen::MemoryDocument document(bytes);
            CPDFParser* parser = document.Parser();
            ASSERT_TRUE(parser && parser->IsValid());
            ASSERT_TRUE(parser->IsEncrypted());
            EXPECT_EQ(parser->GetRevision(), f.revision);
            EXPECT_EQ(parser->IsOwnerAuthenticated(), 0) << "before any password";
            // This is an assertion because the key, permission, title and stream checks below mean
            // nothing if the password was not judged as expected.
            ASSERT_EQ(parser->CheckPassword(Bytes(a.password), Length(a.password)), a.opens);
            EXPECT_EQ(parser->IsOwnerAuthenticated(), a.owner);
            if (!a.opens)
                continue;
            // The user and the owner attempt are compared with the same key: whichever password is
            // given, the file key that comes out must be identical.
            EXPECT_EQ(ToHex(parser->GetFileKey(), parser->GetFileKeyLength()), f.key);
            EXPECT_EQ(parser->GetPermissionValue(), f.permissions);
            // The Info string and the page contents (one Flate, one without
            // a filter) come out as pdfgen wrote them.
            EXPECT_EQ(Title(parser), "Three pages");
            const std::vector<std::string> streams = DecodedStreams(parser);
            EXPECT_TRUE(AnyContains(streams, "(Page one) Tj"));
            EXPECT_TRUE(AnyContains(streams, "(Page three) Tj"));
        }
    }
}

// The password is checked before the first-object table is asked for, because the hint data of
// this file is encrypted and needs the file key. The expected page objects come from a stored
// listing, not from the parser.
TEST(SecurityHandler, LinearizedEncryptedFileReadsItsHintTablesWithTheKey)
{
    const std::string bytes = LoadFixture("pdf/enc_r4_aes_128_linearized.pdf");
    std::vector<int32_t> expected;
    {
        std::istringstream in(LoadFixture("pdf/enc_r4_aes_128_linearized.pages"));
        for (std::string line; std::getline(in, line);) {
            int page, number;
            // A line counts when both numbers were read: "page 2: 7 0 R" would add 7. Indented or
            // differently worded lines yield fewer than two and are passed over.
            if (std::sscanf(line.c_str(), "page %d: %d 0 R", &page, &number) == 2)
                expected.push_back(number);
        }
    }
    // The fixture has three pages. Checking the listing first keeps an empty or unread listing
    // from becoming the expected value.
    ASSERT_EQ(expected.size(), 3u);
    pdfgen::MemoryDocument document(bytes);
    CPDFParser* parser = document.Parser();
    ASSERT_TRUE(parser && parser->IsLinearized());
    ASSERT_EQ(parser->CheckPassword(Bytes("user"), 4), 1);
    const int32_t* table = parser->GetFirstObjectTable();
    ASSERT_NE(table, nullptr);
    // The vector is built with the parser's own page count, so a count other than three fails the
    // comparison as surely as a wrong object number does.
    EXPECT_EQ(std::vector<int32_t>(table, table + parser->GetLinearizedPageCount()), expected);
}

TEST(SecurityHandler, CorpusFileOpensWithBothPasswords)
{
    const std::filesystem::path path = std::filesystem::path(LECTRA_PDF_CORPUS) / "libreoffice-writer-password.pdf";
    // A missing corpus file skips the test and does not fail it, so the suite can run where the
    // corpus is not present.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no corpus at " << path;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes = testsupport::ReadWholeStream<std::string>(in);
    std::string keys[2];
    const char* passwords[] = {"openpassword", "permissionpassword"};
    // The order of the passwords matters: i is also the expected owner flag, so the user password
    // must be at index 0 and the owner password at index 1.
    for (int i = 0; i < 2; ++i) {
        pdfgen::MemoryDocument document(bytes);
        CPDFParser* parser = document.Parser();
        ASSERT_TRUE(parser && parser->IsValid() && parser->IsEncrypted());
        EXPECT_EQ(parser->GetRevision(), 3);
        ASSERT_EQ(parser->CheckPassword(Bytes(passwords[i]), Length(passwords[i])), 1) << passwords[i];
        EXPECT_EQ(parser->IsOwnerAuthenticated(), i);
        keys[i] = ToHex(parser->GetFileKey(), parser->GetFileKeyLength());
        // Two hexadecimal digits stand for one byte, so 32 digits mean a 16-byte (128-bit) key.
        // The check also keeps two empty keys from passing as equal below.
        EXPECT_EQ(keys[i].size(), 32u);
    }
    EXPECT_EQ(keys[0], keys[1]);
}

TEST(SecurityHandler, Rc4MeetsPublishedVectors)
{
    // RFC 6229: key bytes 1, 2, 3, ... of 40, 128 and 256 bits; output at
    // offsets 0, 16 and 4080 of the key stream (encrypting zeros).
    const struct {
        int32_t keyLength;
        const char* at0;
        const char* at16;
        const char* at4080;
    } cases[] = {
        {5, "b2396305f03dc027ccc3524a0a1118a8", "6982944f18fc82d589c403a47a0d0919",
         "068326a2118416d21f9d04b2cd1ca050"},
        {16, "9ac7cc9a609d1ef7b2932899cde41b97", "5248c4959014126a6e8a84f11d1a9e1c",
         "ff38265c1642c1abe8d3c2fe5e572bf8"},
        {32, "eaa6bd25880bf93d3f5d1e4ca2611d91", "cfa45c9f7e714b54bdfa80027cb14380",
         "a13a7c79c7e119b5ab0296ab28c300b9"},
    };
    // One array serves all three cases, since the shorter keys 1, 2, 3, ... are prefixes of the
    // longest; keyLength says how many bytes take part.
    uint8_t key[32];
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<uint8_t>(i + 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyLength);
        CPDFRC4State cipher;
        cipher.InitWithKey(key, c.keyLength);
        // RC4 combines data and key stream by exclusive or, so zeros come out as the key stream
        // itself. 4096 bytes are just enough for the last sample, which covers offsets 4080 to
        // 4095.
        std::vector<uint8_t> stream(4096, 0);
        cipher.Crypt(stream.data(), static_cast<int32_t>(stream.size()));
        EXPECT_EQ(ToHex(stream.data(), 16), c.at0);
        EXPECT_EQ(ToHex(stream.data() + 16, 16), c.at16);
        EXPECT_EQ(ToHex(stream.data() + 4080, 16), c.at4080);
        // Restart begins the key stream again.
        cipher.Restart();
        // One more byte is drawn without setting the key again. It must equal the first byte of
        // the stream, which is the first two digits of at0, for instance b2 for the 5-byte key.
        EXPECT_EQ(ToHex(std::vector<uint8_t>{cipher.CryptByte(0)}.data(), 1), std::string(c.at0, 2));
    }
}

TEST(SecurityHandler, PerObjectRc4KeyLength)
{
    // n file-key bytes and 5 bytes of numbers, at most 16.
    const uint8_t fileKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // 40 bits are 5 bytes, and 5 + 5 = 10. 128 bits are 16 bytes, and 16 + 5 = 21 is held to 16.
    // 4096 bits would be 512 bytes, far more than fileKey has, and the result must still be 16.
    for (const auto& [bits, expected] : {std::pair{40, 10}, std::pair{128, 16}, std::pair{4096, 16}}) {
        CPDFRC4State cipher;
        cipher.InitForObject(fileKey, 7, 0, bits);
        EXPECT_EQ(cipher.GetKeyLength(), expected) << bits;
    }
}

namespace {

// An encryption dictionary (entries without "<<" and ">>") in a file with
// an ID of 16 bytes.
std::string FileWithEncrypt(const std::string& encrypt)
{
    // The caller's entries become object 3, which the trailer names as Encrypt. The rest is the
    // least a parser needs to open the file: a catalog, an empty page tree and an Info dictionary.
    // No password belongs to such a file unless the caller's O and U were really computed from
    // one.
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    file.Object(3, "<< " + encrypt + " >>");
    file.Object(4, "<< /Title (plain) >>");
    file.Trailer("/Root 1 0 R /Encrypt 3 0 R /Info 4 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00>]");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

// The length is in bytes and each byte takes two digits, so HexString(32) has 64 digits and reads
// as 32 bytes of AA. A length of 0 gives "<>", an empty string.
std::string HexString(size_t length, char digit = 'A') { return "<" + std::string(length * 2, digit) + ">"; }

}  // namespace

TEST(SecurityHandler, ShortOwnerAndUserStringsRefuseEveryPassword)
{
    const struct {
        const char* dict;
        // One byte less than the revision needs: O and U take 32 bytes up to revision 4 and 48
        // bytes in revisions 5 and 6. Adding 1 to shortLength therefore gives the full length.
        size_t shortLength;
    } cases[] = {
        {"/Filter /Standard /V 1 /R 2 /P -4", 31},
        {"/Filter /Standard /V 2 /R 3 /P -4 /Length 128", 31},
        {"/Filter /Standard /V 4 /R 4 /P -4 /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /StdCF", 31},
        {"/Filter /Standard /V 5 /R 5 /P -4 /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF /StrF /StdCF", 47},
        {"/Filter /Standard /V 5 /R 6 /P -4 /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF /StrF /StdCF", 47},
    };
    for (const auto& c : cases) {
        // Rounds 0 and 1 shorten one string each. In round 2 both have full length: revisions 5
        // and 6 then also meet OE and UE of 31 bytes, one short of 32, while for the older
        // revisions the refusal comes from the filler in O and U, which matches none of the
        // passwords.
        for (int which = 0; which < 3; ++which) {
            // Short O, short U, or both present but OE and UE short.
            std::string o = HexString(which == 0 ? c.shortLength : c.shortLength + 1);
            std::string u = HexString(which == 1 ? c.shortLength : c.shortLength + 1);
            std::string extra = " /OE " + HexString(31) + " /UE " + HexString(31);
            SCOPED_TRACE(std::string(c.dict) + " case " + std::to_string(which));
            pdfgen::MemoryDocument document(FileWithEncrypt(std::string(c.dict) + " /O " + o + " /U " + u + extra));
            CPDFParser* parser = document.Parser();
            ASSERT_TRUE(parser && parser->IsValid() && parser->IsEncrypted());
            // The empty password is among them because a file may open without one. All three go
            // to the same parser, and the owner flag is checked after the last to show that no
            // refused attempt left it set.
            for (const std::string password : {"", "user", "owner"})
                EXPECT_EQ(parser->CheckPassword(Bytes(password), Length(password)), 0);
            EXPECT_EQ(parser->IsOwnerAuthenticated(), 0);
        }
    }
    // O, U or P of the wrong kind refuse too.
    for (const char* dict : {"/Filter /Standard /V 2 /R 3 /O 5 /U <00> /P -4",
                             "/Filter /Standard /V 2 /R 3 /O <00> /U <00> /P (x)"}) {
        // The first dictionary has a number as O, the second a string as P. Null with length 0
        // stands for giving no password.
        pdfgen::MemoryDocument document(FileWithEncrypt(dict));
        EXPECT_EQ(document.Parser()->CheckPassword(nullptr, 0), 0) << dict;
    }
}

TEST(SecurityHandler, EncryptionDictionaryValues)
{
    // O and U are filler of the right length with different bytes, AA and BB, so the checks get
    // past the length test and then fail on the contents.
    const std::string o32 = HexString(32), u32 = HexString(32, 'B');
    // V 2 with and without Length: the key the (failing) test makes has
    // 5 or 16 bytes.
    for (const auto& [length, bytes] : {std::pair{" /Length 40", 5}, std::pair{"", 16}}) {
        pdfgen::MemoryDocument document(
            FileWithEncrypt("/Filter /Standard /V 2 /R 3 /P -4 /O " + o32 + " /U " + u32 + length));
        CPDFParser* parser = document.Parser();
        // This call has to come before the length is read: checking a password is what makes the
        // key, even when the password is refused. Length 40 gives 40 / 8 = 5 bytes, and a missing
        // Length counts as 128 bits, 16 bytes.
        EXPECT_EQ(parser->CheckPassword(nullptr, 0), 0);
        EXPECT_EQ(parser->GetFileKeyLength(), bytes) << length;
    }
    // EncryptMetadata: absent counts as true.
    const struct {
        const char* entry;
        bool encrypts;
    } metadata[] = {{"", true}, {" /EncryptMetadata false", false}, {" /EncryptMetadata true", true}};
    for (const auto& m : metadata) {
        pdfgen::MemoryDocument document(FileWithEncrypt("/Filter /Standard /V 4 /R 4 /P -4 /O " + o32 + " /U " +
                                                        u32 + m.entry));
        // No password is given first; the flag comes from the dictionary and can be read while the
        // file is still locked.
        EXPECT_EQ(document.Parser()->EncryptsMetadata(), m.encrypts) << m.entry;
    }
    // An empty O allows everything, yet opens with no password.
    pdfgen::MemoryDocument empty(FileWithEncrypt("/Filter /Standard /V 2 /R 3 /P -3904 /O <> /U " + u32));
    CPDFParser* parser = empty.Parser();
    // The four answers are added to make one check: with 0 or 1 from each, the sum is 4 when all
    // of them allow.
    EXPECT_EQ(parser->CanPrint() + parser->CanCopy() + parser->CanModify() + parser->CanAssemble(), 4);
    EXPECT_EQ(parser->CheckPassword(nullptr, 0), 0);
    // Another security handler leaves the file unusable.
    pdfgen::MemoryDocument other(FileWithEncrypt("/Filter /Acme /V 2 /R 3 /P -4 /O " + o32 + " /U " + u32));
    EXPECT_TRUE(other.Parser()->IsEncrypted());
    EXPECT_FALSE(other.Parser()->IsValid());
}

TEST(SecurityHandler, CryptFilterKeyLengths)
{
    // The registered filter's key length: Length in bytes, above 32 in
    // bits, and without Length by method.
    const struct {
        const char* filter;
        int32_t method;
        int32_t keyBytes;
    } cases[] = {
        {"/CFM /AESV2 /Length 16", CPDFCryptFilter::kMethodAES128, 16},
        {"/CFM /AESV2 /Length 128", CPDFCryptFilter::kMethodAES128, 16},
        {"/CFM /AESV2", CPDFCryptFilter::kMethodAES128, 16},
        {"/CFM /AESV3", CPDFCryptFilter::kMethodAES256, 32},
        {"/CFM /AESV3 /Length 256", CPDFCryptFilter::kMethodAES256, 32},
        {"/CFM /V2", CPDFCryptFilter::kMethodRC4, 5},  // the dictionary's Length 40
        {"/CFM /V2 /Length 9999", CPDFCryptFilter::kMethodRC4, 32},
        {"/CFM /None", CPDFCryptFilter::kMethodNone, 5},
    };
    // Worked lengths: 128 is above 32, so it is read as bits and gives 16 bytes; 9999 bits would
    // be 1249 bytes and is held to 32. Without a Length, V2 and None fall back to the dictionary's
    // 40 bits, 5 bytes, while the AES methods have fixed sizes.
    for (const auto& c : cases) {
        pdfgen::MemoryDocument document(FileWithEncrypt(std::string("/Filter /Standard /V 4 /R 4 /P -4 /Length 40 "
                                                                    "/O <00> /U <00> /CF << /F << ") +
                                                        c.filter + " >> /Bad 5 /Odd << /CFM /XYZ >> >>"));
        CPDFParser* parser = document.Parser();
        // The filter is found without any password, so registration depends on the dictionary
        // alone. The caller owns the returned object; a name that was not registered gives null,
        // as for Bad, which is no dictionary, and Odd, whose method is unknown.
        const std::unique_ptr<CPDFCryptFilter> filter = parser->FindCryptFilter("F");
        ASSERT_TRUE(filter) << c.filter;
        EXPECT_EQ(filter->GetMethod(), c.method) << c.filter;
        EXPECT_EQ(filter->GetKeyLength(), c.keyBytes) << c.filter;
        EXPECT_FALSE(parser->FindCryptFilter("Bad"));
        EXPECT_FALSE(parser->FindCryptFilter("Odd"));
    }
}

namespace {

// AES-CBC of whole blocks under the key with the vector in front, as an
// encrypted string or stream holds it.
std::string AESData(const std::string& plain, const uint8_t* key, int keyLength)
{
    // A fixed vector makes the encrypted bytes the same on each run. It is stored in front of the
    // data because decryption has to read it from there, so 48 plain bytes become 64.
    const uint8_t iv[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    unsigned char* out = nullptr;
    int outLength = 0;
    // The plain text must already carry its pad and fill whole blocks, which lets the tests choose
    // bad pads. The function allocates the output, and it is released with free below.
    EXPECT_EQ(CryptoEncrypt(Bytes(plain), Length(plain), key, keyLength, iv, 16, &out, &outLength, kCryptoAESCBC),
              kCryptoOK);
    std::string data(reinterpret_cast<const char*>(iv), 16);
    data.append(reinterpret_cast<const char*>(out), static_cast<size_t>(outLength));
    std::free(out);
    return data;
}

// The object key of AES-128 for object (number, 0) from a 16-byte file key.
void ObjectKeyAES128(const uint8_t fileKey[16], int32_t number, uint8_t key[16])
{
    // The hashed material is the 16-byte file key, the object number's low three bytes with the
    // lowest first, two generation bytes and the letters sAlT. For object 12 the tail is 0C 00 00
    // 00 00 73 41 6C 54. The MD5 digest is 16 bytes long and serves whole as the key.
    uint8_t material[16 + 9];
    std::memcpy(material, fileKey, 16);
    const uint8_t tail[9] = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), 0, 0, 's', 'A', 'l', 'T'};
    std::memcpy(material + 16, tail, 9);
    PDFMD5Digest(material, sizeof material, key);
}

}  // namespace

TEST(SecurityHandler, AesPadAndLengthCases)
{
    pdfgen::MemoryDocument document(FileWithEncrypt("/Filter /Standard /V 4 /R 4 /P -4 /O <00> /U <00>"));
    CPDFParser* parser = document.Parser();
    uint8_t fileKey[32];
    for (int i = 0; i < 32; ++i)
        fileKey[i] = static_cast<uint8_t>(0x40 + i);
    // The key is set directly, so no password is needed. One 32-byte key serves both methods:
    // AES-256 uses all of it, while the AES-128 object key is made from its first 16 bytes.
    parser->SetFileKey(fileKey, 32);
    uint8_t objectKey[16];
    // The number 12 must match the SetObject(12, 0) calls below; with another number the AES-128
    // filter would derive a different key.
    ObjectKeyAES128(fileKey, 12, objectKey);

    const std::string body(12, 'x');
    const struct {
        int32_t method;
        std::string plain;
        int32_t result;
        int32_t length;
    } cases[] = {
        // The last byte tells the pad: 04 removes four bytes.
        {CPDFCryptFilter::kMethodAES128, body + "\x04\x04\x04\x04", 1, 12},
        // 00 is no pad: the result is empty and 0.
        {CPDFCryptFilter::kMethodAES128, body + std::string(4, '\0'), 0, 0},
        // Above 16 for AES-128 is refused.
        {CPDFCryptFilter::kMethodAES128, std::string(31, 'y') + "\x11", 0, 0},
        // AES-256 takes any pad up to the length: 20 after 48 bytes leaves 28.
        {CPDFCryptFilter::kMethodAES256, std::string(47, 'z') + "\x14", 1, 28},
        {CPDFCryptFilter::kMethodAES256, std::string(47, 'z') + "\x31", 0, 0},
    };
    // In the refused cases, hexadecimal 11 is 17, one more than AES-128 accepts, and 31 is 49, one
    // more than the 48 plain bytes there are.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " last " << int(uint8_t(c.plain.back())));
        CPDFCryptFilter filter;
        ASSERT_EQ(filter.Init(c.method == CPDFCryptFilter::kMethodAES128 ? "AESV2" : "AESV3",
                              c.method == CPDFCryptFilter::kMethodAES128 ? 16 : 32, parser),
                  1);
        filter.SetObject(12, 0);
        // AES-128 data is encrypted with the key of the object, AES-256 data with the file key
        // itself, because AES-256 mixes no object number into its key.
        std::string data = c.method == CPDFCryptFilter::kMethodAES128 ? AESData(c.plain, objectKey, 16)
                                                                       : AESData(c.plain, fileKey, 32);
        int32_t length = Length(data);
        uint8_t* bytes = reinterpret_cast<uint8_t*>(data.data());
        // Source and destination are the same buffer, so this also covers decrypting in place.
        // length goes in as the size with the vector, 32 for the first case, and comes back as the
        // plain size, 12.
        EXPECT_EQ(filter.Decrypt(bytes, bytes, &length), c.result);
        EXPECT_EQ(length, c.length);
        if (c.result) {
            EXPECT_EQ(data.substr(0, size_t(length)), c.plain.substr(0, size_t(c.length)));
        }
    }
    // Data shorter than one block gives 0.
    for (int32_t size : {0, 15}) {
        CPDFCryptFilter filter;
        filter.Init("AESV2", 16, parser);
        filter.SetObject(1, 0);
        std::string data(size_t(size), 'q');
        int32_t length = size;
        EXPECT_EQ(filter.Decrypt(Bytes(data), reinterpret_cast<uint8_t*>(data.data()), &length), 0) << size;
        EXPECT_EQ(length, 0);
    }
    // Bytes after the last whole block (an end of line counted in a
    // stream's Length) are left out, for either method.
    for (const bool aes256 : {false, true}) {
        SCOPED_TRACE(aes256 ? "AES-256" : "AES-128");
        CPDFCryptFilter filter;
        ASSERT_EQ(filter.Init(aes256 ? "AESV3" : "AESV2", aes256 ? 32 : 16, parser), 1);
        filter.SetObject(12, 0);
        // The text has 21 characters, and 11 pad bytes of value 11 bring it to 32, two whole
        // blocks.
        const std::string plain = "0 0 1 rg 0 0 9 9 re f" + std::string(11, '\x0B');
        for (const char* tail : {"\n", "\r\n", "\x01\x02\x03"}) {
            // With the vector the data has 48 bytes, and the tails make it 49, 50 or 51. The pad
            // must be read from the end of the last whole block: taking it from the tail would
            // give a wrong count.
            std::string data = (aes256 ? AESData(plain, fileKey, 32) : AESData(plain, objectKey, 16)) + tail;
            int32_t length = Length(data);
            EXPECT_EQ(filter.Decrypt(Bytes(data), reinterpret_cast<uint8_t*>(data.data()), &length), 1);
            // The length is held at 0 or above because a negative value converted to size_t would
            // become huge and make substr return the whole buffer.
            EXPECT_EQ(data.substr(0, size_t(std::max(length, 0))), "0 0 1 rg 0 0 9 9 re f");
        }
    }
}

TEST(SecurityHandler, IdentityStringFilterLeavesStringsAlone)
{
    // Strings stay as stored when StrF names no registered filter; with
    // StrF naming the AES filter they decrypt.
    uint8_t fileKey[16];
    for (int i = 0; i < 16; ++i)
        fileKey[i] = static_cast<uint8_t>(i * 3);
    uint8_t objectKey[16];
    // The strings are written into object 4 below, and a string is encrypted under the key of the
    // object that contains it, so the number here must be 4 as well.
    ObjectKeyAES128(fileKey, 4, objectKey);
    // Ten characters and six pad bytes of value 6 fill one block; with the vector in front, secret
    // has 32 bytes.
    const std::string secret = AESData(std::string("plain text") + std::string(6, '\x06'), objectKey, 16);
    std::string hex;
    // The bytes are taken as unsigned so that the shift gives an index from 0 to 15. Hexadecimal
    // form keeps parentheses or backslashes among the encrypted bytes from disturbing the string's
    // syntax.
    for (unsigned char c : secret) {
        static const char kDigits[] = "0123456789ABCDEF";
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    for (const auto& [strf, expected] : {std::pair{"/Identity", std::string("(stored)")},
                                         std::pair{"/StdCF", std::string("plain text")}}) {
        pdfgen::Builder file;
        file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        file.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
        file.Object(3, std::string("<< /Filter /Standard /V 4 /R 4 /P -4 /O <00> /U <00> /CF << /StdCF << /CFM "
                                   "/AESV2 /Length 16 >> >> /StmF /StdCF /StrF ") +
                           strf + " >>");
        file.Object(4, "<< /A (stored) /B <" + hex + "> >>");
        file.Trailer("/Root 1 0 R /Encrypt 3 0 R");
        file.XRefTable();
        file.StartXRef();
        pdfgen::MemoryDocument document(file.Bytes());
        CPDFParser* parser = document.Parser();
        // The key is set before object 4 is loaded, so that it is in place when the strings are
        // decrypted. O and U hold one byte each and could not yield a key from a password.
        parser->SetFileKey(fileKey, 16);
        const CDPKObjectHandle dict = parser->GetObject(4, 0);
        ASSERT_EQ(dict.GetKind(), kOLKindDict + 1);
        auto* b = static_cast<COLString*>(static_cast<COLDict*>(dict.GetObject())->Get("B").GetObject());
        auto* a = static_cast<COLString*>(static_cast<COLDict*>(dict.GetObject())->Get("A").GetObject());
        if (std::string(strf) == "/Identity") {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->GetBytes()), size_t(a->GetLength())), "stored");
            // Under Identity, B must come back as all 32 stored bytes, vector included.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->GetBytes()), size_t(b->GetLength())), secret);
        } else {
            // Just B is compared here: A holds six plain bytes, less than one AES block, and is no
            // encrypted string.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->GetBytes()), size_t(b->GetLength())), expected);
        }
    }
}

// RC4 output depends on the position in the key stream, so reading a stream again works when the
// key stream starts over with it. The two reads use different sizes, 7 and 4096, and both must
// agree with DecodeObject's result.
TEST(SecurityHandler, Rc4StreamReadsTwiceAlike)
{
    pdfgen::MemoryDocument document(LoadFixture("pdf/enc_r3_rc4_128.pdf"));
    CPDFParser* parser = document.Parser();
    ASSERT_EQ(parser->CheckPassword(Bytes("user"), 4), 1);
    int checked = 0;
    for (int32_t n = 0; n < parser->GetSize(); ++n) {
        const CDPKObjectHandle object = parser->GetObject(n, 0);
        if (object.GetKind() != kOLKindStream + 1)
            continue;
        ICommonStream* data = static_cast<COLStream*>(object.GetObject())->GetDecodedStream();
        ASSERT_NE(data, nullptr);
        const std::string first = ReadAll(data, 7);
        const std::string second = ReadAll(data, 4096);
        // The reference from GetDecodedStream is given back once both reads are done; the
        // comparisons work on the copied strings.
        data->Release();
        EXPECT_EQ(first, second) << n;
        EXPECT_EQ(first, DecodeObject(parser, n)) << n;
        ++checked;
    }
    // Without this count the test would pass even if the loop had found no streams at all.
    EXPECT_GE(checked, 4);
}
