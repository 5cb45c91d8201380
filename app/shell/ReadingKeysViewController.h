// The keys sheet: the keyboard and mouse keys of the reading screen, one row
// a key, shown over the reading screen (F1 or Control+?). Escape or its
// Close button closes it.
//
// Main thread only.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "ui/Controls.h"

namespace app::shell {

// One row of the sheet: the keys, and what they do.
struct ReadingKey {
    std::string_view keys;
    std::string_view action;
};

// Every key the reading screen answers, in the order the sheet lists them.
const std::vector<ReadingKey>& ReadingKeys();

class ReadingKeysViewController : public plat::ViewController {
public:
    static constexpr std::string_view kTitle = "Keys";
    static constexpr std::string_view kCloseTitle = "Close";

    ReadingKeysViewController();

    // The title, the Close button and one row a key; a form sheet's size.
    void viewDidLoad() override;
    // Escape closes the sheet (no other key reaches the reading screen
    // under it: the window keeps them from screens beneath a presented one).
    bool pressKey(const plat::RawEvent& key) override;
    void Close();

    const std::shared_ptr<plat::Button>& closeButton() const { return closeButton_; }

private:
    std::shared_ptr<plat::Button> closeButton_;
};

}  // namespace app::shell
