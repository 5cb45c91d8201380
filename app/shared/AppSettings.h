// The application's three settings, held for the process: the identity, the
// first server's address and the second (upload) server's address, the texts
// of the catalogue's settings row. `LoadAsync` fills them from the row (the
// application's start does, so what a reader stored is there at every later
// start); `CommitAsync` writes the row with the values as they stand, at
// every call, so that no change a page made is lost. Until a page sets an
// address there is none, and nothing is sent to a server.
//
// Beside them, the reader's consent to the report log: off until the reader
// turns it on, held for the process like the three values. Without it no
// entry is written and no report is uploaded.
//
// The operations are started on main; callers that do not wait `detach`
// them (a failure then goes to the log).
#pragma once

#include <string_view>

#include "core/Task.h"
#include "shared/CatalogueRecords.h"

namespace app {

class AppSettings {
public:
    static OptText Identity();
    static void SetIdentity(OptText value);
    static OptText ServerAddress();
    static void SetServerAddress(OptText value);
    static OptText UploadAddress();
    static void SetUploadAddress(OptText value);
    static bool ReportsAllowed();
    static void SetReportsAllowed(bool allowed);

    // Copies the stored row's texts into the three values; without a row
    // they stay as they are.
    static plat::Task<void> LoadAsync();
    // Writes row 1 with the three values as they are at the call. Commits
    // started one after another are written in that order; a failed write
    // is not tried again (the next commit writes the values anew).
    static plat::Task<void> CommitAsync();

    // Whether `address` may name a server: an http or https address with
    // something after the scheme. Only such addresses are stored or used.
    static bool IsServerAddress(std::string_view address);
};

}  // namespace app
