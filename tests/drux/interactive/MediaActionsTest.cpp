// The sound, movie, submit, reset, run-script, Set and TimeLine operations:
// a druxgen page of every kind written for each subset and version and read
// back, the writers' edge values and codes, the parameter blocks byte for
// byte, the binding of sounds and scripts to their units through a page's
// resources, the editors' notices, and the IDs a copy into another
// document renumbers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../model/ModelTestSupport.h"
#include "../model/ResourceTestSupport.h"
#include "InteractiveTestSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLAnimAttributes.h"
#include "drux/pages/XPLAudio.h"
#include "drux/pages/XPLResourceChainLookup.h"
#include "drux/pages/XPLVideo.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLScript.h"
#include "foundation/NumberText.h"

namespace {

using druxtest::WriteXMLText;
using interactivetest::Owner;
using interactivetest::WideOf;

// The result is one byte per character, cut down by a plain cast, so it suits the plain ASCII
// texts of these tests. A null pointer gives an empty string, which lets a caller pass a text that
// was never set.
std::string NarrowOf(const wchar_t* text)
{
    std::string out;
    // The pointer is tested before it is read; with the two tests swapped, a null text would be
    // dereferenced.
    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p)
        out += static_cast<char>(*p);
    return out;
}

// An operation's values as the kit hands them out, one line per operation.
std::string DescribeOperation(IXEKActionOp* op)
{
    // The number of the kind comes first, so an operation that was read back as another kind fails
    // the comparison even where its values agree. A sound starts with "kind 5", a time line with
    // "kind 12".
    std::string out = "kind " + std::to_string(op->GetType());
    switch (op->GetType()) {
    case kXPLActionSound: {
        // The answer is cast to the face that was asked for and from there down to the class. The
        // second cast can shift the pointer to the start of the object, so the step through the
        // face must stay.
        auto* sound = static_cast<IXEKActionSound*>(op->QueryInterface(kXEKIIDActionSound));
        auto* object = static_cast<CXPLSoundActionOp*>(sound);
        out += " volume " + std::to_string(sound->GetVolume()) + " sync " + std::to_string(sound->IsSynchronous()) +
               " repeat " + std::to_string(sound->IsRepeat()) + " sound " + std::to_string(object->Sound);
        break;
    }
    case kXPLActionMovie: {
        auto* movie = static_cast<IXEKActionMovie*>(op->QueryInterface(kXEKIIDActionMovie));
        out += " movie " + std::to_string(movie->GetMovie()) + " op " + std::to_string(movie->GetOperator());
        break;
    }
    case kXPLActionSubmit: {
        auto* submit = static_cast<CXPLSubmitActionOp*>(
            static_cast<IXEKActionSubmit*>(op->QueryInterface(kXEKIIDActionSubmit)));
        out += " type " + std::to_string(submit->Type) + " uri " + NarrowOf(submit->URI.GetBuffer());
        // A missing field list and a list without entries give the same line, since the loop adds
        // nothing for either. Tests that care about the difference look at Fields itself.
        if (submit->Fields != nullptr) {
            for (const CUnicodeString& field : *submit->Fields)
                out += " field " + NarrowOf(field.GetBuffer());
        }
        break;
    }
    case kXPLActionReset: {
        auto* reset = static_cast<CXPLResetActionOp*>(
            static_cast<IXEKActionReset*>(op->QueryInterface(kXEKIIDActionReset)));
        if (reset->Fields != nullptr) {
            for (const CUnicodeString& field : *reset->Fields)
                out += " field " + NarrowOf(field.GetBuffer());
        }
        break;
    }
    case kXPLActionRunScript: {
        auto* script = static_cast<CXPLRunScriptActionOp*>(
            static_cast<IXEKActionRunScript*>(op->QueryInterface(kXEKIIDActionRunScript)));
        out += " refresh " + std::to_string(script->IsRefresh()) + " script " + std::to_string(script->Script);
        break;
    }
    case kXPLActionSet: {
        auto* set = static_cast<IXEKActionSet*>(op->QueryInterface(kXEKIIDActionSet));
        // The records go out in their stored order, each in its own brackets. With Alpha, 0.5 and
        // the IDs 41 and 42 the piece reads "[Alpha 0.5 ids 41 42]".
        for (uint32_t i = 0; i < set->GetAttributeCount(); ++i) {
            XPL_SETATTRIBUTEINFO info;
            // EXPECT is used because this function returns a value, and the ASSERT macros work
            // only in functions returning void. A failed call is reported and the description goes
            // on.
            EXPECT_EQ(0, set->GetAttribute(i, &info));
            // The name is taken from the operation's own record, while the value and the IDs come
            // through the info block. A name that has no attribute code can therefore still be
            // told from another.
            out += " [" + NarrowOf(static_cast<CXPLSetActionOp*>(set)->GetAttributeOp(i)->Name.GetBuffer()) + " " +
                   NarrowOf(info.Value) + " ids";
            // With a count of 0 the array is not touched, so a null RefIDs is fine here and the
            // piece ends in "ids" with nothing after it.
            for (int32_t k = 0; k < info.RefIDCount; ++k)
                out += ' ' + std::to_string(info.RefIDs[k]);
            out += "]";
        }
        break;
    }
    case kXPLActionTimeLine: {
        auto* line = static_cast<IXEKActionTimeLine*>(op->QueryInterface(kXEKIIDActionTimeLine));
        out += " ref " + std::to_string(line->GetTimeLineRef()) + " message " + std::to_string(line->GetMessage());
        break;
    }
    // A kind without a case of its own is described by its number alone; the Goto of the round
    // trip is just "kind 1".
    default:
        break;
    }
    return out;
}

