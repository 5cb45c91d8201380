// ISLBlendOutput, the blend-mode operation of the PDF output system, which is
// all the blend-mode helpers drive. The PDF output system of the rendering
// back end offers the same operation.
#pragma once

#include <cstdint>

class ISLBlendOutput {
public:
    virtual ~ISLBlendOutput() = default;
    // Sets the blend mode of the following drawing: 0 normal, 2 to 12 as
    // the graphics state numbers them.
    virtual void SetBlendMode(int32_t mode) = 0;
};
