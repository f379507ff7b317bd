#pragma once
#include <string>
#include <string_view>

// The system's texts are written in UTF-8 in the sources and travel as CP949 on the
// wire, in records, files and on the pad. Field widths are CP949 byte counts.
class CCp949 {
public:
    // UTF-8 to CP949. Characters CP949 cannot express become '?'.
    static std::string FromUtf8(std::string_view utf8);
    // CP949 to UTF-8 (for windows and for showing records on a terminal).
    // Bytes that are not valid CP949 become U+FFFD.
    static std::string ToUtf8(std::string_view cp949);
};
