// Mapping of the graphics state's blend-mode numbers onto the PDF output
// system's blend-mode operation.
//
// Numbers: 1 Normal, 2 Multiply, 3 Screen, 4 Overlay, 5 Darken, 6 Lighten,
// 7 ColorDodge, 8 ColorBurn, 9 HardLight, 10 SoftLight, 11 Difference,
// 12 Exclusion, 13 Hue, 14 Saturation, 15 Color, 16 Luminosity.
#pragma once

#include <cstdint>

class IDPKOutputSystem;

enum : int32_t {
    kSLBlendNormal = 1,
    kSLBlendMultiply = 2,
    kSLBlendExclusion = 12,
    kSLBlendLuminosity = 16,
    kSLOutputBlendNormal = 0,  // the output system's normal mode
};

// Modes 2 to 16 go to the output unchanged, each drawn by its own
// definition; 1 and any other value select normal. A null output is ignored.
void SLApplyBlendMode(int32_t mode, IDPKOutputSystem* out);
// Selects normal.
void SLResetBlendMode(IDPKOutputSystem* out);
