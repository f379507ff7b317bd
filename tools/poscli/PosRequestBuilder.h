#pragma once
#include <map>
#include <string>

// Builds a POS request from named field values (UTF-8), laid out by the protocol's
// tables: text left-aligned and blank-padded, numbers right-aligned and zero-filled,
// fields not given left blank. Throws std::invalid_argument on an unknown field or a
// value wider than its field.
class CPosRequestBuilder {
public:
    static std::string Build(const std::string& code, const std::map<std::string, std::string>& values);
};
