// The kit's face of a script unit. So far it offers the query and the
// destructor alone: the reader hands a script out (a RunScript operation's
// unit) but runs none, and the script's values come with its editing.
#pragma once

#include "drux/core/XEKUnknown.h"

class IXEKScript : public IXEKUnknown {};
