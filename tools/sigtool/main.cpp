// sigtool: signature records for integrators. Encodes a 128 x 64 image the way the engine
// does for a screen signature, decodes a pad record into the receipt bitmap, and applies the
// signature cipher, so records on either side of the system can be checked by hand.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/host/SignatureBitmapFile.h"
#include "engine/host/SignatureCipher.h"
#include "engine/host/SignatureCodec.h"
#include "tools/sigtool/SigtoolFiles.h"
#include "tools/sigtool/SigtoolPbm.h"

namespace {

// Exit statuses, as kUsageText states them to the user.
constexpr int kDone = 0;
constexpr int kRefused = 1;   // the data was refused: record, length, image
constexpr int kUsage = 2;     // wrong arguments or a file that cannot be read or written

const char* const kUsageText =
    "usage:\n"
    "  sigtool encode IMAGE.pbm RECORD      128x64 PBM (P4 or P1, black = ink) to the half-height\n"
    "                                       record the encoder chooses among its ten candidates\n"
    "  sigtool encode-as LAYOUT METHOD IMAGE.pbm RECORD [full]\n"
    "                                       the same with one candidate: LAYOUT narrow or wide,\n"
    "                                       METHOD stored, 1, 2, 3 or 4; 'full' for full-height blocks\n"
    "  sigtool decode RECORD IMAGE.bmp      record to the 1086-byte signature bitmap\n"
    "  sigtool decode-pbm RECORD IMAGE.pbm  record to a 128x64 PBM (P4)\n"
    "  sigtool encrypt IN OUT               DES-ECB under the signature working key, zero-padded\n"
    "                                       to a multiple of 8 bytes, as a screen signature is sent\n"
    "  sigtool decrypt IN OUT               the reverse; IN must be a multiple of 8 bytes\n"
    "  sigtool show RECORD                  the record's fields and an ASCII preview of its image\n"
    "exit status: 0 done, 1 data refused (record, length or image), 2 usage or file error\n";

// Prints the problem and the full usage text to stderr.
int Usage(const char* problem)
{
    std::fprintf(stderr, "sigtool: %s\n%s", problem, kUsageText);
    return kUsage;
}

int FileError(const std::string& error)
{
    std::fprintf(stderr, "sigtool: %s\n", error.c_str());
    return kUsage;
}

int Refused(const std::string& why)
{
    std::fprintf(stderr, "sigtool: %s\n", why.c_str());
    return kRefused;
}

// Returns 2 when the file cannot be read and 1 when it is read but is not an acceptable PBM. On
// failure, image is left untouched.
int ReadImage(const std::string& path, CSignatureImage& image)
{
    std::string error;
    const auto file = CSigtoolFiles::Read(path, error);
    if (!file)
        return FileError(error);
    const auto read = CSigtoolPbm::Read(*file, error);
    if (!read)
        return Refused(path + ": " + error);
    image = *read;
    return kDone;
}

// A size of 0 from the encoder is refused with 1. Otherwise only the first size bytes of the
// buffer are written.
int WriteRecord(const std::string& path, const std::vector<std::uint8_t>& record, std::size_t size)
{
    if (size == 0)
        return Refused("the record does not fit");
    std::string error;
    if (!CSigtoolFiles::Write(path, record.data(), size, error))
        return FileError(error);
    return kDone;
}

int Encode(const std::string& in, const std::string& out)
{
    CSignatureImage image;
    if (const int result = ReadImage(in, image); result != kDone)
        return result;
    // The encoder fills this buffer and returns how many bytes it used.
    std::vector<std::uint8_t> record(CSignatureCodec::kMaxRecordSize);
    return WriteRecord(out, record, CSignatureCodec::Encode(image, /*halfHeight=*/true, record));
}

int EncodeAs(const std::string& layout, const std::string& method, const std::string& in, const std::string& out,
             bool halfHeight)
{
    CSignatureCodec::Choice choice;
    // Layout and method are checked before the image is read, so a bad value is a usage error (2)
    // even when the file would also fail.
    if (layout == "narrow" || layout == "wide")
        choice.wide = layout == "wide";
    else
        return Usage(("unknown layout '" + layout + "' (narrow or wide)").c_str());
    if (method == "stored")
        choice.method = CSignatureCodec::kStored;
    else if (method.size() == 1 && method[0] >= '1' && method[0] <= '4')
        choice.method = method[0] - '0';
    else
        return Usage(("unknown method '" + method + "' (stored, 1, 2, 3 or 4)").c_str());
    CSignatureImage image;
    if (const int result = ReadImage(in, image); result != kDone)
        return result;
    // One forced candidate gets three times the buffer Encode gets. A result of 0 is still refused
    // by WriteRecord.
    std::vector<std::uint8_t> record(CSignatureCodec::kMaxRecordSize * 3);
    return WriteRecord(out, record, CSignatureCodec::EncodeAs(image, halfHeight, choice, record));
}

int DecodeRecord(const std::string& path, CSignatureImage& image)
{
    std::string error;
    const auto record = CSigtoolFiles::Read(path, error);
    if (!record)
        return FileError(error);
    // Decode returns 0 when it refuses the record; that is data refused (1), not a file error.
    if (CSignatureCodec::Decode(*record, image) == 0)
        return Refused(path + ": record refused (length, check byte, method or block data do not fit)");
    return kDone;
}

int Decode(const std::string& in, const std::string& out, bool pbm)
{
    CSignatureImage image;
    if (const int result = DecodeRecord(in, image); result != kDone)
        return result;
    if (pbm) {
        const std::string file = CSigtoolPbm::Write(image);
        std::string error;
        return CSigtoolFiles::Write(out, file.data(), file.size(), error) ? kDone : FileError(error);
    }
    // The bitmap writer reports failure with a nonzero result.
    if (CSignatureBitmapFile::Write(out, image) != 0)
        return FileError(out + ": cannot be written");
    return kDone;
}

int Cipher(const std::string& in, const std::string& out, bool encrypt)
{
    std::string error;
    const auto data = CSigtoolFiles::Read(in, error);
    if (!data)
        return FileError(error);
    // Signature lengths are 16-bit; the largest multiple of 8 is 65528.
    constexpr std::size_t kLargest = 0xFFF8;
    if (data->size() > kLargest)
        return Refused(in + ": " + std::to_string(data->size()) + " bytes, a signature holds at most 65528");
    if (!encrypt && data->size() % 8 != 0)
        return Refused(in + ": " + std::to_string(data->size()) + " bytes is not a multiple of 8");
    // The check above keeps the size within 16 bits.
    const auto length = static_cast<std::uint16_t>(data->size());
    // Rounded up to a multiple of 8, so 13 bytes get 16. Decrypt input already is a multiple of 8.
    std::vector<std::uint8_t> result((data->size() + 7) / 8 * 8);
    std::uint16_t size = 0;
    // For empty input the cipher is not called, size stays 0, and an empty output file is written.
    if (length > 0) {
        const auto capacity = static_cast<std::uint16_t>(result.size());
        size = encrypt ? CSignatureCipher::Encrypt(data->data(), length, result.data(), capacity)
                       : CSignatureCipher::Decrypt(data->data(), length, result.data(), capacity);
        if (size == 0)
            return Refused(in + ": refused by the signature cipher");
    }
    return CSigtoolFiles::Write(out, result.data(), size, error) ? kDone : FileError(error);
}

int Show(const std::string& in)
{
    std::string error;
    const auto record = CSigtoolFiles::Read(in, error);
    if (!record)
        return FileError(error);
    const auto header = CSignatureCodec::ReadHeader(*record);
    if (!header)
        return Refused(in + ": record refused (shorter than its length, or wrong check byte)");
    // The length the record declares, printed next to the file's size, so extra trailing bytes
    // show.
    std::printf("record length   %zu of %zu bytes\n", header->bodyLength + 3, record->size());
    std::printf("flags           0x%02X: %s, %s blocks, %s", header->flags, header->wide ? "wide" : "narrow",
                header->halfHeight ? "half-height" : "full-height",
                header->compressed ? "compressed" : "stored");
    if (header->compressed)
        std::printf(" with method %d%s", header->method, header->swapped ? ", 00/FF swapped" : "");
    // The block map is printed as 4 hex digits for a wide layout and 8 for a narrow one.
    std::printf("\nblock map       0x%0*X\n", header->wide ? 4 : 8, header->map);
    std::printf("block data      %zu bytes (%zu in the record)\n", header->dataLength, header->storedBytes);
    CSignatureImage image;
    if (CSignatureCodec::Decode(*record, image) == 0)
        return Refused(in + ": block data refused (method, length or map do not fit)");
    // The border is 64 dashes wide, matching the 64 preview columns.
    std::printf("+%s+\n", std::string(CSignatureImage::kWidth / 2, '-').c_str());
    // Two image rows and two columns per character keep the preview in a terminal.
    for (int y = 0; y < CSignatureImage::kHeight; y += 2) {
        std::string line;
        for (int x = 0; x < CSignatureImage::kWidth; x += 2) {
            // Counts ink among the four pixels of a 2 x 2 cell: none gives ' ', one gives '.', two
            // or three give '+', and all four give '#'.
            const int ink = image.Ink(x, y) + image.Ink(x + 1, y) + image.Ink(x, y + 1) + image.Ink(x + 1, y + 1);
            line += ink == 0 ? ' ' : ink == 1 ? '.' : ink < 4 ? '+' : '#';
        }
        std::printf("|%s|\n", line.c_str());
    }
    std::printf("+%s+\n", std::string(CSignatureImage::kWidth / 2, '-').c_str());
    return kDone;
}

} // namespace

