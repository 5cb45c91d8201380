// The framework's version symbols.
#include "FerrylinkVersion.h"

extern "C" {
// Defines the framework's version number and version string with C names and default symbol
// visibility.
__attribute__((visibility("default"))) const double FerrylinkVersionNumber = 1.0;
__attribute__((visibility("default"))) const unsigned char FerrylinkVersionString[] =
    "@(#)PROGRAM:Ferrylink  PROJECT:Ferrylink-1\n";
}
