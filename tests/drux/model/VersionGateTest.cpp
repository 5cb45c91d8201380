// One set of document and page snippets read with the schema sets 0x00FF,
// 1.0 to 1.4 and 0xFFFF: the diagnostics each set records show every
// version gate of the two parts (unexpected, deprecated and missing nodes).
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "drux/schema/SchemaBuilder.h"

#include <string>

namespace {

using namespace modeltest;

// The order is that of the Expected columns in each case, which are matched by position alone.
constexpr int32_t kVersions[] = {0x00FF,         kXPLVersion1_0, kXPLVersion1_1, kXPLVersion1_2,
                                 kXPLVersion1_3, kXPLVersion1_4, kXPLVersionLast};
// Also the length of Expected. A version added above needs a new column in every case, as a column
// left out would be a null pointer.
constexpr size_t kVersionCount = sizeof kVersions / sizeof kVersions[0];

// What a set recorded: each entry as code and argument, in order; the
// deprecation notices, which the last set records for every node read, only
// as their count.
std::string Summary(TestDocument& test)
{
    CXPLParseLog& log = test.Context().ParseLog;
    std::string out;
    int deprecated = 0;
    for (uint32_t i = 0; i < log.GetCount(); ++i) {
        const XPLParseLogEntry* entry = log.GetLogEntry(i);
        // Only the last set folds these codes into a count. In the other sets they stay in the
        // text, as in 1006:TextColor, because there they mark the few nodes that are really
        // deprecated.
        if (test.Context().Version == kXPLVersionLast &&
            (entry->Code == 1005 || entry->Code == 1006)) {
            ++deprecated;
            continue;
        }
        // Entries are separated by one space, and a code without an argument stands alone: an
        // entry 1010 for StructureRoot followed by a bare 1001 gives "1010:StructureRoot 1001".
        if (!out.empty())
            out += ' ';
        out += std::to_string(entry->Code);
        if (!entry->Argument.IsEmpty())
            out += ':' + druxtest::Text(entry->Argument);
    }
    // The count goes last wherever its notices stood in the log, so their order among the other
    // entries is not checked.
    if (deprecated != 0)
        out.append(out.empty() ? "" : " ").append("deprecated x").append(std::to_string(deprecated));
    return out;
}

struct GateCase {
    const char* Name;
    bool IsPage;
    uint32_t Subset;
    std::string Xml;
    // What the sets 0x00FF, 1.0, 1.1, 1.2, 1.3, 1.4 and 0xFFFF record. Below
    // 1.0 no tree exists: a document's root is refused and the read fails,
    // and a page part is not read at all (the page is empty). In the last
    // set every node read, the frame of the snippet included, is deprecated.
    const char* Expected[kVersionCount];
};

// Every read gets a new document, so its log holds the entries of this snippet alone. The version
// and the subset choose the schema set.
std::string ReadGate(const GateCase& gate, int32_t version)
{
    TestDocument test(version, gate.Subset);
    if (gate.IsPage) {
        // The page's result code is received but not compared: a failed read shows only through
        // what it logged.
        int rc = -1;
        test.LoadPage(gate.Xml, &rc);
    } else {
        test.Load(gate.Xml);
    }
    return Summary(test);
}

TEST(VersionGates, OneSetOfSnippetsReadWithEverySet)
{
    // An empty string expects no entries at all. Code 1003 is an unexpected element, 1002 an
    // unexpected attribute and 1010 a missing element. A gate lies where a code vanishes between
    // columns: TimeLine is unexpected in 1.0 and 1.1 and accepted from 1.2, while TimeLineEx is
    // still refused in 1.2 and accepted from 1.3. StructureRoot in subset 8 works the other way
    // round: it is required from 1.1 on, and its absence also ends the read with 1001.
    const GateCase cases[] = {
        {"document features of 1.1", false, 16,
         DocumentWith("<TemplatePage ID=\"5\" BaseLoc=\"T.xml\"/>",
                      "<PageSections><PageSection Title=\"A\" PageSeqBegin=\"1\" PageSeqEnd=\"1\"/>"
                      "</PageSections>",
                      " Template=\"5\"", "<Forms>Forms.xml</Forms><StructureRoot>S.xml</StructureRoot>"),
         {"1021 1001",
          "1003:TemplatePage 1003:PageSections 1002:Template 1003:Forms 1003:StructureRoot",
          "",
          "",
          "",
          "",
          "deprecated x23"}},
        {"reading modes from 1.2", false, 16,
         DocumentWith("<PreferredReadingMode DefaultType=\"1\"><ReadingMode ScreenSize=\"1\" Type=\"1\"/>"
                      "</PreferredReadingMode>"),
         {"1021 1001",
          "1003:PreferredReadingMode",
          "1003:PreferredReadingMode",
          "",
          "",
          "",
          "deprecated x17"}},
        {"structure root in subset 8", false, 8, DocumentWith(""),
         {"1021 1001",
          "",
          "1010:StructureRoot 1001",
          "1010:StructureRoot 1001",
          "1010:StructureRoot 1001",
          "1010:StructureRoot 1001",
          "1010:StructureRoot 1001 deprecated x12"}},
        {"outline colour and style", false, 16,
         DocumentWith("", "", "",
                      "<Outlines><OutlineElem Title=\"T\" Count=\"2\"><TextColor Index=\"1\"/>"
                      "<TextStyle>1F</TextStyle></OutlineElem></Outlines>"),
         {"1021 1001",
          "",
          "1006:TextColor 1006:TextStyle",
          "1006:TextColor 1006:TextStyle",
          "1006:TextColor 1006:TextStyle",
          "1006:TextColor 1006:TextStyle",
          "deprecated x19"}},
        {"page area without content box", true, 16,
         PageWith("<Area><PhysicalBox>0 0 1 1</PhysicalBox><ApplicationBox>0 0 1 1</ApplicationBox>"
                  "</Area>"),
         {"",
          "1010:ContentBox",
          "1010:ContentBox",
          "",
          "",
          "",
          "deprecated x3"}},
        {"time lines", true, 16,
         PageWith("<TimeLine ID=\"7\"><Animation RefIDList=\"1\" Trigger=\"Click\"/></TimeLine>"
                  "<TimeLineEx ID=\"8\"><Animation RefIDList=\"1\" Trigger=\"Click\"/></TimeLineEx>"),
         {"",
          "1003:TimeLine 1003:TimeLineEx",
          "1003:TimeLine 1003:TimeLineEx",
          "1003:TimeLineEx",
          "",
          "",
          "deprecated x10"}},
        {"page object with ID, no boundary, clip matrix", true, 16,
         BlockWith("<PageObject ID=\"3\" BaseRef=\"4\" AnchorName=\"a\"><Clips><Area CTM=\"1 0 0 1 0 0\" "
                   "PageObject=\"5\"/></Clips></PageObject>"),
         {"",
          "1002:ID 1002:CTM 1009:Boundary",
          "",
          "",
          "",
          "",
          "deprecated x12"}},
        {"page block anchor", true, 16, BlockWith("<PageBlock ID=\"2\" AnchorName=\"b\"/>"),
         {"",
          "1002:AnchorName",
          "",
          "",
          "",
          "",
          "deprecated x7"}},
        {"action operations and destinations", true, 16,
         PageWith("<Actions><Action Event=\"Click\"><Goto><Dest Type=\"XYZ\" PageID=\"4\"/></Goto>"
                  "<RunScript><Script>1</Script></RunScript>"
                  "<Set><Attribute Name=\"Alpha\" Value=\"1\" RefIDs=\"3\"/></Set>"
                  "<TimeLine TimeLineRef=\"7\"/></Action></Actions>"),
         {"",
          "1002:PageID 1003:RunScript 1003:Set 1003:TimeLine",
          "1002:PageID 1003:RunScript 1003:Set 1003:TimeLine",
          "1003:Set 1003:TimeLine",
          "",
          "",
          "deprecated x16"}},
    };
    for (const GateCase& gate : cases) {
        for (size_t v = 0; v < kVersionCount; ++v) {
            // The version is printed in decimal, so the set below 1.0 shows as 255 and the last as
            // 65535.
            SCOPED_TRACE(std::string(gate.Name) + ", version word " + std::to_string(kVersions[v]));
            // A mismatch does not stop the loops, so one run shows every gate that moved.
            EXPECT_EQ(gate.Expected[v], ReadGate(gate, kVersions[v]));
        }
    }
}

}  // namespace