int main(int argc, char** argv)
{
    // argv[0] is left out, so args[0] is the command.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage("no command given");
    const std::string& command = args[0];
    const std::size_t operands = args.size() - 1;
    if (command == "help" || command == "-h" || command == "--help") {
        std::fputs(kUsageText, stdout);
        return kDone;
    }
    // Every command takes an exact operand count.
    auto wants = [&](std::size_t count) { return operands == count; };
    if (command == "encode" && wants(2))
        return Encode(args[1], args[2]);
    // encode-as takes 4 operands, or 5 when the last is the word "full". args[5] is only read when
    // there are 5, and half height holds only with 4.
    if (command == "encode-as" && (wants(4) || (wants(5) && args[5] == "full")))
        return EncodeAs(args[1], args[2], args[3], args[4], /*halfHeight=*/operands == 4);
    if (command == "decode" && wants(2))
        return Decode(args[1], args[2], /*pbm=*/false);
    if (command == "decode-pbm" && wants(2))
        return Decode(args[1], args[2], /*pbm=*/true);
    if (command == "encrypt" && wants(2))
        return Cipher(args[1], args[2], /*encrypt=*/true);
    if (command == "decrypt" && wants(2))
        return Cipher(args[1], args[2], /*encrypt=*/false);
    if (command == "show" && wants(1))
        return Show(args[1]);
    // A known command with the wrong count gets its own message, apart from unknown commands.
    for (const char* known : {"encode", "encode-as", "decode", "decode-pbm", "encrypt", "decrypt", "show"}) {
        if (command == known)
            return Usage(("wrong number of arguments for '" + command + "'").c_str());
    }
    return Usage(("unknown command '" + command + "'").c_str());
}
