// Runs part of a test under a locale whose decimal separator is a comma, as an
// application may set one; the engine's number text must not change with it.
// scripts/install-deps.sh makes the de_DE.UTF-8 locale; where it is missing
// the tests that need it are skipped with kCommaLocaleMissing.
#pragma once

#include <clocale>
#include <cstring>
#include <string>

namespace testsupport {

constexpr const char* kCommaLocaleMissing =
    "the de_DE.UTF-8 locale is not installed (scripts/install-deps.sh generates it)";

// Sets LC_ALL to de_DE.UTF-8 for the lifetime of the object and puts the
// locale that was there back afterwards.
class ScopedCommaLocale {
public:
    ScopedCommaLocale()
    {
        if (const char* current = std::setlocale(LC_ALL, nullptr))
            m_previous = current;
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
            if (std::setlocale(LC_ALL, name)) {
                m_active = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
                break;
            }
        }
    }
    ~ScopedCommaLocale() { std::setlocale(LC_ALL, m_previous.empty() ? "C" : m_previous.c_str()); }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    // True when the comma locale is in force.
    bool Active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

}  // namespace testsupport
