// Reading the calibration entries shared by the CalGray, CalRGB and Lab
// dictionaries.
#pragma once

#include <cstdint>

class COLDict;

// Reads the key's array into out when it has exactly count elements (a
// non-number reads as 0); otherwise out keeps its defaults.
void SLReadFixedNumbers(const COLDict* dict, const char* key, int32_t count, double* out);
// WhitePoint and BlackPoint, each when it is an array of exactly 3 elements.
void SLReadWhiteBlackPoints(const COLDict* dict, double* whitePoint, double* blackPoint);
