// File attachments, sounds, movies and screens: their keys and file
// references read, the embedded bytes decoded only on request and
// within bounds whatever Size the file declares, digests and aspects of
// the wrong length refused, and a save that keeps their own keys as read.
#include "AnnotationTestSupport.h"

#include "pdf/annotations/DLAnnotationEditor.h"
#include "pdf/annotations/DLAnnotationMedia.h"
#include "pdf/parser/PDFParser.h"
#include "PdfGen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using annottest::ListOf;
using annottest::Query;
using pdfdoc::MemoryDoc;

// A page (3) whose annotations are objects 5 on, followed by the streams
// given as (dictionary, data) from the number after them.
std::string MediaFile(const std::vector<std::string>& annotations,
                      const std::vector<std::pair<std::string, std::string>>& streams)
{
    // Object numbers follow from the counts: annotations start at 5 and the streams come straight
    // after them, so with four annotations the first stream is object 9. The references inside the
    // annotation texts are written by hand and must be renumbered when an annotation is added or
    // removed.
    pdfgen::Builder file;
    std::string annots = "[";
    for (size_t i = 0; i < annotations.size(); ++i)
        annots += std::to_string(i + 5) + " 0 R ";
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Annots " + annots +
                       "] >>");
    for (size_t i = 0; i < annotations.size(); ++i)
        file.Object(int32_t(i + 5), annotations[i]);
    for (size_t i = 0; i < streams.size(); ++i)
        file.Stream(int32_t(i + 5 + annotations.size()), streams[i].first, streams[i].second);
    // The objects have to be in the builder before the table is written, since a cross-reference
    // table holds their byte offsets.
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

const DLFileSpec& SpecOf(IDPKAnnotation* annotation)
{
    // The public interface does not show dataRead or peakCapacity, so this goes to the class
    // behind it. The cast is unchecked: pass only annotations of subtype FileAttachment.
    auto* attachment = static_cast<CDLFileAttAnnotation*>(DLAnnotationOf(annotation));
    return attachment->GetFileSpec();
}