// The page of the round trip: a Goto (kept by every subset), then one
// action per kind of this file.
druxgen::Page EveryKindPage()
{
    druxgen::Page page;
    page.Path = L"Doc_1/Page_1/Content.xml";
    // The eight actions hold ten operations, because the submit action has three, one per type.
    // The sound's third argument, its repeat flag, is left empty and must read back as 0.
    page.Actions = {
        druxgen::ActionElement(L"LMU", {}, {druxgen::GotoElement({{L"Type", L"Fit"}, {L"PageNum", L"1"}})}),
        druxgen::ActionElement(L"LMU", {}, {druxgen::SoundElement(L"40", L"true", L"", L"31")}),
        druxgen::ActionElement(L"LMU", {}, {druxgen::MovieElement(L"32", L"Pause")}),
        druxgen::ActionElement(
            L"LMU", {},
            {druxgen::SubmitElement(L"Http", L"https://example.org/form", {L"name", L"age"}),
             druxgen::SubmitElement(L"MailAddress", L"mailto:someone@example.org", {L"name"}),
             druxgen::SubmitElement(L"WebService", L"https://example.org/service", {})}),
        druxgen::ActionElement(L"LMU", {}, {druxgen::ResetElement({L"name", L"age"})}),
        druxgen::ActionElement(L"LMU", {}, {druxgen::RunScriptElement(L"true", L"33")}),
        druxgen::ActionElement(L"LMU", {},
                               {druxgen::SetElement({{L"Alpha", L"0.5", L"[41 42]"},
                                                     {L"FillColor", L"[R #FF #0 #0]", L"[41]"},
                                                     {L"Ellipse[1].Center", L"1 2", L"[43]"}})}),
        druxgen::ActionElement(L"LMU", {}, {druxgen::TimeLineOpElement(L"50", L"Click")}),
    };
    return page;
}

// Flattens the list into one line per operation, in the order of actions and then of operations,
// so the borders between actions are lost. With keptOnly set, operations that the given subset and
// version don't write are left out; without it, both numbers are ignored. A null list gives an
// empty result.
std::vector<std::string> DescribeList(CXPLActions* actions, uint32_t subset, int32_t version, bool keptOnly)
{
    std::vector<std::string> out;
    if (actions == nullptr)
        return out;
    for (uint32_t a = 0; a < actions->GetActionCount(); ++a) {
        IXEKAction* action = actions->GetAction(a);
        for (uint32_t o = 0; o < action->GetOperationCount(); ++o) {
            IXEKActionOp* op = action->GetOperation(o);
            // XPLIsOperationWritable decides what the writer is expected to keep. Callers filter
            // the source this way and leave the reread list unfiltered, so an operation written
            // against the rule shows up as an extra line.
            if (!keptOnly || XPLIsOperationWritable(op->GetType(), subset, version))
                out.push_back(DescribeOperation(op));
        }
    }
    return out;
}

// Works in three steps. The page is read and compared with literal lines, its list is then written
// and read again for each pairing of four subsets and four versions, and at last the XML of the
// widest pairing is searched for known pieces. The first step matters because the second compares
// one description with another and would miss a mistake that the reader makes both times.
TEST(MediaActionsXML, EveryKindReadsBackEqualWhereItIsWritten)
{
    modeltest::TestDocument test(kXPLVersion1_3);
    ASSERT_EQ(0, test.Load(modeltest::DocumentWith("")));
    int rc = -1;
    std::unique_ptr<CXPLPage> page = test.LoadPage(modeltest::PageText(EveryKindPage()), &rc);
    ASSERT_EQ(0, rc);
    ASSERT_NE(nullptr, page->Actions);
    // The list is described without the filter, so the subset and version given here have no
    // effect and the ten lines below must match exactly, order included.
    const std::vector<std::string> all = DescribeList(page->Actions, 16, 259, false);
    const std::vector<std::string> expected = {
        "kind 1",
        "kind 5 volume 40 sync 1 repeat 0 sound 31",
        "kind 6 movie 32 op 2",
        "kind 7 type 1 uri https://example.org/form field name field age",
        "kind 7 type 2 uri mailto:someone@example.org field name",
        "kind 7 type 3 uri https://example.org/service",
        "kind 8 field name field age",
        "kind 9 refresh 1 script 33",
        "kind 11 [Alpha 0.5 ids 41 42] [FillColor [R #FF #0 #0] ids 41] [Ellipse[1].Center 1 2 ids 43]",
        "kind 12 ref 50 message 2",
    };
    ASSERT_EQ(expected, all);

    // One editor serves the sixteen writes below. The source list is described anew in each round,
    // so a write that changed the operations would show against the reread page.
    auto* editor = static_cast<CXPLActionsEditor*>(page->Actions->GetEditor());
    ASSERT_NE(nullptr, editor);
    // Four subsets times four versions, 256 to 259 inclusive, make sixteen rounds. The trace names
    // the pair, as in "16 259", so a failure can be placed.
    for (uint32_t subset : {1u, 2u, 8u, 16u}) {
        for (int32_t version = 256; version <= 259; ++version) {
            SCOPED_TRACE(std::to_string(subset) + " " + std::to_string(version));
            // The lambda captures subset and version by reference, which is fine because it is
            // used up within this call. The writer hands back the editor's code together with the
            // text, and the text is worth reading only when that code is 0.
            const druxtest::WrittenXML written =
                WriteXMLText(L"/Doc_1/Page_1/", [&](IEosXMLSAXWriter* writer) { return editor->Write(writer, subset, version); });
            ASSERT_EQ(0, written.Code);
            // Read back as a reader of the full subset reads it.
            modeltest::TestDocument back(version);
            // An empty document is loaded first, as the page is read through it. None of the units
            // the operations name is put into it, and their numbers must come back all the same.
            ASSERT_EQ(0, back.Load(modeltest::DocumentWith("")));
            std::unique_ptr<CXPLPage> reread =
                back.LoadPage(modeltest::PageWith("<Actions>" + written.Text + "</Actions>"), &rc);
            ASSERT_EQ(0, rc) << written.Text;
            // The left side is filtered by what should be written and the right side is taken
            // whole. A dropped operation and a surplus one both make the lists differ.
            EXPECT_EQ(DescribeList(page->Actions, subset, version, true), DescribeList(reread->Actions, subset, version, false));
        }
    }

    // The full subset's XML of the kinds.
    const druxtest::WrittenXML full =
        WriteXMLText(L"/Doc_1/Page_1/", [&](IEosXMLSAXWriter* writer) { return editor->Write(writer, 16, 259); });
    // The pieces are looked up one by one, so their order among each other is not checked, but the
    // order of attributes and children inside a piece is. The sound's piece ends its start tag
    // after Synchronous and so also shows that a false Repeat is left out.
    const char* const pieces[] = {
        "<Sound Volume=\"40\" Synchronous=\"true\"><Sound>31</Sound></Sound>",
        "<Movie><Movie>32</Movie><Operator>Pause</Operator></Movie>",
        "<Submit Type=\"MailAddress\"><URI>mailto:someone@example.org</URI><Fields>name</Fields></Submit>",
        "<Submit Type=\"WebService\"><URI>https://example.org/service</URI></Submit>",
        "<Reset><Fields>name</Fields><Fields>age</Fields></Reset>",
        "<RunScript Refresh=\"true\"><Script>33</Script></RunScript>",
        "<Set><Attribute Name=\"Alpha\" Value=\"0.5\" RefIDs=\"[41 42]\"/>",
        "<Attribute Name=\"Ellipse[1].Center\" Value=\"1 2\" RefIDs=\"[43]\"/></Set>",
        "<TimeLine TimeLineRef=\"50\" Message=\"Click\"/>",
    };
    for (const char* piece : pieces)
        EXPECT_NE(std::string::npos, full.Text.find(piece)) << piece << "\n" << full.Text;
}

