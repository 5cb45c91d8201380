// The application's three settings, held for the process: the identity, the
// first server's address and the second (upload) server's address, the texts
// of the catalogue's settings row. `LoadAsync` fills them from the row;
// `CommitAsync` counts its calls and writes the row only at the third one of
// the process (the pages set the three values at start-up and commit after
// each), so later changes stay in memory. Until a page sets an address
// there is none, and nothing is sent to a server.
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
    // The commit that writes the row.
    static constexpr int kWritingCommit = 3;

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
    // Counts the call; at the third writes row 1 with the three values. A
    // failed write is not tried again.
    static plat::Task<void> CommitAsync();

    // Whether `address` may name a server: an http or https address with
    // something after the scheme. Only such addresses are stored or used.
    static bool IsServerAddress(std::string_view address);
};

}  // namespace app
