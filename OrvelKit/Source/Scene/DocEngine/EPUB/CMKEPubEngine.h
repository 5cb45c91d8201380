// CMKEPubEngine: the SDK's engine of EPUB books. It opens nothing yet: its open
// answers 0 (the book could not be opened), and every other request gets
// the base engine's neutral answer.
#pragma once

#include "Scene/DocEngine/CMKDocEngine.h"

class CMKEPubEngine : public CMKDocEngine {
public:
    CMKEPubEngine() = default;
    ~CMKEPubEngine() override;

    int32_t openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) override;
};