// ---- Writers' edge values ------------------------------------------------------------

// An action list at the top of an owner with a context, for operations made
// by the editors.
struct OperationsFixture {
    // Builds the chain from the container through the context and the owner down to the list, and
    // only then asks the list for its editor. The action is appended through that editor. EXPECT
    // stands in for ASSERT because a constructor cannot use the latter.
    OperationsFixture()
    {
        Context.SetContainer(&Package);
        Top.Context = &Context;
        EXPECT_EQ(0, List.SetOwner(&Top));
        Action = static_cast<CXPLActionEditor*>(
            static_cast<CXPLAction*>(ListEditor()->AppendAction())->GetEditor());
        // Event 4 is the one written as "LMU", which is why the expected texts below begin with an
        // Action of that event.
        Action->SetEvent(4);
    }
    CXPLActionsEditor* ListEditor() { return static_cast<CXPLActionsEditor*>(List.GetEditor()); }
    // Turns the face returned by one of the Add calls into the concrete editor class. The face
    // must not be null, since it is called at once. A refused query stays null through both casts,
    // so a caller can test the result.
    template <typename Editor, typename Face>
    static Editor* EditorOf(Face* face, int32_t identifier)
    {
        // The answer is taken as IXEKUnknown first, as the editors share that base, and then cast
        // down to the class the caller names. The class must fit the identifier, for a static_cast
        // does not check it.
        return static_cast<Editor*>(static_cast<IXEKUnknown*>(face->QueryInterface(identifier)));
    }
    // Writes the whole list, so the text includes the Action element, and an operation that cannot
    // be written gives its own code as the result. The defaults are the subset and version in
    // which each kind here is kept.
    druxtest::WrittenXML Write(uint32_t subset = 16, int32_t version = 259)
    {
        return WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) { return ListEditor()->Write(writer, subset, version); });
    }
    // The operations read back from the written list.
    std::unique_ptr<CXPLPage> ReadBack(const std::string& text, int32_t version = 259)
    {
        // The document is held by the fixture and not by a local, so it is still there after the
        // call, while the caller looks at the page.
        Reader = std::make_unique<modeltest::TestDocument>(version);
        EXPECT_EQ(0, Reader->Load(modeltest::DocumentWith("")));
        int rc = -1;
        auto page = Reader->LoadPage(modeltest::PageWith("<Actions>" + text + "</Actions>"), &rc);
        // This function returns the page, so the check has to be an EXPECT; an ASSERT would not
        // compile in it.
        EXPECT_EQ(0, rc);
        return page;
    }

    // The order of the members matters. They are destroyed from the last to the first, so the list
    // goes before the owner it hangs on, and the context and the container go after both.
    druxtest::FakeContainer Package;
    CXPLDocContext Context{CUnicodeString(L"")};
    Owner Top;
    CXPLActions List;
    CXPLActionEditor* Action = nullptr;
    std::unique_ptr<modeltest::TestDocument> Reader;
};

