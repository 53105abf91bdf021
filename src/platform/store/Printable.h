#pragma once
#include <string>
#include <string_view>

namespace platform {

// `text` made safe for a log line: valid UTF-8 is kept; control characters and bytes that are
// not valid UTF-8 become \xHH.
std::string Printable(std::string_view text);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace platform