TEST(AnnotationMedia, AttachmentsReadTheirFileOnRequest)
{
    // The data is 4 + 5000 + 3 = 5007 bytes, the Size declared below. The first part needs its
    // explicit length because it contains a zero byte.
    const std::string binary = std::string("\xFF\x00\x01\xFE", 4) + std::string(5000, '\xFF') + "end";
    // These 16 characters are not computed from the data. The bytes are still handed out below, so
    // reading does not compare the two.
    const std::string digest = "0123456789abcdef";
    // The annotations are objects 5 to 8 and the streams 9 to 11. The third attachment names its
    // file by a plain string and so refers to no stream.
    MemoryDoc document(MediaFile(
        {"<< /Subtype /FileAttachment /Rect [0 0 9 9] /Name /Paperclip /T (Ann) /FS << /Type /Filespec /F (a.bin) "
         "/UF <FEFF00E9002E00620069006E> /EF << /F 9 0 R >> >> >>",
         "<< /Subtype /FileAttachment /Rect [0 0 9 9] /Name /Custom /FS << /F (plain.txt) /EF << /F 10 0 R >> >> >>",
         "<< /Subtype /FileAttachment /Rect [0 0 9 9] /FS (only-a-name.txt) >>",
         "<< /Subtype /FileAttachment /Rect [0 0 9 9] /FS << /EF << /F 11 0 R >> >> >>"},
        {{"<< /Type /EmbeddedFile /Subtype /application#2Foctet-stream /Params << /Size 5007 /CreationDate "
          "(D:20260101) /ModDate (D:20260202) /CheckSum (" +
              digest + ") >> >>",
          binary},
         {"<< /Filter /FlateDecode >>", pdfgen::Deflate("plain text")},
         {"<< /Params << /Size -4 /CheckSum (0123456789abcde) >> >>", "x"}}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 4);
    auto file = [&](int32_t i) { return Query<IDPKFileAttAnnot>(list->GetAt(i), kDPKInterfaceFileAttAnnot); };
    // An icon name that is not known, such as /Custom on the second attachment, is read as the
    // push pin.
    EXPECT_EQ(file(0)->GetIcon(), kDLAttachPaperclip);
    // The F and UF names are kept apart, and neither replaces the other. UF is UTF-16 after its FE
    // FF mark, and its first character is 00E9.
    EXPECT_STREQ(file(0)->GetFileName(), L"a.bin");
    EXPECT_STREQ(file(0)->GetUnicodeFileName(), L"\u00E9.bin");
    EXPECT_TRUE(file(0)->HasEmbeddedFile());
    // In a PDF name #2F is the escaped slash, so the type comes out with a real one.
    EXPECT_STREQ(file(0)->GetMimeType(), L"application/octet-stream");
    EXPECT_EQ(file(0)->GetSize(), 5007u);
    EXPECT_STREQ(file(0)->GetFileCreationDate(), L"D:20260101");
    EXPECT_STREQ(file(0)->GetFileModDate(), L"D:20260202");
    // The markup keys are the annotation's own.
    EXPECT_STREQ(Query<IDPKMarkupAnnot>(list->GetAt(0), kDPKInterfaceMarkupAnnot)->GetTitle(), L"Ann");
    const uint8_t* checksum = nullptr;
    // The result is the length of the digest: 16 when it is accepted and 0 otherwise, with the
    // pointer set to match.
    ASSERT_EQ(file(0)->GetCheckSum(&checksum), 16u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(checksum), 16), digest);
    // Nothing is decoded while the list is built.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(SpecOf(list->GetAt(i)).dataRead) << i;
    DPKFileData data;
    // This first request is what decodes the stream; the checks on dataRead have to stay above it.
    ASSERT_TRUE(file(0)->GetFileData(&data));
    ASSERT_EQ(data.length, binary.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data), data.length), binary);
    // A correct Size is the only allocation the reading makes.
    EXPECT_EQ(SpecOf(list->GetAt(0)).peakCapacity, binary.size());
    // A second request answers the same bytes.
    DPKFileData again;
    // Both requests point to the same buffer, so the decoded bytes are kept with the attachment
    // and are not decoded again.
    ASSERT_TRUE(file(0)->GetFileData(&again));
    EXPECT_EQ(again.data, data.data);

    // Without Params: size 0, no dates and no digest; Flate data decoded.
    EXPECT_EQ(file(1)->GetIcon(), kDLAttachPushPin);
    EXPECT_EQ(file(1)->GetSize(), 0u);
    EXPECT_EQ(file(1)->GetFileCreationDate(), nullptr);
    // The pointer still holds the digest of the first attachment, so the null check after this
    // shows that a missing digest clears it.
    EXPECT_EQ(file(1)->GetCheckSum(&checksum), 0u);
    EXPECT_EQ(checksum, nullptr);
    EXPECT_EQ(file(1)->GetMimeType(), nullptr);
    ASSERT_TRUE(file(1)->GetFileData(&data));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data), data.length), "plain text");
    // A file reference given as a string is not read.
    EXPECT_EQ(file(2)->GetFileName(), nullptr);
    EXPECT_FALSE(file(2)->HasEmbeddedFile());
    // The structure still describes "plain text" from the request before. A failed request must
    // empty it, or a caller could take the old bytes for this file's.
    EXPECT_FALSE(file(2)->GetFileData(&data));
    EXPECT_EQ(data.length, 0u);
    EXPECT_EQ(data.data, nullptr);
    // A negative Size is none; a digest of 15 bytes is none.
    EXPECT_EQ(file(3)->GetSize(), 0u);
    EXPECT_EQ(file(3)->GetCheckSum(&checksum), 0u);
    EXPECT_EQ(checksum, nullptr);

    // No editor, for none of the editor numbers.
    for (int32_t id = kDPKInterfaceAnnotationEditor; id <= kDPKInterfaceLineAnnotEditor; ++id)
        EXPECT_EQ(list->GetAt(0)->QueryInterface(id), nullptr) << id;
    EXPECT_EQ(list->GetAnnotation(0)->GetEditor(), nullptr);
}