// Each case is checked at three points: the volume kept by the operation, the exact XML, and the
// values after reading back. The volume -5 is stored as -5, written as 0 and read as 0. The codes
// for a sound and a movie without an ID follow, then the movie's operator.
TEST(MediaActionsXML, SoundAndMovieWriteOnlyWhatDiffersFromTheDefaults)
{
    struct Case {
        const char* name;
        int32_t volume;
        bool synchronous, repeat;
        const char* xml;
        const char* readBack;
    };
    const Case cases[] = {
        // Full volume and above need no attribute: 150 reads back as 100.
        {"loud", 150, false, false, "<Sound><Sound>7</Sound></Sound>", "kind 5 volume 100 sync 0 repeat 0 sound 7"},
        {"full", 100, false, false, "<Sound><Sound>7</Sound></Sound>", "kind 5 volume 100 sync 0 repeat 0 sound 7"},
        {"negative", -5, false, false, "<Sound Volume=\"0\"><Sound>7</Sound></Sound>",
         "kind 5 volume 0 sync 0 repeat 0 sound 7"},
        // A repeated sound is not waited for: Synchronous is dropped.
        {"both", 99, true, true, "<Sound Volume=\"99\" Repeat=\"true\"><Sound>7</Sound></Sound>",
         "kind 5 volume 99 sync 0 repeat 1 sound 7"},
        {"synchronous", 100, true, false, "<Sound Synchronous=\"true\"><Sound>7</Sound></Sound>",
         "kind 5 volume 100 sync 1 repeat 0 sound 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperationsFixture fixture;
        auto* sound = OperationsFixture::EditorOf<CXPLSoundActionOpEditor>(fixture.Action->AddSoundOperation(),
                                                                           kXEKIIDActionSoundEditor);
        ASSERT_NE(nullptr, sound);
        sound->SetVolume(c.volume);
        sound->SetSynchronous(c.synchronous);
        sound->SetRepeat(c.repeat);
        // The ID is put straight into the operation, so no audio unit is needed. An unbound sound
        // writes this number.
        sound->GetOperation()->Sound = 7;
        // The setter keeps the number as given, even 150 or -5. The limits show in the written
        // text and in what is read from it, not in the operation.
        EXPECT_EQ(c.volume, sound->GetOperation()->GetVolume());
        const druxtest::WrittenXML written = fixture.Write();
        ASSERT_EQ(0, written.Code);
        // The whole text is compared rather than searched, so an attribute written needlessly for
        // a default value would fail the case.
        EXPECT_EQ(std::string("<Action Event=\"LMU\">") + c.xml + "</Action>", written.Text);
        auto page = fixture.ReadBack(written.Text);
        EXPECT_EQ(std::vector<std::string>{c.readBack}, DescribeList(page->Actions, 16, 259, false));
    }

    OperationsFixture fixture;
    auto* sound = OperationsFixture::EditorOf<CXPLSoundActionOpEditor>(fixture.Action->AddSoundOperation(),
                                                                       kXEKIIDActionSoundEditor);
    // A new sound has no ID, and the code of the failed operation comes up through the action and
    // the list to the caller.
    EXPECT_EQ(kXPLSoundWriteNoSound, fixture.Write().Code);
    EXPECT_EQ(5, sound->Write(nullptr, 16, 259));
    // The sound without an ID has to go before the movie is tried. Left in place, it would still
    // be written ahead of the movie and its code would hide the movie's.
    EXPECT_EQ(0, fixture.Action->RemoveAllOperations());

    auto* movie = OperationsFixture::EditorOf<CXPLMovieActionOpEditor>(fixture.Action->AddMovieOperation(),
                                                                       kXEKIIDActionMovieEditor);
    EXPECT_EQ(kXPLMovieWriteNoMovie, fixture.Write().Code);
    CXPLVideo video;
    video.ID = 12;
    // Setting the movie takes over the video's ID, which must therefore be set beforehand; here it
    // is 12. Setting null further down puts the ID back to 0.
    EXPECT_EQ(0, movie->SetMovie(&video));
    EXPECT_EQ(12, movie->GetOperation()->GetMovieID());
    // Play is the default and writes no element; an unknown operator neither.
    for (int32_t op : {0, 7}) {
        movie->SetOperator(op);
        EXPECT_EQ("<Action Event=\"LMU\"><Movie><Movie>12</Movie></Movie></Action>", fixture.Write().Text);
    }
    movie->SetOperator(1);
    EXPECT_EQ("<Action Event=\"LMU\"><Movie><Movie>12</Movie><Operator>Stop</Operator></Movie></Action>",
              fixture.Write().Text);
    EXPECT_EQ(0, movie->SetMovie(nullptr));
    EXPECT_EQ(0, movie->GetOperation()->GetMovieID());
}

// The refusals are brought about one at a time: first no address, then a bad type with the address
// in place, then no address with a good type. This way each code has just one possible cause.
TEST(MediaActionsXML, SubmitAndResetNeedTheirAddressAndSkipEmptyFields)
{
    OperationsFixture fixture;
    auto* submit = OperationsFixture::EditorOf<CXPLSubmitActionOpEditor>(fixture.Action->AddSubmitOperation(),
                                                                         kXEKIIDActionSubmitEditor);
    EXPECT_EQ(kXPLSubmitWriteNoURI, fixture.Write().Code);
    submit->SetURI(L"mailto:a@example.org");
    submit->SetType(2);
    // A field entry that is empty writes nothing; only empty ones, no Fields.
    submit->GetOperation()->Fields = new std::vector<CUnicodeString>{CUnicodeString(L""), CUnicodeString(L"")};
    // The address and the type are valid by now, so the write succeeds even though the list has
    // two entries. Both are empty, and the expected text has no Fields element.
    druxtest::WrittenXML written = fixture.Write();
    ASSERT_EQ(0, written.Code);
    EXPECT_EQ("<Action Event=\"LMU\"><Submit Type=\"MailAddress\"><URI>mailto:a@example.org</URI></Submit></Action>",
              written.Text);
    // The mail type survives a round trip.
    auto page = fixture.ReadBack(written.Text);
    EXPECT_EQ(std::vector<std::string>{"kind 7 type 2 uri mailto:a@example.org"},
              DescribeList(page->Actions, 16, 259, false));
    submit->SetType(0);
    EXPECT_EQ(kXPLSubmitWriteBadType, fixture.Write().Code);
    // The type is made valid again before the address is cleared. With type 0 still set, two
    // faults would stand side by side and the expected code would depend on which is checked
    // first.
    submit->SetType(1);
    submit->SetURI(nullptr);
    EXPECT_EQ(kXPLSubmitWriteNoURI, fixture.Write().Code);

    // The older word for the mail type is read as mail too.
    page = fixture.ReadBack("<Action Event=\"LMU\"><Submit Type=\"Mail\"><URI>u</URI></Submit>"
                            "<Submit Type=\"Post\"><URI>u</URI></Submit></Action>");
    // "Post" is no known type and comes back as 1, the same number that Http gives, so an unknown
    // word does not fail the reading.
    EXPECT_EQ((std::vector<std::string>{"kind 7 type 2 uri u", "kind 7 type 1 uri u"}),
              DescribeList(page->Actions, 16, 259, false));

    // An empty field adds nothing and tells no one.
    Owner quiet;
    CXPLResetActionOp reset;
    reset.SetOwner(&quiet);
    auto* resetEditor = static_cast<CXPLResetActionOpEditor*>(reset.GetEditor());
    resetEditor->AddField(L"");
    resetEditor->AddField(nullptr);
    // The list must not even be created for an empty or null field. A list without entries would
    // describe the same, hence the test of the pointer.
    EXPECT_EQ(nullptr, reset.Fields);
    EXPECT_FALSE(quiet.IsModified());
    resetEditor->AddField(L"x");
    ASSERT_NE(nullptr, reset.Fields);
    EXPECT_TRUE(quiet.IsModified());
    // A second owner is needed because the first one is marked as modified by the field "x" and
    // could no longer show that nothing was reported.
    Owner quietToo;
    CXPLSubmitActionOp lone;
    lone.SetOwner(&quietToo);
    static_cast<CXPLSubmitActionOpEditor*>(lone.GetEditor())->AddField(L"");
    EXPECT_EQ(nullptr, lone.Fields);
    EXPECT_FALSE(quietToo.IsModified());
}

// Follows a set of records through its life: refused while empty, filled by hand, written, read
// back, resolved, looked at through the info block, shortened and cleared. The time line takes its
// place in the same action afterwards.
TEST(MediaActionsXML, SetAndTimeLineWriteTheirRecordsFromVersion259)
{
    OperationsFixture fixture;
    auto* set = OperationsFixture::EditorOf<CXPLSetActionOpEditor>(fixture.Action->AddSetOperation(),
                                                                   kXEKIIDActionSetEditor);
    ASSERT_NE(nullptr, set);
    // Calls the editor of the operation itself, not the list's. The result is then the operation's
    // own code, and the text holds the Attribute elements without the Set and Action around them.
    auto writeSet = [&](uint32_t subset, int32_t version) {
        return WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) { return set->Write(writer, subset, version); });
    };
    EXPECT_EQ(kXPLSetWriteNoRecords, writeSet(16, 259).Code);
    // The set is still empty here, yet the answer is that it is not kept. Subset and version are
    // therefore checked before the records are.
    EXPECT_EQ(kXPLSetWriteNotKept, writeSet(16, 258).Code);
    EXPECT_EQ(kXPLSetWriteNotKept, writeSet(1, 259).Code);

    // Records as a book gives them: no ID list, an empty one, an unknown name.
    CXPLSetActionOp* op = set->GetOperation();
    // The list is made by hand, since a new operation has none. Its pointer stays null until a
    // record is added.
    op->Attributes = new std::vector<XPLSETATTRIBUTEOP*>();
    // Fills a record by name and leaves its attribute code unset, as it is after reading; Resolve
    // works the code out later. The IDs are passed as a pointer so that a missing list (null) and
    // an empty one can both be made.
    auto record = [&](const wchar_t* name, const wchar_t* value, std::vector<int64_t>* ids) {
        auto* item = new XPLSETATTRIBUTEOP();
        item->Name = name;
        item->Value = value;
        item->RefIDs = ids;
        op->Attributes->push_back(item);
    };
    record(L"Alpha", L"1", nullptr);
    record(L"Invisible", L"", new std::vector<int64_t>());
    record(L"Sparkle", L"3", new std::vector<int64_t>{5});
    druxtest::WrittenXML written = writeSet(16, 259);
    ASSERT_EQ(0, written.Code);
    EXPECT_EQ("<Attribute Name=\"Alpha\" Value=\"1\" RefIDs=\"\"/><Attribute Name=\"Invisible\" Value=\"\" "
              "RefIDs=\"[]\"/><Attribute Name=\"Sparkle\" Value=\"3\" RefIDs=\"[5]\"/>",
              written.Text);
    // Read back, both lists are empty: "[]" holds no ID (not the ID 0).
    {
        // The text has no wrapping elements, so Set and Action are put around it to make it
        // readable as part of a page.
        auto reread = fixture.ReadBack("<Action Event=\"LMU\"><Set>" + written.Text + "</Set></Action>");
        ASSERT_NE(nullptr, reread->Actions);
        auto* back = static_cast<CXPLSetActionOp*>(
            static_cast<IXEKActionSet*>(reread->Actions->GetAction(0)->GetOperation(0)->QueryInterface(kXEKIIDActionSet)));
        ASSERT_EQ(3u, back->GetAttributeCount());
        for (uint32_t i = 0; i < 3; ++i) {
            // A null list does not survive the round trip. It is written as an empty RefIDs and
            // comes back as a list without entries, just like the "[]" of the second record.
            ASSERT_NE(nullptr, back->GetAttributeOp(i)->RefIDs);
            EXPECT_EQ(i == 2 ? 1u : 0u, back->GetAttributeOp(i)->RefIDs->size()) << i;
        }
    }
    // The unknown name resolves to nothing and is kept as it was read.
    CXPLResourceChainLookup none(nullptr, nullptr);
    EXPECT_EQ(0, op->Resolve(&none));
    // A null lookup is refused with 5. The call comes after a good one, and the codes checked next
    // must be as that one left them.
    EXPECT_EQ(5, op->Resolve(nullptr));
    EXPECT_EQ(0, (*op->Attributes)[2]->AttributeCode);
    EXPECT_EQ(0x00041FFF, (*op->Attributes)[0]->AttributeCode);
    // The written name comes from the text that was read, not from the code. A record whose code
    // is 0 is thus written unchanged, and resolving alters nothing in the XML.
    EXPECT_EQ(written.Text, writeSet(16, 259).Text);

    // The kit's view of the records.
    XPL_SETATTRIBUTEINFO info;
    EXPECT_EQ(0, op->GetAttribute(0, &info));
    // A record without an ID list gives a null pointer and a count of 0. The pointer may be read
    // only as far as the count says.
    EXPECT_EQ(nullptr, info.RefIDs);
    EXPECT_EQ(0, info.RefIDCount);
    EXPECT_EQ(std::wstring(L"1"), info.Value);
    EXPECT_EQ(0, op->GetAttribute(2, &info));
    ASSERT_EQ(1, info.RefIDCount);
    EXPECT_EQ(5, info.RefIDs[0]);
    // Three records have the indices 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(kXPLSetAttributeBadIndex, op->GetAttribute(3, &info));
    // The record is set aside while its place holds null and is put back after the query. Without
    // that, the removal below would meet the null, and the record itself would be lost.
    XPLSETATTRIBUTEOP* kept = (*op->Attributes)[1];
    (*op->Attributes)[1] = nullptr;
    EXPECT_EQ(kXPLSetAttributeNullRecord, op->GetAttribute(1, &info));
    (*op->Attributes)[1] = kept;

    EXPECT_EQ(kXPLSetRemoveBadIndex, set->RemoveAttribute(3));
    EXPECT_EQ(0, set->RemoveAttribute(1));
    EXPECT_EQ(2u, op->GetAttributeCount());
    // Removing the record at index 1 closes the gap: "Sparkle" moves from 2 to 1 and "Alpha" stays
    // at 0.
    EXPECT_EQ(L"Sparkle", WideOf((*op->Attributes)[1]->Name));
    EXPECT_EQ(0, set->ClearAttributes());
    // Clearing drops the list itself and not just its entries. The operation is then as it was
    // when new, with a count of 0 and index 0 out of range for both query and removal.
    EXPECT_EQ(nullptr, op->Attributes);
    EXPECT_EQ(0u, op->GetAttributeCount());
    EXPECT_EQ(kXPLSetAttributeBadIndex, op->GetAttribute(0, &info));
    EXPECT_EQ(kXPLSetRemoveBadIndex, set->RemoveAttribute(0));

    // A time line needs its reference; Default writes no message.
    EXPECT_EQ(0, fixture.Action->RemoveAllOperations());
    auto* line = OperationsFixture::EditorOf<CXPLTimeLineActionOpEditor>(fixture.Action->AddTimeLineOperation(),
                                                                         kXEKIIDActionTimeLineEditor);
    // The write goes through the whole list again, which works because the set, now without
    // records, was taken out of the action first.
    EXPECT_EQ(kXPLTimeLineOpWriteNoRef, fixture.Write().Code);
    line->SetTimeLineRef(21);
    written = fixture.Write();
    EXPECT_EQ("<Action Event=\"LMU\"><TimeLine TimeLineRef=\"21\"/></Action>", written.Text);
    auto page = fixture.ReadBack(written.Text);
    EXPECT_EQ(std::vector<std::string>{"kind 12 ref 21 message 0"}, DescribeList(page->Actions, 16, 259, false));
    // Message 3 is written as "End". Message 0, tried above, writes no attribute and reads back as
    // 0.
    line->SetMessage(3);
    EXPECT_EQ("<Action Event=\"LMU\"><TimeLine TimeLineRef=\"21\" Message=\"End\"/></Action>", fixture.Write().Text);
}

