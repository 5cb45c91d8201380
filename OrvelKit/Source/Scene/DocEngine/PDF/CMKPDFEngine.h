// CMKPDFEngine: the SDK's engine of PDF files. It opens nothing yet: its open
// answers 0 (the book could not be opened), and every other request gets
// the base engine's neutral answer.
#pragma once

#include "Scene/DocEngine/CMKDocEngine.h"

class CMKPDFEngine : public CMKDocEngine {
public:
    CMKPDFEngine() = default;
    ~CMKPDFEngine() override;

    int32_t openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) override;
};
