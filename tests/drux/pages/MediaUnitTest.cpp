// Audio and video units: their checks when read, the kit's faces (values,
// the media part's bytes and a callback over them, the poster and the
// border), the editors' setters, new media parts, and the written XML per
// format version, read back.
#include <gtest/gtest.h>

#include "../model/ResourceTestSupport.h"
#include "DruxGen.h"
#include "drux/core/XEKFileOp.h"
#include "drux/core/XPLFileData.h"
#include "drux/pages/XPLAudio.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLVideo.h"
#include "drux/pages/images/XEKImage.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using druxtest::Narrow;
using modeltest::LoadResource;
using modeltest::ResWith;
using modeltest::TestDocument;

// Loads small resource parts made of generated XML into a test document, then checks the units
// that come out through their fields, interfaces, logged codes and written text. MediaPart turns
// unit descriptions into the part's text, LoadedMedia loads it beside a tiny Movie.mp4, and
// WriteUnit sends a unit back out through its editor. Each test builds its own LoadedMedia, so
// edits in one test do not reach another. The units are reached through the loaded resource, so
// the LoadedMedia has to outlive the pointers taken from it.
constexpr int32_t kMediaTestVersion = 0x103;

// A resource part of the media units, after the collections given as text
// (units are found only when they come first).
std::string MediaPart(const std::vector<druxgen::Element>& units, const std::string& before = "")
{
    druxgen::ResourcePart part;
    part.Collections = {druxgen::Element{L"Media", {}, L"", units}};
    druxgen::Bytes bytes;
    // The generator reports failure as a text, so an empty string means success. EXPECT is used
    // because ASSERT macros need a function that returns void.
    EXPECT_EQ("", druxgen::ResourcePartBytes(part, bytes));
    std::string text(bytes.begin(), bytes.end());
    // The extra collections are spliced in right ahead of the bare <Media> tag. If the generator
    // wrote that tag in another form, find would give npos and insert would throw.
    if (!before.empty())
        text.insert(text.find("<Media>"), before);
    return text;
}

// A video that loads without complaint, so a test changes only the values it is about. The pixel
// size 640 by 480 and the unit size 64 by 48 are all different numbers, which makes a mixed-up
// field visible.
druxgen::MediaUnit Film(const std::wstring& id = L"7")
{
    druxgen::MediaUnit video;
    video.ID = id;
    video.Type = L"video/mp4";
    video.Title = L"Clip";
    video.File = L"Movie.mp4";
    video.Width = L"640";
    video.Height = L"480";
    video.UnitWidth = L"64";
    video.UnitHeight = L"48";
    return video;
}

// Test is declared before Resource, so the resource is destroyed first and the document it was
// loaded with is still there at that moment.
struct LoadedMedia {
    TestDocument Test;
    std::unique_ptr<CXPLSingleResource> Resource;
    std::vector<int64_t> Codes;

    explicit LoadedMedia(const std::string& xml, int32_t version = kMediaTestVersion) : Test(version)
    {
        // The length is given because the first byte is zero and a plain C string would end there:
        // 2 leading bytes plus the 11 of "movie bytes" make 13.
        Test.Package.Put(L"/Doc_1/Movie.mp4", std::string("\x00\x01movie bytes", 13));
        Resource = LoadResource(Test, xml);
        // Taken after the load, so Codes holds what reading the part logged.
        Codes = Test.TakeCodes();
    }
    template <typename T>
    T* Unit(int64_t id) const
    {
        // Null stands for two cases: no unit has the ID, or the unit found is of another type.
        return dynamic_cast<T*>(Resource->LookupUnit(id, 0));
    }
};

// The unit written inside its element at the version.
template <typename Unit>
druxtest::WrittenXML WriteUnit(Unit& unit, const wchar_t* element, int32_t version, uint32_t subset = 16)
{
    auto* editor = dynamic_cast<CXPLBaseUnitEditor*>(unit.GetEditor());
    EXPECT_NE(nullptr, editor);
    // The element is opened here and WriteXML fills in its attributes and children. It is closed
    // even when WriteXML fails, and the result code is passed on as the Code of the written XML.
    return druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(element, nullptr);
        const int rc = editor->WriteXML(writer, subset, version);
        writer->EndElement(element, nullptr);
        return rc;
    });
}

