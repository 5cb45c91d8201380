// A druxgen book whose page holds an action of every kind and two time
// lines, listed by the render command's actions listing: the statements
// of the description reach the book, the operations their units through
// the page's and the public resources, and the time lines their steps.
#include <gtest/gtest.h>

#include "DruxPageActions.h"
#include "KitTestSupport.h"
#include "RunProgram.h"

#include <string>
#include <vector>

namespace {

// The numbers here and the listing expected below must change together. Units 31 and 202 are
// declared in the page's Res.xml and 33 in Public.xml, while 34 is declared nowhere, so that one
// script is listed as missing. Object 99 is not on the page either, yet its animation must still
// be listed.
const char kActionsBook[] = R"(version 1.3
subset DRUX_Full
document
unit 1
maxid 400
publicres Res/Public.xml
page 1001|Pages/Page_1.xml
pagepart Doc_1/Pages/Page_1.xml
pageres Res.xml
layer Body
block 10
object 11|202|1 0 0 1 20 20
object 12|202|1 0 0 1 60 20
endblock
action page|LMU
goto Type=Fit|PageNum=1
sound 40|true||31
movie 32|Pause
action page|PWS
submit MailAddress|mailto:someone@example.org|name|age
submit Http|https://example.org/form
reset name
runscript true|33
runscript |34
action page|DO
set Alpha|0.5|[11 12]|Ellipse[1].Center|1 2|[12]
timelineop 50|Click
timeline main|50
animation [11 12]|Click
anim simple|From=0|To=1|Duration=1.5|AttributeName=Alpha
animation [12]|Sequence
anim motion|Path=M 0 0 L 10 10|RotateType=Auto
animation [99]|Click
anim color|To=[R #FF #0 #0]|AttributeName=FillColor
timeline ex|51
animation [11]|Sequence
anim set|To=true|AttributeName=Invisible
resource Doc_1/Pages/Res.xml|.
resunit Media|<Audio ID="31" Type="audio/mpeg" IconType="Speaker"><File>a.mp3</File></Audio>
resunit Paths|<Path ID="202" Fill="true" Stroke="false"><Start>0 0</Start><Line>20 0</Line><Line>20 20</Line></Path>
resource Doc_1/Res/Public.xml|.
resunit Scripts|<Script ID="33" LanguageType="JavaScript"><Code>1;</Code></Script>
)";

TEST(PageActionsCommand, ListsEveryKindWithItsUnitsAndTheTimeLinesSteps)
{
    std::vector<druxgen::Book> states;
    // An empty string means the text was accepted; the assertion stops the test before a book is
    // built from a failed parse.
    ASSERT_EQ("", druxgen::Parse(kActionsBook, states));
    druxtest::KitSession kit;
    const std::wstring book = kit.Book(states);

    std::string text;
    std::string error;
    ASSERT_EQ(0, lectrarender::DescribeBookPageActions(book, 1, L"", &text, &error)) << error;
    EXPECT_EQ("action 1 LMU\n"
              "  goto page 1 type 2\n"
              "  sound unit 31 (found) volume 40 synchronous true repeat false\n"
              "  movie unit 32 pause\n"
              "action 2 PWS\n"
              "  submit mail to \"mailto:someone@example.org\" field \"name\" field \"age\"\n"
              "  submit http to \"https://example.org/form\"\n"
              "  reset field \"name\"\n"
              "  run-script unit 33 (found) refresh true\n"
              "  run-script unit 34 (missing) refresh false\n"
              "action 3 DO\n"
              "  set Alpha=\"0.5\" on [11 12] Ellipse[1].Center=\"1 2\" on [12]\n"
              "  time-line 50 click\n"
              "time line 50 (main): 3 animations\n"
              "  animation 1 click on [11 12] simple\n"
              "  animation 2 sequence on [12] motion\n"
              "  animation 3 click on [99] color\n"
              "  step 1 on click duration 0\n"
              "  step 2 on click duration 0\n"
              "time line 51 (further): 1 animations\n"
              "  animation 1 sequence on [11] set\n"
              "  step 1 by itself duration 0\n",
              text);

    // The book has page 1 alone, so page 2 must return this exact code and not 0 with an empty
    // listing.
    EXPECT_EQ(20421133, lectrarender::DescribeBookPageActions(book, 2, L"", &text, &error));

    // The command prints the same listing; --actions takes no picture.
    const std::string path(book.begin(), book.end());
    EXPECT_EQ(0, lectrapdf::RunProgram({LECTRA_RENDER_COMMAND, path, "--page", "1", "--actions"}));
    EXPECT_EQ(2, lectrapdf::RunProgram({LECTRA_RENDER_COMMAND, path, "--page", "1", "--actions", "-o", "x.png"}));
}

TEST(PageActionsCommand, StatementsRefuseWhatTheyCannotPlace)
{
    // This start is valid by itself, so a refusal comes from the lines appended to it. The last
    // case leaves out the page part, which a time line needs.
    const std::string page = "document\npagepart Doc_1/Page_1.xml\n";
    // The cases cover a statement outside its enclosing one (sound without action, animation
    // without timeline, anim without animation), missing fields, unknown words such as "other" and
    // "spin", and an anim attribute without "=".
    for (const std::string& text :
         {page + "sound 1|2\n", page + "action page|ME\nsound 1|2\n", page + "action page|ME\nsubmit Http\n",
          page + "action page|ME\nrunscript 1\n", page + "action page|ME\nset Alpha|1\n", page + "animation [1]|Click\n",
          page + "timeline main\n", page + "timeline other|5\n", page + "timeline main|5\nanim simple|To=1\n",
          page + "timeline main|5\nanimation [1]|Click\nanim spin|To=1\n",
          page + "timeline main|5\nanimation [1]|Click\nanim simple|To\n", std::string("document\ntimeline main|5\n")}) {
        std::vector<druxgen::Book> states;
        const std::string error = druxgen::Parse(text, states);
        // With start position 0, rfind matches only at the front, so this is a prefix test. An
        // accepted text returns an empty error, gives npos and fails here as well.
        EXPECT_EQ(0u, error.rfind("line ", 0)) << text << " gave \"" << error << "\"";
    }
}

}  // namespace
