// The framework's version symbols, as the application reads them.
#pragma once

extern "C" {
// 1.0
extern const double FerrylinkVersionNumber;
// "@(#)PROGRAM:Ferrylink  PROJECT:Ferrylink-1" and a line feed.
extern const unsigned char FerrylinkVersionString[];
}