TEST(MediaUnits, AVideosPosterBorderAndSizesAreCheckedWhenRead)
{
    // Four values are bad: the poster, the border style, the width and the unit height. The unit
    // still loads, each bad value being replaced or dropped.
    druxgen::MediaUnit posterless = Film();
    posterless.PosterImage = L"99";  // no such image
    posterless.HasBorder = true;
    posterless.BorderStyle = L"[1 2]";  // two numbers: not a style
    posterless.BorderColor = L"[R #10 #20 #30]";
    posterless.Width = L"-5";
    posterless.UnitHeight = L"0";
    LoadedMedia loaded(MediaPart({druxgen::VideoElement(posterless)}));
    auto* video = loaded.Unit<CXPLVideo>(7);
    ASSERT_NE(nullptr, video);
    // Comparing whole vectors fixes the order of the four codes and also shows that nothing else
    // was logged.
    EXPECT_EQ((std::vector<int64_t>{1103, 1102, 1101, 1100}), loaded.Codes);
    // The two sizes fall back differently: a pixel width of -5 becomes 0, while a unit height of 0
    // becomes 1.
    EXPECT_EQ(0, video->Width);
    EXPECT_EQ(1.0, video->UnitHeight);
    // The missing poster is a poster of its own: written "Local".
    EXPECT_EQ(0, video->GetPosterKind());
    EXPECT_EQ(nullptr, video->GetPosterImage());
    __XEK_VIDEO_BORDER border;
    // A refused style does not cost the border its colour: the style reads as 0 with no dashes,
    // and the colour given is kept.
    ASSERT_EQ(0, video->GetBorder(&border));
    EXPECT_EQ(0.0, border.Style[0]);
    EXPECT_EQ(0, border.DashCount);
    EXPECT_EQ(0x10, border.ARGB.red);
    EXPECT_EQ(0x30, border.ARGB.blue);
    const druxtest::WrittenXML written = WriteUnit(*video, L"Video", kMediaTestVersion);
    ASSERT_EQ(0, written.Code);
    // The corrected Width of 0 and UnitHeight of 1 are left out, as is the refused style, so only
    // the values that were good appear.
    EXPECT_EQ("<Video ID=\"7\" Type=\"video/mp4\" Title=\"Clip\" Height=\"480\" UnitWidth=\"64\">"
              "<File>Movie.mp4</File><Poster><Local>false</Local></Poster>"
              "<Border><BC Value=\"[R #10 #20 #30]\"/></Border></Video>",
              written.Text);

    // An audio whose media part is an empty location is refused, with its
    // size corrected first.
    druxgen::MediaUnit mute;
    mute.ID = L"8";
    mute.Type = L"audio/mpeg";
    mute.IconType = L"Song";
    mute.UnitWidth = L"-1";
    // The description names no file, so the empty File element is added by hand.
    druxgen::Element element = druxgen::AudioElement(mute);
    element.Children.push_back(druxgen::Element{L"File", {}, L"", {}});
    LoadedMedia silent(MediaPart({element}));
    EXPECT_EQ(nullptr, silent.Unit<CXPLAudio>(8));
    // The size is asserted before indexing. Codes after the first two are allowed here.
    ASSERT_GE(silent.Codes.size(), 2u);
    EXPECT_EQ(1240, silent.Codes[0]);
    EXPECT_EQ(1241, silent.Codes[1]);
}

