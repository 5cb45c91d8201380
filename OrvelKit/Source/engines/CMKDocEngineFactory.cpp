// The engine factory: the one place that knows the four format engines, so
// that the engine base they derive from includes none of them.
#include <memory>

#include "engines/base/CMKDocEngine.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "engines/epub/CMKEPubEngine.h"
#include "engines/pdf/CMKPDFEngine.h"
#include "engines/txt/CMKTXTEngine.h"

std::shared_ptr<CMKDocEngine> CMKDocEngine::createEngineWithType(int32_t type) {
    std::shared_ptr<CMKDocEngine> engine;
    switch (type) {
        case kDocTypeDRUX: engine = std::make_shared<CMKDRUXEngine>(); break;
        case kDocTypePDF: engine = std::make_shared<CMKPDFEngine>(); break;
        case kDocTypeTXT: engine = std::make_shared<CMKTXTEngine>(); break;
        case kDocTypeEPUB: engine = std::make_shared<CMKEPubEngine>(); break;
        default: return nullptr;
    }
    engine->setDocType(type);
    return engine;
}