// ---- Parameter blocks ------------------------------------------------------------------

TEST(MediaActionsParameters, BlocksHoldTheirFieldsAtTheirPlaces)
{
    // The offsets are checked while compiling, so a moved field breaks the build. A flag at 0 and
    // a 64-bit ID at 8 leave a gap between them, which callers reading the block by its bytes have
    // to skip.
    static_assert(offsetof(XEK_RUNSCRIPTPARAMS, Refresh) == 0);
    static_assert(offsetof(XEK_RUNSCRIPTPARAMS, ScriptID) == 8);
    static_assert(offsetof(XEK_TIMELINEPARAMS, TimeLineRef) == 0);
    static_assert(offsetof(XEK_TIMELINEPARAMS, Message) == 8);

    CXPLRunScriptActionOp script;
    script.Refresh = true;
    // The eight bytes of this number all differ, so a copy that is cut short, shifted or in the
    // wrong order cannot pass for the right one.
    script.Script = 0x0102030405060708;
    unsigned char bytes[16];
    // The buffer is filled with a value that is neither true nor false as a flag, so the 1 found
    // at its start must have been written by the call.
    std::memset(bytes, 0xEE, sizeof bytes);
    EXPECT_EQ(0, script.GetParameters(bytes));
    EXPECT_EQ(1, bytes[0]);
    int64_t id = 0;
    // The ID is copied out rather than read through a cast pointer, as a plain byte array need not
    // be aligned for a 64-bit number.
    std::memcpy(&id, bytes + 8, sizeof id);
    EXPECT_EQ(0x0102030405060708, id);
    EXPECT_EQ(5, script.GetParameters(nullptr));

    CXPLSetActionOp set;
    XEK_SETPARAMS setBlock;
    EXPECT_EQ(0, set.GetParameters(&setBlock));
    // The block of a set holds the address of the operation itself, not a copy of its records. It
    // is of use only as long as the operation lives.
    EXPECT_EQ(static_cast<void*>(&set), setBlock.Operation);
    EXPECT_EQ(5, set.GetParameters(nullptr));

    CXPLTimeLineActionOp line;
    line.TimeLineRef = 77;
    line.Message = DK_TIMELINEMSG_TYPE(2);
    XEK_TIMELINEPARAMS lineBlock;
    EXPECT_EQ(0, line.GetParameters(&lineBlock));
    EXPECT_EQ(77, lineBlock.TimeLineRef);
    EXPECT_EQ(2, lineBlock.Message);
    EXPECT_EQ(5, line.GetParameters(nullptr));

    // Submit and reset have no block and leave the caller's alone; a sound
    // and a movie answer 3.
    CXPLSubmitActionOp submit;
    submit.URI = L"https://example.org/";
    CXPLResetActionOp reset;
    for (IXEKActionOp* op : {static_cast<IXEKActionOp*>(&submit), static_cast<IXEKActionOp*>(&reset)}) {
        // The buffer is filled afresh for each of the two operations, so bytes changed by the
        // first could not be blamed on the second.
        std::memset(bytes, 0xEE, sizeof bytes);
        EXPECT_EQ(0, op->GetParameters(bytes));
        for (unsigned char b : bytes)
            EXPECT_EQ(0xEE, b);
    }
    CXPLSoundActionOp sound;
    CXPLMovieActionOp movie;
    EXPECT_EQ(3, sound.GetParameters(bytes));
    EXPECT_EQ(3, movie.GetParameters(bytes));
}

