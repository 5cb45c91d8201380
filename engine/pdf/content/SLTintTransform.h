// The parts that Separation and DeviceN spaces share: an alternate space
// and a tint transform, made from elements 2 and 3 of the space's array,
// and the run of the transform into the working buffer.
#pragma once

#include "pdf/content/PDFFunction.h"
#include "pdf/content/SLColorSpace.h"

#include <memory>

// Makes the alternate (element 2) and the tint transform (element 3); false
// when either cannot be made or the transform has more outputs than the
// working buffer holds.
bool SLCreateTintParts(COLArray* array, int32_t depth, CPDFFunctionBudget& budget,
                       std::unique_ptr<CSLColorSpace>& alternate,
                       std::unique_ptr<CPDFFunction>& tint);
// Evaluates the transform on the space's count components (padded with
// zeros to the transform's inputs) into a buffer of kSLColorMaxComps
// values, zeros where the transform writes nothing.
void SLRunTintTransform(const CPDFFunction& tint, const double* values, int32_t count,
                        double* buffer);
