/*
 * Converts text between UTF-8 and CP949 through iconv, opening a fresh conversion descriptor on
 * each call; a byte that does not convert is replaced and conversion carries on after it.
 */
#include "platform/Cp949.h"

#include <cerrno>
#include <iconv.h>

namespace {

class CIconv {
public:
    CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CIconv() { if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd); }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    // Converts the whole input; an unconvertible sequence is replaced and skipped.
    std::string Convert(std::string_view in, std::string_view replacement, std::size_t skip)
    {
        std::string out;
        // When iconv_open failed, the input comes back unchanged and unconverted.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return std::string(in);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[256];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof(buffer);
            std::size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, sizeof(buffer) - dstLeft);
            if (rc != static_cast<std::size_t>(-1))
                continue;
            // The 256-byte buffer filled up; what it held was already appended, so the loop just
            // continues with the rest of the input.
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (truncated sequence): replace and move on.
            out.append(replacement);
            // Skips `skip` bytes but never past the end, then resets the conversion state so the
            // next call starts clean.
            std::size_t n = skip < srcLeft ? skip : srcLeft;
            src += n;
            srcLeft -= n;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

} // namespace

std::string CCp949::FromUtf8(std::string_view utf8)
{
    CIconv conv("CP949", "UTF-8");
    return conv.Convert(utf8, "?", 1);
}

std::string CCp949::ToUtf8(std::string_view cp949)
{
    CIconv conv("UTF-8", "CP949");
    return conv.Convert(cp949, "\xEF\xBF\xBD", 1);
}