// ---- Queries -----------------------------------------------------------------------------

TEST(MediaActionsQueries, EachKindAnswersItsFaceAndItsEditorsFace)
{
    // The operation sits in a unique_ptr, so a case can be moved but not copied. That is why the
    // loop below takes the cases by reference.
    struct Case {
        const char* name;
        std::unique_ptr<CXPLActionOp> op;
        int32_t kind;
        int32_t editor;
    };
    Case cases[] = {
        {"sound", std::make_unique<CXPLSoundActionOp>(), kXEKIIDActionSound, kXEKIIDActionSoundEditor},
        {"movie", std::make_unique<CXPLMovieActionOp>(), kXEKIIDActionMovie, kXEKIIDActionMovieEditor},
        {"submit", std::make_unique<CXPLSubmitActionOp>(), kXEKIIDActionSubmit, kXEKIIDActionSubmitEditor},
        {"reset", std::make_unique<CXPLResetActionOp>(), kXEKIIDActionReset, kXEKIIDActionResetEditor},
        {"script", std::make_unique<CXPLRunScriptActionOp>(), kXEKIIDActionRunScript, kXEKIIDActionRunScriptEditor},
        {"set", std::make_unique<CXPLSetActionOp>(), kXEKIIDActionSet, kXEKIIDActionSetEditor},
        {"time line", std::make_unique<CXPLTimeLineActionOp>(), kXEKIIDActionTimeLine, kXEKIIDActionTimeLineEditor},
    };
    const int32_t kinds[] = {kXEKIIDActionSound, kXEKIIDActionMovie, kXEKIIDActionSubmit, kXEKIIDActionReset,
                             kXEKIIDActionRunScript, kXEKIIDActionSet, kXEKIIDActionTimeLine};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner top;
        c.op->SetOwner(&top);
        IXEKActionOp* face = c.op.get();
        EXPECT_EQ(static_cast<IXEKActionOp*>(c.op.get()), face->QueryInterface(kXEKIIDActionOp));
        ASSERT_NE(nullptr, face->QueryInterface(c.kind));
        // Each operation is asked for the six faces that belong to the other kinds. An answer
        // other than null would let a caller cast to the wrong class.
        for (int32_t other : kinds) {
            if (other != c.kind) {
                EXPECT_EQ(nullptr, face->QueryInterface(other));
            }
        }
        // Refused editing gives no editor face.
        top.Refuses = true;
        EXPECT_EQ(nullptr, face->QueryInterface(c.editor));
        // The same query succeeds once editing is granted again, so an earlier refusal must not be
        // remembered.
        top.Refuses = false;
        auto* editor = static_cast<IXEKUnknown*>(face->QueryInterface(c.editor));
        ASSERT_NE(nullptr, editor);
        EXPECT_EQ(editor, editor->QueryInterface(c.editor));
        // The editor passes the query on to its operation: the address is the same whether the
        // operation or its editor is asked. Comparing addresses works because the same face is
        // requested on both sides.
        EXPECT_EQ(face->QueryInterface(c.kind), editor->QueryInterface(c.kind));
        EXPECT_EQ(face, editor->QueryInterface(kXEKIIDActionOp));
        EXPECT_EQ(nullptr, editor->QueryInterface(kXEKIIDActionGoto));
    }
}

