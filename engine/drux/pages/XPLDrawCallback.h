// The optional callback of a page drawing, asked before each content,
// layer, page block and graphic reference whether that level is skipped.
#pragma once

class IXPLDrawCallback {
public:
    virtual ~IXPLDrawCallback() = default;
    virtual bool ShouldSkip() = 0;
};
