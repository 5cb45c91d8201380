// The program's orderly way out: its workers finish and are joined before
// its static objects are destroyed. A step still running on a queue's
// thread while exit's destructors run reads objects they have already freed
// (a function-static made after the queue goes before the queue's own
// destructor waits for that step), so a program ends main through here.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "core/Runtime.h"

namespace plat {

// On main: runs posted work and waits, up to `limit` of real time, until
// every threaded queue, the worker pool and every registered thread is
// idle; then drops the process-wide single instances (whose queues and the
// worker pool stop and join their threads) and settles once more for what
// their last resumptions started. Work still busy at the limit is asked to
// stop through ExitStopToken and given kExitCancelLimit more. Answers the
// names of what was still busy then, and then drops nothing, since joining
// busy work would wait for it without bound. Work that is queued but not
// started still runs: a record being saved is kept, not dropped. Off main
// the call is refused (Refusal::WrongThread) and names itself as busy.
std::vector<std::string> StopWorkers(Seconds limit);

// Asked to stop once StopWorkers' wait has run out, and fresh again when
// the singletons are reset: blocking work that polls it ends early, as the
// HTTP client's transfers do (with HttpError Cancelled), so that its worker
// can still be joined.
std::stop_token ExitStopToken();

// Main's last step: StopWorkers(limit), then `code`. When work is still
// busy at the limit, it is named in the log and the process ends at once
// with `code`, its standard streams flushed and no static object destroyed,
// since the busy worker may still use them.
int ExitAfterWorkers(int code, Seconds limit);

// How long a program's way out waits for its workers, and then for work it
// asked to stop.
inline constexpr Seconds kExitWorkersLimit{10};
inline constexpr Seconds kExitCancelLimit{2};

}  // namespace plat