// ---- Binding to units --------------------------------------------------------------------

TEST(MediaActionsBinding, SoundsAndScriptsFindTheirUnitsThroughThePagesResources)
{
    modeltest::TestDocument test(kXPLVersion1_3);
    const std::string audio = "<Media><Audio ID=\"31\" Type=\"audio/mpeg\" IconType=\"Speaker\"><File>a.mp3</File></Audio></Media>";
    const std::string publicAudio = "<Media><Audio ID=\"35\" Type=\"audio/mpeg\" IconType=\"Speaker\"><File>b.mp3</File></Audio></Media>";
    const std::string script = "<Scripts><Script ID=\"33\" LanguageType=\"JavaScript\"><Code>1;</Code></Script></Scripts>";
    // Audio 35 and script 33 go into the document's public resources, audio 31 into the page's
    // own. The files must be in the package before the document is loaded and the page is read.
    test.Package.Put(L"/Doc_1/Pub.xml", modeltest::ResWith(publicAudio + script));
    test.Package.Put(L"/Doc_1/Page_1/PRes.xml", modeltest::ResWith(audio));
    ASSERT_EQ(0, test.Load(modeltest::DocumentWith("<PublicRes>Pub.xml</PublicRes>")));
    druxgen::Page source;
    source.Path = L"Doc_1/Page_1/Content.xml";
    source.PageRes = {L"PRes.xml"};
    // The first action names units that exist in one of the two resource files. The second names
    // script 34 and sound 36, which are in neither.
    source.Actions = {druxgen::ActionElement(L"LMU", {},
                                             {druxgen::SoundElement(L"", L"", L"", L"31"),
                                              druxgen::SoundElement(L"", L"", L"", L"35"),
                                              druxgen::RunScriptElement(L"", L"33")}),
                      druxgen::ActionElement(L"LMU", {},
                                             {druxgen::RunScriptElement(L"", L"34"),
                                              druxgen::SoundElement(L"", L"", L"", L"36")})};
    int rc = -1;
    std::unique_ptr<CXPLPage> page = test.LoadPage(modeltest::PageText(source), &rc, L"/Doc_1/Page_1/Content.xml");
    ASSERT_EQ(0, rc);
    ASSERT_EQ(0, page->Load(2));
    CXPLActions* actions = page->Actions;
    ASSERT_NE(nullptr, actions);
    IXEKAction* first = actions->GetAction(0);
    auto* pageSound = static_cast<IXEKActionSound*>(first->GetOperation(0)->QueryInterface(kXEKIIDActionSound));
    auto* publicSound = static_cast<IXEKActionSound*>(first->GetOperation(1)->QueryInterface(kXEKIIDActionSound));
    auto* script33 = static_cast<IXEKActionRunScript*>(first->GetOperation(2)->QueryInterface(kXEKIIDActionRunScript));
    // The test has not called Resolve on these operations, so the units must have been found
    // without the caller's help. Sound 31 comes from the page's resources, sound 35 and script 33
    // from the public ones.
    ASSERT_NE(nullptr, pageSound->GetSound());
    EXPECT_EQ(31, XPLUnitOf(pageSound->GetSound())->GetID());
    ASSERT_NE(nullptr, publicSound->GetSound());
    EXPECT_EQ(35, XPLUnitOf(publicSound->GetSound())->GetID());
    ASSERT_NE(nullptr, script33->GetScript());
    EXPECT_EQ(33, XPLUnitOf(script33->GetScript())->GetID());

    // A script and a sound whose units are missing stay unbound; each
    // still writes the ID the book gave it.
    IXEKAction* second = actions->GetAction(1);
    auto* missingScript = static_cast<CXPLRunScriptActionOp*>(
        static_cast<IXEKActionRunScript*>(second->GetOperation(0)->QueryInterface(kXEKIIDActionRunScript)));
    auto* missingSound = static_cast<CXPLSoundActionOp*>(
        static_cast<IXEKActionSound*>(second->GetOperation(1)->QueryInterface(kXEKIIDActionSound)));
    // The lookup is given the page's resources and the document's context, so a unit is reported
    // as not found only after both levels have been open to the search.
    CXPLResourceChainLookup lookup(page->Resources, &test.Context());
    EXPECT_EQ(kXPLScriptNotFound, missingScript->Resolve(&lookup));
    EXPECT_EQ(nullptr, missingScript->GetScript());
    EXPECT_EQ(kXPLSoundNotFound, missingSound->Resolve(&lookup));
    EXPECT_EQ(nullptr, missingSound->GetSound());
    EXPECT_EQ(5, missingSound->Resolve(nullptr));
    auto* editor = static_cast<CXPLActionEditor*>(static_cast<CXPLAction*>(second)->GetEditor());
    // The editor of a single action writes the event and the operations but not the element around
    // them, so the lambda opens and closes Action itself. The list's editor, used elsewhere in
    // these tests, needs no such help.
    auto writeAction = [&](const wchar_t* base) {
        return WriteXMLText(base, [&](IEosXMLSAXWriter* writer) {
            writer->StartElement(L"Action", nullptr);
            const int rc = editor->Write(writer, 16, 259);
            writer->EndElement(L"Action", nullptr);
            return rc;
        });
    };
    const druxtest::WrittenXML written = writeAction(L"/Doc_1/Page_1/");
    EXPECT_EQ(0, written.Code);
    EXPECT_EQ("<Action Event=\"LMU\"><RunScript><Script>34</Script></RunScript><Sound><Sound>36</Sound></Sound>"
              "</Action>",
              written.Text);
    // Only a script without any ID cannot be written.
    missingScript->Script = 0;
    // The sound behind the script could still be written, but the script without an ID fails the
    // action as a whole.
    EXPECT_EQ(kXPLActionNoScript, writeAction(L"/").Code);

    // The editors bind a unit and take its ID; a bound script writes the
    // unit's own ID.
    auto* soundEditor = static_cast<CXPLSoundActionOpEditor*>(missingSound->GetEditor());
    ASSERT_NE(nullptr, soundEditor);
    EXPECT_EQ(0, soundEditor->SetSound(pageSound->GetSound()));
    EXPECT_EQ(31, missingSound->Sound);
    EXPECT_EQ(pageSound->GetSound(), missingSound->GetSound());
    // Setting null undoes both halves of the binding, the unit and the stored ID. An ID left
    // behind would still be written, as the unbound sound 36 showed.
    EXPECT_EQ(0, soundEditor->SetSound(nullptr));
    EXPECT_EQ(0, missingSound->Sound);
    EXPECT_EQ(nullptr, missingSound->GetSound());
    auto* scriptEditor = static_cast<CXPLRunScriptActionOpEditor*>(missingScript->GetEditor());
    EXPECT_EQ(0, scriptEditor->SetScript(script33->GetScript()));
    EXPECT_EQ(33, missingScript->Script);
    missingScript->Script = 99;  // the stored ID is not what is written
    // The unit's 33 must win over the 99 just stored. This is the counterpart of the unbound
    // script above, which wrote its stored 34.
    EXPECT_NE(std::string::npos,
              WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) { return scriptEditor->Write(writer, 16, 259); })
                  .Text.find("<Script>33</Script>"));
}

