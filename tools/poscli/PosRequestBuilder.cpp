#include "tools/poscli/PosRequestBuilder.h"

#include "platform/Cp949.h"

#include <stdexcept>

std::string CPosRequestBuilder::Build(const std::string& code, const std::map<std::string, std::string>& values)
{
    const CPosLayout* layout = CPosLayouts::RequestFor(code);
    if (layout == nullptr)
        throw std::invalid_argument("unknown request code '" + code + "' (use --raw for other bytes)");
    std::string request(layout->size, ' ');
    request.replace(0, 2, code.substr(0, 2));
    for (const auto& [key, utf8] : values) {
        const CPosField* field = layout->Find(key);
        if (field == nullptr || key == "code")
            throw std::invalid_argument("the " + std::string(layout->title) + " has no field '" + key + "'");
        const std::string value = CCp949::FromUtf8(utf8);
        if (value.size() > field->width)
            throw std::invalid_argument("'" + key + "' is wider than its " + std::to_string(field->width) + " bytes");
        std::string cell = field->numeric ? std::string(field->width - value.size(), '0') + value
                                          : value + std::string(field->width - value.size(), ' ');
        request.replace(field->offset, field->width, cell);
    }
    return request;
}
