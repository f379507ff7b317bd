/*
 * Turns a signature image into the length-prefixed record laid out in CSignatureCodec, and turns
 * such a record back into an image. Encoding builds the block data once per map width, each with a
 * copy that may have 0x00 and 0xFF exchanged. ChooseFrom sizes every candidate in a scratch
 * buffer, and WriteRecord writes the winner into the caller's record. Decoding starts with
 * ReadHeader, which checks the lengths and the check byte, then slices or expands the data and
 * paints it through the map into a local image. RecordFields supplies every offset to both
 * directions.
 */
#include "engine/host/SignatureCodec.h"

#include <algorithm>
#include <array>

#include "engine/host/SignatureCompression.h"

namespace {

// The record's fields in order. The map is 4 bytes (narrow) or 2 (wide); the fields after
// it move with it.
struct RecordFields {
    // Bytes taken by the block map, 4 narrow or 2 wide; every offset from the data length onward
    // is derived from it.
    std::size_t mapWidth;

    static constexpr std::size_t kLengthAt = 0;
    static constexpr std::size_t kLengthWidth = 2;
    static constexpr std::size_t kFlagsAt = 2;
    static constexpr std::size_t kMapAt = 3;
    static constexpr std::size_t kDataLengthWidth = 2;
    static constexpr std::size_t kCheckWidth = 1;