// ---- A copy into another document -------------------------------------------------------

TEST(MediaActionsCopy, ACopyIntoAnotherDocumentRenumbersTheUnitsItNames)
{
    OperationsFixture source;
    CXPLActionEditor* action = source.Action;
    auto* sound = OperationsFixture::EditorOf<CXPLSoundActionOpEditor>(action->AddSoundOperation(), kXEKIIDActionSoundEditor);
    // The IDs are set without any units behind them, so the renumbering has to work from the
    // numbers alone.
    sound->GetOperation()->Sound = 31;
    auto* movie = OperationsFixture::EditorOf<CXPLMovieActionOpEditor>(action->AddMovieOperation(), kXEKIIDActionMovieEditor);
    movie->GetOperation()->Movie = 32;
    auto* script = OperationsFixture::EditorOf<CXPLRunScriptActionOpEditor>(action->AddRunScriptOperation(),
                                                                            kXEKIIDActionRunScriptEditor);
    script->GetOperation()->Script = 33;
    auto* set = OperationsFixture::EditorOf<CXPLSetActionOpEditor>(action->AddSetOperation(), kXEKIIDActionSetEditor);
    // The 7 is left out of the table of old IDs further down, while 41 and 42 are in it. One
    // record thus covers both outcomes.
    const int64_t ids[] = {41, 42, 7};
    XPL_SETATTRIBUTEINFO info;
    // An attribute is added by its code, and the operation stores the name that goes with it. The
    // copy below is described with the name "Alpha".
    info.AttributeCode = 0x00041FFF;
    info.Value = L"0.5";
    info.RefIDs = ids;
    info.RefIDCount = 3;
    ASSERT_EQ(0, set->AddAttribute(&info));
    auto* line = OperationsFixture::EditorOf<CXPLTimeLineActionOpEditor>(action->AddTimeLineOperation(),
                                                                         kXEKIIDActionTimeLineEditor);
    line->SetTimeLineRef(50);

    OperationsFixture target;
    // New IDs start after the maximum set here. Added in this order, 31 becomes 101, 32 becomes
    // 102, 33 becomes 103, 41 becomes 104, 42 becomes 105 and 50 becomes 106. Another order of
    // adding would change the expected lines.
    CXPLIDRemapTable* table = target.Context.SetMaxUnitID(100);
    for (int64_t old : {31, 32, 33, 41, 42, 50})
        table->Add(old);
    ASSERT_EQ(0, target.ListEditor()->CopyFrom(&source.List, &target.Context, nullptr));
    // The target's fixture has already made one action, and the copy is added behind it. That
    // first action has no operations and so gives no line in the description.
    ASSERT_EQ(2u, target.List.GetActionCount());
    const std::vector<std::string> copied = DescribeList(&target.List, 16, 259, false);
    const std::vector<std::string> expected = {
        "kind 5 volume 100 sync 0 repeat 0 sound 101",
        "kind 6 movie 102 op 0",
        "kind 9 refresh 0 script 103",
        // An ID that was not carried over stays as it is.
        "kind 11 [Alpha 0.5 ids 104 105 7]",
        "kind 12 ref 106 message 0",
    };
    EXPECT_EQ(expected, copied);
    // The source keeps its own numbers.
    EXPECT_EQ(31, sound->GetOperation()->Sound);
    // The old numbers are read through the source's own operations, so a copy that shared them
    // with the target would be noticed here.
    EXPECT_EQ(50, line->GetOperation()->GetTimeLineRef());
}

}  // namespace
