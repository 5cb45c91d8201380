// The framework's version symbols.
#include "FerrylinkVersion.h"

extern "C" {
const double FerrylinkVersionNumber = 1.0;
const unsigned char FerrylinkVersionString[] =
    "@(#)PROGRAM:Ferrylink  PROJECT:Ferrylink-1\n";
}