TEST(MediaUnits, TheWrittenFormFollowsTheVersionAndTheValues)
{
    druxgen::MediaUnit styled = Film();
    styled.Rotate = L"270";
    styled.PosterImage = L"20";
    styled.HasBorder = true;
    styled.BorderStyle = L"[1.5 2 3 [4 1]]";
    styled.BorderSpace = L"5";
    styled.BorderColor = L"[R #FF #0 #0]";
    // The border's colour space 5 and the poster's image 20 refer to these units.
    const std::string spaces =
        "<ColorSpaces><ColorSpace ID=\"5\" Type=\"RGB\" BitsPerComponent=\"8\"/></ColorSpaces>"
        "<Images><Image ID=\"20\" Width=\"2\" Height=\"2\"><Data><ImageFile>Poster.png</ImageFile></Data></Image>"
        "</Images>";
    LoadedMedia loaded(MediaPart({druxgen::VideoElement(styled)}, spaces));
    auto* video = loaded.Unit<CXPLVideo>(7);
    ASSERT_NE(nullptr, video) << ::testing::PrintToString(loaded.Codes);
    EXPECT_EQ(2, video->GetPosterKind());
    EXPECT_NE(nullptr, video->GetPosterImage());
    ASSERT_NE(nullptr, video->Border);
    EXPECT_NE(nullptr, video->Border->ColorSpace);
    // A unit ID is 64 bits wide, the border's colour-space ID too.
    video->Border->BCS = 2147483653;
    // The cases share one unit and differ in rotation and version. 270 is written and 45 is left
    // out. Version 0x100 drops Type, UnitWidth and UnitHeight but keeps Rotate. The BCS of
    // 2147483653 is above the 32-bit signed maximum of 2147483647, so a narrowed ID would come out
    // negative. It also shows that the number is written from the BCS field, since the ColorSpace
    // pointer still refers to space 5.
    struct {
        const char* name;
        int32_t rotate;
        int32_t version;
        std::string xml;
    } const cases[] = {
        {"1.3 at 270", 270, 0x103,
         "<Video ID=\"7\" Type=\"video/mp4\" Title=\"Clip\" Width=\"640\" Height=\"480\" UnitWidth=\"64\" "
         "UnitHeight=\"48\" Rotate=\"270\"><File>Movie.mp4</File><Poster><Image>20</Image></Poster>"
         "<Border><BS>[1.500 2.000 3.000 [4.000 1.000]]</BS><BCS>2147483653</BCS><BC Value=\"[R #FF #0 #0]\"/>"
         "</Border></Video>"},
        {"1.3 at 45", 45, 0x103,
         "<Video ID=\"7\" Type=\"video/mp4\" Title=\"Clip\" Width=\"640\" Height=\"480\" UnitWidth=\"64\" "
         "UnitHeight=\"48\"><File>Movie.mp4</File><Poster><Image>20</Image></Poster>"
         "<Border><BS>[1.500 2.000 3.000 [4.000 1.000]]</BS><BCS>2147483653</BCS><BC Value=\"[R #FF #0 #0]\"/>"
         "</Border></Video>"},
        {"1.0 without type and unit size", 270, 0x100,
         "<Video ID=\"7\" Title=\"Clip\" Width=\"640\" Height=\"480\" Rotate=\"270\"><File>Movie.mp4</File>"
         "<Poster><Image>20</Image></Poster><Border><BS>[1.500 2.000 3.000 [4.000 1.000]]</BS>"
         "<BCS>2147483653</BCS><BC Value=\"[R #FF #0 #0]\"/></Border></Video>"},
    };
    for (const auto& c : cases) {
        video->Rotate = c.rotate;
        const druxtest::WrittenXML written = WriteUnit(*video, L"Video", c.version);
        EXPECT_EQ(0, written.Code) << c.name;
        EXPECT_EQ(c.xml, written.Text) << c.name;
    }
    // What was written reads back the same.
    video->Rotate = 270;
    // Back to the ID that exists in the spaces text, so the reference can be resolved when the XML
    // is read again.
    video->Border->BCS = 5;
    const druxtest::WrittenXML written = WriteUnit(*video, L"Video", 0x103);
    LoadedMedia again(ResWith(spaces + "<Media>" + written.Text + "</Media>", "."));
    auto* reread = again.Unit<CXPLVideo>(7);
    ASSERT_NE(nullptr, reread) << written.Text;
    EXPECT_EQ(written.Text, WriteUnit(*reread, L"Video", 0x103).Text);
    EXPECT_EQ(5, reread->Border->BCS);
    EXPECT_EQ(2, reread->GetPosterKind());
}

TEST(MediaUnits, AudioIconsAndTheirCodes)
{
    druxgen::MediaUnit sound;
    sound.ID = L"8";
    sound.Type = L"audio/mpeg";
    sound.IconType = L"Song";
    // The audio borrows the one media part that LoadedMedia puts into the package.
    sound.File = L"Movie.mp4";
    sound.CustomFace = L"Face.png";
    LoadedMedia loaded(MediaPart({druxgen::AudioElement(sound)}));
    auto* audio = loaded.Unit<CXPLAudio>(8);
    ASSERT_NE(nullptr, audio);
    EXPECT_EQ(2, audio->GetIconType());
    const druxtest::WrittenXML song = WriteUnit(*audio, L"Audio", kMediaTestVersion);
    EXPECT_EQ("<Audio ID=\"8\" Type=\"audio/mpeg\" IconType=\"Song\" CustomFace=\"Face.png\"><File>Movie.mp4</File>"
              "</Audio>",
              song.Text);
    auto* editor = static_cast<IXEKAudioEditor*>(audio->QueryInterface(kXEKIIDAudioEditor));
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(3, editor->SetCustomFace(L"Other.png"));
    // The setter accepts 3 and returns 0; it is the writing that refuses the icon type.
    EXPECT_EQ(0, editor->SetIconType(3));
    EXPECT_EQ(kXPLAudioWriteBadIcon, WriteUnit(*audio, L"Audio", kMediaTestVersion).Code);
    // The face part is missing from the package: its read fails.
    XPLFileData face;
    EXPECT_NE(0, audio->GetCustomFaceData(&face));
    delete audio->CustomFace;  // the unit owns its face: drop it as a unit without one
    // Cleared after the delete so the unit does not free the face a second time. A unit without a
    // face then answers with a code of its own.
    audio->CustomFace = nullptr;
    EXPECT_EQ(kXPLMediaNoCustomFace, audio->GetCustomFaceData(&face));
}

