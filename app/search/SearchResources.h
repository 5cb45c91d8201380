// The search screen's resource bundle "SearchResources": its texts, looked up
// by key with the key as the fallback, and its pictures, looked up by name.
// A missing bundle, text or picture is no error: a text shows its key and a
// picture is null, so an image view stays empty with its frame.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "core/Files.h"
#include "core/Value.h"
#include "ui/Draw.h"

namespace app::search {

inline constexpr std::string_view kSearchResourcesBundleName = "SearchResources";
// The application bundle, whose Images folder holds the pictures the
// settings lists take from outside "SearchResources".
inline constexpr std::string_view kMainBundleName = "Lectra";
inline constexpr std::string_view kMainBundleImagesFolder = "Images";

// The bundle in the current resource root, if it is there.
std::optional<plat::Bundle> SearchResourcesBundle();
// The text for `key` in the bundle's default table; the key itself when the
// bundle or the key is missing.
plat::Str LocalizedSearchString(std::string_view key);
// The bundle's PNG of that name (without its extension); null when missing
// or undecodable.
std::shared_ptr<const plat::Image> SearchResourceImage(std::string_view name);
// A picture of the application bundle by file name with its extension
// ("CloseBtn.png"); null when missing.
std::shared_ptr<const plat::Image> MainBundleImage(std::string_view fileName);

}  // namespace app::search
