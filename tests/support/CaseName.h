#pragma once

#include <cctype>
#include <string>

namespace testsupport {

// A test name from a case's description in words: "a negative debit" is ANegativeDebit.
inline std::string caseName(const char* description)
{
    std::string name;
    bool capital = true;
    for (const char* c = description; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            capital = true;
            continue;
        }
        name += capital ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        capital = false;
    }
    return name;
}

} // namespace testsupport