TEST(AnnotationMedia, DeclaredSizesAndBombsStayWithinBounds)
{
    // A declared Size of 2^31 - 1 over 3 bytes, and a Flate stream that
    // decodes past the ceiling.
    const std::string bomb = pdfgen::Deflate(std::string(kDLFileDataCeiling + 4096, '\0'));
    // One stream decodes to exactly the ceiling and the other to 4096 bytes more, so the two sides
    // of the limit are both tried.
    const std::string exact = pdfgen::Deflate(std::string(kDLFileDataCeiling, 'a'));
    // Three annotations make the streams objects 8 to 10. The second one declares a Size of 10,
    // far below what it decodes to, so the limit cannot rest on the declared value.
    MemoryDoc document(MediaFile(
        {"<< /Subtype /FileAttachment /FS << /EF << /F 8 0 R >> >> >>",
         "<< /Subtype /FileAttachment /FS << /EF << /F 9 0 R >> >> >>",
         "<< /Subtype /FileAttachment /FS << /EF << /F 10 0 R >> >> >>"},
        {{"<< /Params << /Size 2147483647 >> >>", "abc"},
         {"<< /Filter /FlateDecode /Params << /Size 10 >> >>", bomb},
         {"<< /Filter /FlateDecode >>", exact}}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 3);
    auto file = [&](int32_t i) { return Query<IDPKFileAttAnnot>(list->GetAt(i), kDPKInterfaceFileAttAnnot); };
    // GetSize repeats what the file declares, here 2147483647. The true length, 3, is known only
    // from GetFileData.
    EXPECT_EQ(file(0)->GetSize(), 2147483647u);
    DPKFileData data;
    ASSERT_TRUE(file(0)->GetFileData(&data));
    EXPECT_EQ(data.length, 3u);
    // The first capacity is at most 1 MiB, whatever the file declares.
    EXPECT_LE(SpecOf(list->GetAt(0)).peakCapacity, kDLFileDataSizedCapacity);
    // Past the ceiling: no data at all, and the reading stopped there.
    EXPECT_FALSE(file(1)->GetFileData(&data));
    // The structure held the 3 bytes of the first file before this request, so the zero length
    // comes from the failure.
    EXPECT_EQ(data.length, 0u);
    EXPECT_EQ(data.data, nullptr);
    // One byte beyond the ceiling is enough to know that the data is too long, so the buffer never
    // needs room for more than that. What was decoded up to there is dropped, not handed out as a
    // shortened file.
    EXPECT_LE(SpecOf(list->GetAt(1)).peakCapacity, kDLFileDataCeiling + 1);
    EXPECT_TRUE(SpecOf(list->GetAt(1)).data.empty());
    // Exactly the ceiling is still given.
    ASSERT_TRUE(file(2)->GetFileData(&data));
    EXPECT_EQ(data.length, kDLFileDataCeiling);
}

TEST(AnnotationMedia, SoundsMoviesAndScreens)
{
    // Six annotations take the numbers 5 to 10, so the streams are 11 to 14: two sounds, a poster
    // and the media file of the screen.
    MemoryDoc document(MediaFile(
        {"<< /Subtype /Sound /Rect [0 0 9 9] /Name /Mic /Sound 11 0 R >>",
         "<< /Subtype /Sound /Rect [0 0 9 9] /Name /Other /Sound 12 0 R >>",
         "<< /Subtype /Movie /Rect [0 0 9 9] /T (Clip) /Movie << /F << /F (clip.mpg) >> /Aspect [640 480] /Rotate 90 "
         "/Poster true >> >>",
         "<< /Subtype /Movie /Rect [0 0 9 9] /Movie << /Aspect [4 3.5] /Poster 13 0 R >> >>",
         "<< /Subtype /Movie /Rect [0 0 9 9] /Movie << /Aspect [4 3 2] >> >>",
         "<< /Subtype /Screen /Rect [0 0 9 9] /A << /S /Rendition /R << /C << /D << /F (media.mp4) /EF << /F 14 0 R "
         ">> >> >> >> >> >>"},
        {{"<< /R 44100.5 /C 2.0 /B 16 /E /muLaw >>", "samples"},
         {"<< /R 8000 /C 2 /B 8.0 /E /Other >>", "samples"},
         {"<< /Subtype /Image >>", "poster"},
         {"<< /Subtype /video#2Fmp4 /Params << /Size 5 >> >>", "movie"}}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 6);
    auto sound = [&](int32_t i) { return Query<IDPKSoundAnnot>(list->GetAt(i), kDPKInterfaceSoundAnnot); };
    EXPECT_EQ(sound(0)->GetIcon(), kDLSoundMic);
    // The rate may be a real or an integer: 44100.5 here and 8000 for the second sound.
    EXPECT_EQ(sound(0)->GetSamplingRate(), 44100.5);
    // C is written as 2.0 here, and a real is not taken as a channel count, so the default of 1
    // stands. The second sound writes the integer 2 and gets 2.
    EXPECT_EQ(sound(0)->GetChannels(), 1);
    EXPECT_EQ(sound(0)->GetBitsPerSample(), 16);
    EXPECT_EQ(sound(0)->GetEncoding(), kDLSoundMuLaw);
    // Names that are not known fall back to a default: /Other gives the speaker icon here and the
    // raw encoding below.
    EXPECT_EQ(sound(1)->GetIcon(), kDLSoundSpeaker);
    EXPECT_EQ(sound(1)->GetSamplingRate(), 8000);
    EXPECT_EQ(sound(1)->GetChannels(), 2);
    EXPECT_EQ(sound(1)->GetBitsPerSample(), 8);
    EXPECT_EQ(sound(1)->GetEncoding(), kDLSoundRaw);
    EXPECT_NE(list->GetAt(0)->QueryInterface(kDPKInterfaceMarkupAnnot), nullptr);

    auto movie = [&](int32_t i) { return Query<IDPKMovieAnnot>(list->GetAt(i), kDPKInterfaceMovieAnnot); };
    EXPECT_EQ(list->GetAt(2)->QueryInterface(kDPKInterfaceMarkupAnnot), nullptr);
    // A movie is no markup annotation, so its T is read through the movie interface itself.
    EXPECT_STREQ(movie(2)->GetTitle(), L"Clip");
    EXPECT_STREQ(movie(2)->GetFileName(), L"clip.mpg");
    EXPECT_FALSE(movie(2)->HasEmbeddedFile());
    const int32_t* aspect = nullptr;
    // Aspect counts only as exactly two integers; the result is then 2 and the pointer leads to
    // width and height.
    ASSERT_EQ(movie(2)->GetAspect(&aspect), 2u);
    EXPECT_EQ(aspect[0], 640);
    EXPECT_EQ(aspect[1], 480);
    EXPECT_EQ(movie(2)->GetRotation(), 90);
    DPKMoviePoster poster;
    // The pointer is set to some non-null address so that the null check below can show that
    // GetPoster clears it. Nothing reads through it.
    poster.image = reinterpret_cast<const uint8_t*>(&poster);
    // A Poster of true answers yes without giving an image, so a caller must still check the image
    // pointer.
    EXPECT_TRUE(movie(2)->GetPoster(&poster));
    EXPECT_EQ(poster.image, nullptr);
    // A real in Aspect, or three numbers, is no aspect; a poster stream is
    // no flag.
    EXPECT_EQ(movie(3)->GetAspect(&aspect), 0u);
    // The pointer led to 640 and 480 before this request, so it has been cleared and not just left
    // alone.
    EXPECT_EQ(aspect, nullptr);
    EXPECT_FALSE(movie(3)->GetPoster(&poster));
    EXPECT_EQ(movie(4)->GetAspect(&aspect), 0u);

    // The file of a screen lies deep in its action: from A to the rendition R, its clip C, the
    // file specification D and there the stream, object 14. From then on it answers the same
    // questions as an attachment.
    auto* screen = Query<IDPKScreenAnnot>(list->GetAt(5), kDPKInterfaceScreenAnnot);
    EXPECT_TRUE(screen->HasEmbeddedFile());
    EXPECT_STREQ(screen->GetMimeType(), L"video/mp4");
    EXPECT_EQ(screen->GetSize(), 5u);
    DPKFileData data;
    ASSERT_TRUE(screen->GetFileData(&data));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data), data.length), "movie");
    // None of them can be added to a list.
    auto* adder = Query<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    for (int32_t code : {kDLAnnotFileAttachment, kDLAnnotSound, kDLAnnotMovie, kDLAnnotScreen})
        EXPECT_EQ(adder->AddAnnotation(code), nullptr) << code;
}

