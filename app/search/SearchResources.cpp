// Texts and pictures of the "SearchResources" bundle and of the application
// bundle.
#include "search/SearchResources.h"

#include <string>

#include "core/Text.h"

namespace app::search {

// Each lookup finds its bundle again by name and keeps nothing between calls. The picture lookups
// go from bundle to path to image and return null at the first step that fails.
std::optional<plat::Bundle> SearchResourcesBundle() { return plat::Bundle::named(kSearchResourcesBundleName); }

plat::Str LocalizedSearchString(std::string_view key) {
    // Made before the bundle lookup because both exits need it: returned as it is without a
    // bundle, passed to the table lookup as the default with one.
    plat::Str fallback = plat::str::fromUtf8(key);
    auto bundle = SearchResourcesBundle();
    if (!bundle) return fallback;
    return bundle->localizedStringForKeyValueTable(key, fallback, {});
}

std::shared_ptr<const plat::Image> SearchResourceImage(std::string_view name) {
    auto bundle = SearchResourcesBundle();
    if (!bundle) return nullptr;
    auto path = bundle->pathForResourceOfType(name, "png");
    if (!path) return nullptr;
    return plat::Image::fromFile(*path);
}

std::shared_ptr<const plat::Image> MainBundleImage(std::string_view fileName) {
    auto bundle = plat::Bundle::named(kMainBundleName);
    if (!bundle) return nullptr;
    auto path = bundle->pathForResourceOfTypeInDirectory(fileName, {}, kMainBundleImagesFolder);
    if (!path) return nullptr;
    return plat::Image::fromFile(*path);
}

}  // namespace app::search
