/*
 * Builds a POS request in the layout chosen by its code. It starts from an all-blank buffer of the
 * layout's full length, writes the code into its code field, then writes each given value after
 * converting it to CP949 and checking it against its field's width. Alignment and padding are left
 * to the layout's Write.
 */
#include "tools/poscli/PosRequestBuilder.h"

#include "agent/PosLayouts.h"
#include "platform/Cp949.h"

#include <stdexcept>

std::string CPosRequestBuilder::Build(const std::string& code, const std::map<std::string, std::string>& values)
{
    const CWireLayout* layout = CPosLayouts::RequestFor(code);
    if (layout == nullptr)
        throw std::invalid_argument("unknown request code '" + code + "' (use --raw for other bytes)");
    std::string request(layout->Length(), ' ');
    layout->Write(request.data(), request.size(), "code", code);
    for (const auto& [key, utf8] : values) {
        const SWireField* field = layout->Find(key);
        // The code field cannot be set through values, since it was already written from the code
        // argument.
        if (field == nullptr || key == "code")
            throw std::invalid_argument("the " + std::string(layout->Name()) + " has no field '" + key + "'");
        const std::string value = CCp949::FromUtf8(utf8);
        // Width is checked in CP949 bytes, so a Hangul character counts as two.
        if (value.size() > field->width)
            throw std::invalid_argument("'" + key + "' is wider than its " + std::to_string(field->width) + " bytes");
        layout->Write(request.data(), request.size(), *field, value);
    }
    return request;
}