    constexpr std::size_t DataLengthAt() const noexcept { return kMapAt + mapWidth; }
    constexpr std::size_t DataAt() const noexcept { return DataLengthAt() + kDataLengthWidth; }
    // B counts everything from the flags to the end of the data.
    constexpr std::size_t BodyOverhead() const noexcept { return DataAt() - kFlagsAt; }
    // Whole record length for a given number of data bytes, check byte included. RecordSize(0) is
    // the smallest record, 10 bytes narrow or 8 wide, and WriteRecord uses it as its lower bound.
    constexpr std::size_t RecordSize(std::size_t dataBytes) const noexcept { return DataAt() + dataBytes + kCheckWidth; }
};

constexpr RecordFields kNarrowFields{4};
constexpr RecordFields kWideFields{2};
// Pins the derived offsets to the documented layout, so a changed width or field order fails to
// compile instead of shifting records.
static_assert(kNarrowFields.DataLengthAt() == 7 && kNarrowFields.DataAt() == 9 && kNarrowFields.BodyOverhead() == 7);
static_assert(kWideFields.DataLengthAt() == 5 && kWideFields.DataAt() == 7 && kWideFields.BodyOverhead() == 5);

constexpr RecordFields FieldsFor(bool wide) noexcept
{
    return wide ? kWideFields : kNarrowFields;
}

// Big-endian read of width bytes; callers must keep at + width inside bytes. With width 2 and
// bytes 0x01 0x2C the result is 300.
std::size_t ReadNumber(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) noexcept
{
    std::size_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | bytes[at + i];
    return value;
}

// Big-endian write of the low width bytes of value; higher bytes are dropped, which is why
// WriteRecord checks the body length against 0xFFFF first.
void WriteNumber(std::span<std::uint8_t> bytes, std::size_t at, std::size_t width, std::size_t value) noexcept
{
    for (std::size_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

std::uint8_t Xor(std::span<const std::uint8_t> bytes) noexcept
{
    std::uint8_t check = 0;
    for (std::uint8_t byte : bytes)
        check ^= byte;
    return check;
}

// Compression and decompression must get the same value for a layout, or method-4 groups fall out
// of step.
std::size_t MaskBytes(CSignatureBlocks::Layout layout) noexcept
{
    // One method-4 group per block: 2, 4 (half-height) or 4, 8 (full-height) mask bytes.
    return layout.BlockBytes() / 8;
}

// Block data of one layout, prepared for compression (swapped when that helps).
struct Prepared {
    CSignatureBlocks::Layout layout;
    CSignatureBlocks::Data blocks;
    // Copy that Prepare may swap in place; blocks keeps the plain bytes because stored records
    // carry those.
    std::array<std::uint8_t, CSignatureBlocks::kMaxDataBytes> toCompress{};
    bool swapped = false;

    std::span<const std::uint8_t> Stored() const noexcept { return std::span(blocks.bytes).first(blocks.size); }
    std::span<const std::uint8_t> ToCompress() const noexcept { return std::span(toCompress).first(blocks.size); }
};

using Rows = std::array<std::uint8_t, CSignatureImage::kSize>;

// ShouldSwap looks at the plain bytes. When 0x00 is at least as common as 0xFF, the copy is
// swapped, because every method shortens 0xFF: methods 1-3 as runs, method 4 by leaving it out.
void Prepare(const Rows& rows, CSignatureBlocks::Layout layout, Prepared& out) noexcept
{
    out.layout = layout;
    out.blocks = CSignatureBlocks::Build(rows, layout);
    std::copy_n(out.blocks.bytes.begin(), out.blocks.size, out.toCompress.begin());
    out.swapped = CSignatureCompression::ShouldSwap(out.Stored());
    if (out.swapped)
        CSignatureCompression::SwapZeroAndFull(std::span(out.toCompress).first(out.blocks.size));
}

// Returns the record length B + 3, or 0 when record is too small, the compressed data does not
// fit, or B passes 0xFFFF. The data goes in first because B and the flags depend on its size.
// Example: narrow stored with no block data gives B = 7, check byte at 9, length 10.
std::size_t WriteRecord(const Prepared& prepared, int method, std::span<std::uint8_t> record) noexcept
{
    const RecordFields fields = FieldsFor(prepared.layout.wide);
    if (record.size() < fields.RecordSize(0))
        return 0;
    // The data may run up to one byte before the end of record, leaving the last byte for the
    // check byte.
    const std::span<std::uint8_t> dataRoom = record.subspan(fields.DataAt(), record.size() - fields.RecordSize(0));
    std::size_t dataBytes = 0;
    std::uint8_t flags = prepared.layout.halfHeight ? CSignatureCodec::kFlagHalfHeight : 0;
    if (prepared.layout.wide)
        flags |= CSignatureCodec::kFlagWide;
    if (method == CSignatureCodec::kStored) {
        if (prepared.blocks.size > dataRoom.size())
            return 0;
        std::copy_n(prepared.blocks.bytes.begin(), prepared.blocks.size, dataRoom.begin());
        dataBytes = prepared.blocks.size;
    } else {
        const auto compressed = CSignatureCompression::Compress(method, prepared.ToCompress(), MaskBytes(prepared.layout), dataRoom);
        if (!compressed)
            return 0;
        dataBytes = *compressed;
        // Only methods 1-4 reach this point, since Compress refuses the others, so the shifted
        // value stays in bits 4-6.
        flags |= static_cast<std::uint8_t>(CSignatureCodec::kFlagCompressed | (method << CSignatureCodec::kMethodShift));
        if (prepared.swapped)
            flags |= CSignatureCodec::kFlagSwapped;
    }
    const std::size_t body = fields.BodyOverhead() + dataBytes;
    if (body > 0xFFFF)
        return 0;
    WriteNumber(record, RecordFields::kLengthAt, RecordFields::kLengthWidth, body);
    record[RecordFields::kFlagsAt] = flags;
    std::copy_n(prepared.blocks.map.begin(), fields.mapWidth, record.begin() + RecordFields::kMapAt);
    // D is the uncompressed block length, not dataBytes; on decoding it is checked only for stored
    // records.
    WriteNumber(record, fields.DataLengthAt(), RecordFields::kDataLengthWidth, prepared.blocks.size);
    const std::size_t checkAt = fields.DataAt() + dataBytes;
    // The check covers flags, map, D and data, so it is computed last, once all of them are in
    // place.
    record[checkAt] = Xor(record.subspan(RecordFields::kFlagsAt, body));
    return checkAt + RecordFields::kCheckWidth;
}

// Sizes each candidate by its data bytes alone: the block length when stored, the compressed
// length otherwise. Compression goes into scratch, so nothing reaches the caller. Stored never
// fails, so best is always set; a method whose compression fails is skipped.
CSignatureCodec::Choice ChooseFrom(const Prepared (&layouts)[2]) noexcept
{
    std::array<std::uint8_t, CSignatureCompression::MaxCompressedSize(CSignatureBlocks::kMaxDataBytes)> scratch;
    CSignatureCodec::Choice best;
    std::size_t bestSize = SIZE_MAX;
    // Candidate order: narrow stored, narrow 1-4, wide stored, wide 1-4; a strictly
    // smaller size is needed to replace an earlier candidate.
    for (const Prepared& prepared : layouts) {
        for (int method = CSignatureCodec::kStored; method <= CSignatureCompression::kLastMethod; ++method) {
            std::size_t size = prepared.blocks.size;
            if (method != CSignatureCodec::kStored) {
                const auto compressed = CSignatureCompression::Compress(method, prepared.ToCompress(), MaskBytes(prepared.layout), scratch);
                if (!compressed)
                    continue;
                size = *compressed;
            }
            if (size < bestSize) {
                bestSize = size;
                best = {prepared.layout.wide, method};
            }
        }
    }
    return best;
}

} // namespace

// Prepares both layouts exactly as Encode does, so the result matches what Encode would write.
CSignatureCodec::Choice CSignatureCodec::Choose(const CSignatureImage& image, bool halfHeight) noexcept
{
    const Rows rows = image.ToRows(/*inkIsZero=*/false);
    Prepared layouts[2];
    Prepare(rows, {false, halfHeight}, layouts[0]);
    Prepare(rows, {true, halfHeight}, layouts[1]);
    return ChooseFrom(layouts);
}

std::size_t CSignatureCodec::Encode(const CSignatureImage& image, bool halfHeight, std::span<std::uint8_t> record) noexcept
{
    const Rows rows = image.ToRows(/*inkIsZero=*/false);
    Prepared layouts[2];
    Prepare(rows, {false, halfHeight}, layouts[0]);
    Prepare(rows, {true, halfHeight}, layouts[1]);
    const Choice choice = ChooseFrom(layouts);
    return WriteRecord(layouts[choice.wide ? 1 : 0], choice.method, record);
}

std::size_t CSignatureCodec::EncodeAs(const CSignatureImage& image, bool halfHeight, Choice choice,
                                      std::span<std::uint8_t> record) noexcept
{
    if (choice.method < kStored || choice.method > CSignatureCompression::kLastMethod)
        return 0;
    Prepared prepared;
    // Only the requested layout is built, so the record may be larger than Encode's.
    Prepare(image.ToRows(/*inkIsZero=*/false), {choice.wide, halfHeight}, prepared);
    return WriteRecord(prepared, choice.method, record);
}

// The checks run in an order that keeps every read inside record: the length and flags, then that
// B + 3 bytes exist, then the check byte, then that B covers the map and D of the layout the flags
// name. The method is not range-checked here; decompression refuses an unknown one.
std::optional<CSignatureCodec::Header> CSignatureCodec::ReadHeader(std::span<const std::uint8_t> record) noexcept
{
    if (record.size() < RecordFields::kLengthWidth + 1)
        return std::nullopt;
    Header header;
    header.bodyLength = ReadNumber(record, RecordFields::kLengthAt, RecordFields::kLengthWidth);
    // Cannot wrap, since record holds at least 3 bytes here. The test means record.size() >= B +
    // 3, so B = 7 needs 10 bytes.
    if (header.bodyLength < 1 || record.size() - RecordFields::kFlagsAt - RecordFields::kCheckWidth < header.bodyLength)
        return std::nullopt;
    const auto body = record.subspan(RecordFields::kFlagsAt, header.bodyLength);
    if (Xor(body) != record[RecordFields::kFlagsAt + header.bodyLength])
        return std::nullopt;
    header.flags = record[RecordFields::kFlagsAt];
    header.wide = (header.flags & kFlagWide) != 0;
    header.halfHeight = (header.flags & kFlagHalfHeight) != 0;
    header.compressed = (header.flags & kFlagCompressed) != 0;
    header.method = header.compressed ? (header.flags & kMethodMask) >> kMethodShift : kStored;
    header.swapped = (header.flags & kFlagSwapped) != 0;
    const RecordFields fields = FieldsFor(header.wide);
    // Must pass before the map and D are read: a wide record needs B >= 5, a narrow one B >= 7.
    if (header.bodyLength < fields.BodyOverhead())
        return std::nullopt;
    header.map = static_cast<std::uint32_t>(ReadNumber(record, RecordFields::kMapAt, fields.mapWidth));
    header.dataLength = ReadNumber(record, fields.DataLengthAt(), RecordFields::kDataLengthWidth);
    header.dataOffset = fields.DataAt();
    header.storedBytes = header.bodyLength - fields.BodyOverhead();
    return header;
}

// Copies the 1024 page bytes only after a successful decode, so image is untouched on refusal.
int CSignatureCodec::Decode(std::span<const std::uint8_t> record, std::span<std::uint8_t> image) noexcept
{
    if (image.size() < CSignatureImage::kSize)
        return 0;
    CSignatureImage decoded;
    if (Decode(record, decoded) == 0)
        return 0;
    std::copy(decoded.Pages().begin(), decoded.Pages().end(), image.begin());
    return static_cast<int>(CSignatureImage::kSize);
}

int CSignatureCodec::Decode(std::span<const std::uint8_t> record, CSignatureImage& image) noexcept
{
    const auto header = ReadHeader(record);
    if (!header)
        return 0;
    const CSignatureBlocks::Layout layout{header->wide, header->halfHeight};
    // Inside record, because ReadHeader has checked that B + 3 bytes exist and that B covers the
    // data offset.
    const auto storedData = record.subspan(header->dataOffset, header->storedBytes);
    std::array<std::uint8_t, CSignatureBlocks::kMaxDataBytes> expanded;
    std::span<const std::uint8_t> blockData;
    if (!header->compressed) {
        // Stored data is D bytes, all of which must be in the record; the map decides how
        // many of them are painted, so D may be larger than the image needs.
        if (header->dataLength > storedData.size())
            return 0;
        blockData = storedData.first(header->dataLength);
    } else {
        // Compressed data is taken as it expands; D is not consulted. Only the most block
        // data the layout can hold is kept: what expands past it is never painted.
        const auto size = CSignatureCompression::DecompressPrefix(header->method, storedData, MaskBytes(layout),
                                                                  std::span(expanded).first(layout.MaxDataBytes()));
        if (!size)
            return 0;
        // The exchange is its own inverse, so repeating it on the kept prefix restores the bytes
        // the encoder had before swapping.
        if (header->swapped)
            CSignatureCompression::SwapZeroAndFull(std::span(expanded).first(*size));
        blockData = std::span(expanded).first(*size);
    }
    std::array<std::uint8_t, CSignatureBlocks::kMaxMapBytes> map{};
    const RecordFields fields = FieldsFor(header->wide);
    std::copy_n(record.begin() + RecordFields::kMapAt, fields.mapWidth, map.begin());
    CSignatureImage decoded;
    if (!CSignatureBlocks::Paint(layout, std::span(map).first(fields.mapWidth), blockData, decoded))
        return 0;
    // Assigned only after every check, so a refused record leaves image as it was.
    image = decoded;
    return static_cast<int>(CSignatureImage::kSize);
}
