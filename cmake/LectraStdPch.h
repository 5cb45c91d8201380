// The standard library headers most of the code base includes, precompiled
// once per target when LECTRA_PCH_STD is on: CMakeLists.txt reads the
// #include lines of this file and gives the headers to CMake by name.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
