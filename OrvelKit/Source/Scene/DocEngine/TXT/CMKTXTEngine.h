// CMKTXTEngine: the SDK's engine of plain-text books. It opens nothing yet: its open
// answers 0 (the book could not be opened), and every other request gets
// the base engine's neutral answer.
#pragma once

#include "Scene/DocEngine/CMKDocEngine.h"

class CMKTXTEngine : public CMKDocEngine {
public:
    CMKTXTEngine() = default;
    ~CMKTXTEngine() override;

    int32_t openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) override;
};
