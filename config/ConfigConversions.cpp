/*
 * Turns text settings, possibly read from zero-padded buffers, into the numbers and flags the
 * engine takes. Every function first cuts its input at the first zero byte. It then parses digits
 * with Decimal, compares a fixed prefix, or maps the two CP949 choice words to a three-way result
 * that the pad and touch flags translate.
 */
#include "config/ConfigConversions.h"

#include "platform/Cp949.h"

#include <limits>
#include <string>

namespace {

const std::string& NotUsedText()
{
    // Kept as CP949 bytes so it compares directly with the stored setting; in CP949 each of these
    // Hangul syllables takes two bytes, hence the 8- and 4-byte prefix lengths tested below.
    static const std::string text = CCp949::FromUtf8("사용안함");
    return text;
}

const std::string& UsedText()
{
    static const std::string text = CCp949::FromUtf8("사용");
    return text;
}

std::string_view UpToZero(std::string_view s)
{
    std::size_t zero = s.find('\0');
    return zero == std::string_view::npos ? s : s.substr(0, zero);
}

// -1 for "사용안함", 1 for "사용", 0 for anything else.
int UseChoice(std::string_view text)
{
    text = UpToZero(text);
    // The longer word is tested first because it begins with the same two syllables as the shorter
    // one and would otherwise read as 1.
    if (text.size() >= 8 && text.substr(0, 8) == NotUsedText())
        return -1;
    if (text.size() >= 4 && text.substr(0, 4) == UsedText())
        return 1;
    return 0;
}

} // namespace

std::int64_t CConfigConversions::Decimal(std::string_view text)
{
    text = UpToZero(text);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    const std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    // Digits accumulate and clamp at 2147483647, so "99999999999" gives 2147483647 and "  -12ab"
    // gives -12; the clamp comes before negation, so the most negative result is -2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            value = limit;
    }
    return negative ? -value : value;
}

int CConfigConversions::PortNumberFromName(std::string_view name)
{
    name = UpToZero(name);
    if (name.size() < 3 || name.substr(0, 3) != "COM")
        return 0;
    // "COM" alone or "COMx" leaves Decimal nothing to parse, so the result is 0.
    return static_cast<int>(Decimal(name.substr(3)));
}

int CConfigConversions::PortNumberSkippingPrefix(std::string_view name)
{
    name = UpToZero(name);
    if (name.size() <= 3)
        return 0;
    return static_cast<int>(Decimal(name.substr(3)));
}

std::uint16_t CConfigConversions::ListeningPort(std::string_view slnetport)
{
    slnetport = UpToZero(slnetport);
    if (slnetport.size() < 2)
        return 0;
    // Only the first two characters count, so "03" and "03xyz" both give 10003.
    const std::string_view two = slnetport.substr(0, 2);
    if (two == "01") return 10001;
    if (two == "02") return 10002;
    if (two == "03") return 10003;
    if (two == "04") return 10004;
    return 0;
}

char CConfigConversions::PadFlag(std::string_view text)
{
    switch (UseChoice(text)) {
    case -1: return '0';
    case 1: return '1';
    default: return ' ';
    }
}

int CConfigConversions::TouchFlag(std::string_view text, int previous)
{
    switch (UseChoice(text)) {
    case -1: return 0;
    case 1: return 1;
    default: return previous;
    }
}

std::int32_t CConfigConversions::NoSignatureAmount(std::string_view nocvm)
{
    // The dialog stores one digit; a longer hand-written value must not overflow.
    std::int64_t amount = Decimal(nocvm) * 10000;
    if (amount > std::numeric_limits<std::int32_t>::max()) amount = std::numeric_limits<std::int32_t>::max();
    if (amount < std::numeric_limits<std::int32_t>::min()) amount = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(amount);
}