TEST(MediaUnits, TheMediaPartIsHandedOutAsBytesAndAsACallback)
{
    LoadedMedia loaded(MediaPart({druxgen::VideoElement(Film())}));
    auto* video = loaded.Unit<CXPLVideo>(7);
    ASSERT_NE(nullptr, video);
    const std::string expected("\x00\x01movie bytes", 13);

    XPLFileData data;
    ASSERT_EQ(0, video->GetFileData(&data));
    // Built from the length, since the data starts with a zero byte.
    EXPECT_EQ(expected, std::string(reinterpret_cast<char*>(data.Data), size_t(data.Length)));
    EXPECT_EQ(0, video->ReleaseFileData(&data));
    EXPECT_EQ(nullptr, data.Data);
    EXPECT_EQ(0, data.Length);

    IXEKCBFileOP* callback = nullptr;
    ASSERT_EQ(0, video->OpenFileOP(&callback));
    ASSERT_NE(nullptr, callback);
    // Asserted before reading, as the buffer below holds exactly 13 bytes.
    ASSERT_EQ(13, callback->GetSize());
    char bytes[13] = {};
    EXPECT_EQ(13, callback->Read(bytes, 13));
    EXPECT_EQ(expected, std::string(bytes, 13));
    video->ReleaseFileOP(callback);

    // The extension goes into a buffer that holds it and its terminator,
    // never past one that does not.
    wchar_t buffer[8] = {L'x', L'x', L'x', L'x', L'x', L'x', L'x', L'x'};
    EXPECT_EQ(kXPLMediaVideoExtensionNoBuffer, video->GetMediaFileExtension(nullptr, 8));
    // "mp4" and its terminator need 4 characters, so a buffer of 3 is refused and left untouched,
    // while 4 is just enough.
    EXPECT_EQ(5, video->GetMediaFileExtension(buffer, 3));
    EXPECT_EQ(L'x', buffer[0]);
    EXPECT_EQ(0, video->GetMediaFileExtension(buffer, 4));
    EXPECT_EQ("mp4", Narrow(buffer));
}

TEST(MediaUnits, EditorsSetTheValuesAndNameANewMediaPart)
{
    // The ID 9 comes back in the name of the new media part.
    druxgen::MediaUnit bare = Film(L"9");
    LoadedMedia loaded(MediaPart({druxgen::VideoElement(bare)}));
    auto* video = loaded.Unit<CXPLVideo>(9);
    ASSERT_NE(nullptr, video);
    auto* editor = static_cast<IXEKVideoEditor*>(video->QueryInterface(kXEKIIDVideoEditor));
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(editor, editor->QueryInterface(kXEKIIDVideoEditor));
    // The cast picks the interface part of the object, whose address may differ from that of the
    // CXPLVideo itself.
    EXPECT_EQ(static_cast<IXEKVideo*>(video), editor->QueryInterface(kXEKIIDVideo));

    EXPECT_EQ(0, editor->SetPosterKind(1));
    EXPECT_EQ(1, video->GetPosterKind());
    EXPECT_EQ(0, editor->SetPosterKind(0));
    EXPECT_EQ(0, video->GetPosterKind());
    const double dash[] = {3, 1};
    __XEK_VIDEO_BORDER border;
    border.Style[0] = 2;
    border.Dash = dash;
    border.DashCount = 2;
    border.ARGB = DKColorARGB{255, 0, 128, 255};
    EXPECT_EQ(0, editor->SetBorder(&border));
    __XEK_VIDEO_BORDER back;
    ASSERT_EQ(0, video->GetBorder(&back));
    EXPECT_EQ(2.0, back.Style[0]);
    ASSERT_EQ(2, back.DashCount);
    EXPECT_EQ(1.0, back.Dash[1]);
    EXPECT_EQ(128, back.ARGB.green);
    // The film starts with a unit width of 64, so an x1 of 10 shows that the boundary follows the
    // setter.
    EXPECT_EQ(0, editor->SetUnitWidth(10));
    EXPECT_EQ(10.0, video->GetCachedBoundary()->x1);

    // A unit without a media part gets one named after its ID in the
    // resource part's folder.
    video->File.Path = CUnicodeString();
    druxtest::TempDir dir;
    const std::wstring local = dir.WFile("clip.mp4");
    druxtest::WriteFileBytes(dir.File("clip.mp4"), druxtest::Bytes{'l', 'o', 'c', 'a', 'l'});
    // An empty path is refused with its own code, and the valid call after it still succeeds.
    EXPECT_EQ(kXPLMediaSetFileEmpty, editor->SetMediaFile(L""));
    ASSERT_EQ(0, editor->SetMediaFile(local.c_str()));
    EXPECT_EQ("/Doc_1/Media_9.mp4", Narrow(video->File.GetPath().GetBuffer()));
    XPLFileData data;
    ASSERT_EQ(0, video->GetFileData(&data));
    // These are the five bytes of the local file, not the 13 of Movie.mp4.
    EXPECT_EQ("local", std::string(reinterpret_cast<char*>(data.Data), size_t(data.Length)));
}

}  // namespace
