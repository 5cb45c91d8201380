// Starting and stopping the engine's kits as the SDK's start-up and
// shut-down do. The PDF kit starts over the SDK's working folder (the
// resource bundle's folder, where its fonts, colour table and text tables
// lie) and learns the reader's two default fonts under the names documents
// ask for ("DefaultAnsiFontName", "DefaultGBKFontName"), from the files
// the shared settings name.
#pragma once

#include "core/Value.h"

class CMKKitStartup {
public:
    // Starts the PDF kit (counted: each start needs its stop). An empty
    // folder means the folder of the "OrvelKitResources" bundle. False when
    // the kit could not start.
    static bool startPDFKit(const plat::Str& workingFolder);
    static void stopPDFKit();
};
