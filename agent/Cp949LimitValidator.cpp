/*
 * Counts CP949 bytes for a Qt line edit and cuts CP949 text to a byte limit on character
 * boundaries.
 */
#include "agent/Cp949LimitValidator.h"

#include "platform/Cp949.h"

QValidator::State CCp949LimitValidator::validate(QString& input, int& /*position*/) const
{
    return CCp949::FromUtf8(input.toStdString()).size() <= m_limit ? Acceptable : Invalid;
}

std::string CCp949LimitValidator::Cut(const std::string& cp949, std::size_t limit)
{
    std::size_t end = 0;
    while (end < cp949.size()) {
        // A byte at or above 0x81 starts a two-byte character: with limit 3 and two such
        // characters, end stops at 2.
        const std::size_t step = static_cast<unsigned char>(cp949[end]) >= 0x81 ? 2 : 1;
        if (end + step > limit)
            break;
        end += step;
    }
    return cp949.substr(0, std::min(end, cp949.size()));
}