TEST(AnnotationMedia, ASavedAttachmentKeepsItsOwnKeys)
{
    // The only annotation is object 5, so its file is object 6. Both numbers must still fit
    // together after the save for the data to be found again.
    const std::string original =
        MediaFile({"<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 9 9] /Name /Tag /FS << /F (a.txt) /EF << /F 6 "
                   "0 R >> >> >>"},
                  {{"<< /Params << /Size 3 >> >>", "abc"}});
    annottest::EditableBook book(original);
    ASSERT_EQ(book.opened, 1);
    CDLAnnotList* list = book.Page(0)->GetAnnotListObject();
    ASSERT_EQ(list->GetCount(), 1);
    CDLAnnotation* attachment = list->GetAnnotation(0);
    // Only the contents change. The icon and the file reference are not touched, and the test is
    // about these surviving the rewrite of the dictionary.
    attachment->SetContents(std::wstring(L"changed"));
    attachment->MarkModified();
    const std::string text = annottest::SavedText(attachment);
    // Each part is searched for alone, so the order of the keys is not fixed here.
    for (const char* part : {"/Name /Tag", "/FS <<", "/F (a.txt)", "/EF <<", "/Subtype /FileAttachment"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    ASSERT_EQ(book.doc.Save(1), 1);
    // The saved bytes are opened as a new document, so what follows is read from the file and not
    // from objects still in memory.
    MemoryDoc again(book.file.Bytes());
    ASSERT_EQ(again.Opened(), 1);
    IDPKAnnotation* read = ListOf(again)->GetAt(0);
    EXPECT_STREQ(read->GetContents(), L"changed");
    auto* file = Query<IDPKFileAttAnnot>(read, kDPKInterfaceFileAttAnnot);
    EXPECT_EQ(file->GetIcon(), kDLAttachTag);
    DPKFileData data;
    // The text of the dictionary cannot show that the reference to the stream still leads
    // anywhere; decoding "abc" through it does.
    ASSERT_TRUE(file->GetFileData(&data));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data), data.length), "abc");
    const std::string json = annottest::QpdfCheckedJson(book.file.Bytes(), L"annotmedia");
    // In the JSON form both the key and the name value are strings that keep their slash.
    EXPECT_NE(json.find("\"/Name\": \"/Tag\""), std::string::npos);
}

}  // namespace
