// The platform's file picker: asks the user for a file and answers its path.
// `current()` is Env::current().makeFilePicker's picker, else the desktop
// shell's chooser limited to images, which is supported only where the
// shell has a display (never headless).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/Task.h"

namespace plat::tk {

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // Gets the picker ready; called once before it is used.
    virtual void Initialize() {}
    // Whether a picker exists here.
    virtual bool IsSupported() = 0;
    // The picked file's path; nullopt when the user cancelled. Completes on
    // main.
    virtual Task<std::optional<std::string>> Pick() = 0;

    static std::shared_ptr<FilePicker> current();
};

}  // namespace plat::tk
