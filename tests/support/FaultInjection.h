// Saves that fail or stop at any write, sync, cut or rename of the files in
// one folder: the suites that check a save leaves a book entirely as before
// or entirely as after it share this.
//
// The files in the watched folder (the book and what is written beside it)
// are seen through the file streams the factory makes and the renames of
// the file layer. A failure makes the chosen operation and every later one
// answer an error. A stop is a power cut there: the book is taken as it is
// on the disk at that moment (later writes, cuts, syncs and renames are
// dropped silently, and the book is opened as it was at the stop, whatever
// the save did after it). What reached the disk before depends on the
// syncs: stopped in order, every earlier write did; stopped torn, of the
// writes since the last sync only the newest did (the others are undone,
// the room they added zeroed), and a power cut right after a completed save
// tears it the same way.
//
// One plan at a time: the hooks are process-wide, and tests that use them
// run in one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace faultinject {

// kFailOnce fails the chosen operation alone: the later ones work, as for a
// disk that answered one error.
enum class Fault { kCount, kFail, kFailOnce, kStopInOrder, kStopTorn };

struct Plan {
    std::string folder;  // files directly in it are watched
    bool armed = false;
    Fault fault = Fault::kCount;
    int at = 0;            // the operation that fails or stops, from 1
    int seen = 0;          // operations of the watched files while armed
    std::string book;      // the book's path
    bool stopped = false;  // later operations are dropped
    bool bookAtStop = false;  // the book existed at the stop
    std::vector<uint8_t> bookBytes;  // and held these bytes
};

// The plan the hooks follow.
Plan& CurrentPlan();

// Watches the folder's files while it lives: the file-stream and rename
// hooks are installed and the plan set for the book.
class Watch {
public:
    Watch(const std::string& folder, const std::string& book);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Counts, fails or stops the k-th watched operation from now on.
    void Arm(Fault fault, int at);
    void Disarm();
    int Seen() const;
    bool Stopped() const;
    // After a stop (or to take a power cut right after a completed save):
    // puts the book on disk back as it was at the stop.
    void TakeBookAtStop();
};

// What the disk holds when the power goes now: the book's bytes are kept in
// the plan.
void PowerCut();

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace faultinject
