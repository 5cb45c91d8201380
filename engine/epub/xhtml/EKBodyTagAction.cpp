#include "epub/xhtml/EKBodyTagAction.h"

#include "epub/xhtml/E2DBookPageParser.h"


void CEKBodyTagAction::OnTagStart(CE2DBookPageParser&, const wchar_t* const*) const
{
    // The parser adds the body start when it enters the body.
}

void CEKBodyTagAction::OnTagEnd(CE2DBookPageParser& parser) const
{
    parser.FlushCurrent(true, false, false);
    parser.StopDocument();
}
