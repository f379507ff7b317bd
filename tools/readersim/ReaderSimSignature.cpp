/*
 * Draws signature strokes onto a 128 by 64 pixel picture, packs it into a record that stores only
 * the inked 16 by 16 blocks, and encrypts such records with single DES in ECB mode. Record and
 * Encrypt are independent, and Encrypt accepts any byte string. The define silences OpenSSL's
 * deprecation warnings for the DES functions used here.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "tools/readersim/ReaderSimSignature.h"

#include "platform/SecureWipe.h"

#include <openssl/des.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

using Picture = std::array<std::array<bool, 128>, 64>;

// Points outside the picture are dropped, which clips strokes that run beyond the pad.
void Plot(Picture& picture, int x, int y)
{
    if (x >= 0 && x < 128 && y >= 0 && y < 64)
        picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
}

void Line(Picture& picture, int x0, int y0, int x1, int y1)
{
    // An integer Bresenham line: both endpoints are plotted, and at each step err decides whether
    // x, y or both advance.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Plot(picture, x0, y0);
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

// Reads 16 hexadecimal characters into 8 bytes, with any other character counting as 0.
void Pack(const char* text, DES_cblock& out)
{
    auto nibble = [](char c) -> unsigned {
        if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
        if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
        if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
        return 0;
    };
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(nibble(text[2 * i]) << 4 | nibble(text[2 * i + 1]));
}

}  // namespace

CReaderSimSignature::Bytes CReaderSimSignature::Record(const std::vector<CReaderSimScenario::SStroke>& strokes)
{
    Picture picture{};
    for (const auto& stroke : strokes) {
        for (std::size_t i = 0; i < stroke.points.size(); ++i) {
            const auto [x, y] = stroke.points[i];
            // The first point of a stroke is plotted alone and each later point is joined to the
            // one before, so separate strokes are never joined to each other.
            if (i == 0)
                Plot(picture, x, y);
            else
                Line(picture, stroke.points[i - 1].first, stroke.points[i - 1].second, x, y);
        }
    }
    // Narrow layout: 8 x 4 blocks of 16 x 16 pixels, each kept as 8 coded rows of 2 bytes.
    std::uint8_t map[4] = {};
    Bytes data;
    for (int block = 0; block < 32; ++block) {
        // Blocks run 8 across and 4 down. Block 9 covers x 16..31 and y 16..31, since 9 % 8 = 1
        // and 9 / 8 = 1.
        const int left = (block % 8) * 16, top = (block / 8) * 16;
        std::uint8_t coded[16] = {};
        bool ink = false;
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 16; ++c) {
                // Two pixel rows merge into one coded row, which halves the height.
                const bool on = picture[static_cast<std::size_t>(top + 2 * r)][static_cast<std::size_t>(left + c)]
                    || picture[static_cast<std::size_t>(top + 2 * r + 1)][static_cast<std::size_t>(left + c)];
                if (on) {
                    // Column 0 is bit 7 of the row's first byte, and column 9 lands in the second
                    // byte as 0x40.
                    coded[r * 2 + c / 8] |= static_cast<std::uint8_t>(0x80 >> (c % 8));
                    ink = true;
                }
            }
        }
        if (ink) {
            // Each map byte covers one row of blocks, so block 9 sets 0x40 in map[1]. Only blocks
            // with ink add their 16 bytes.
            map[block / 8] |= static_cast<std::uint8_t>(0x80 >> (block % 8));
            data.insert(data.end(), coded, coded + 16);
        }
    }
    // body counts flags, map, D and data. With one inked block, data is 16 bytes, body is 23 and
    // the record is 26 bytes. With no ink at all, the record is 10 bytes and its check byte equals
    // the flags, 0x01.
    const std::size_t body = data.size() + 7;
    // B (2), flags (half-height, narrow, stored), map (4), D (2), data, check byte.
    Bytes record(body + 3, 0);
    record[0] = static_cast<std::uint8_t>(body >> 8);
    record[1] = static_cast<std::uint8_t>(body & 0xFF);
    record[2] = 0x01;
    std::memcpy(record.data() + 3, map, sizeof(map));
    record[7] = static_cast<std::uint8_t>(data.size() >> 8);
    record[8] = static_cast<std::uint8_t>(data.size() & 0xFF);
    if (!data.empty())
        std::memcpy(record.data() + 9, data.data(), data.size());
    std::uint8_t check = 0;
    // The check XORs everything from the flags byte through the last data byte, leaving out the
    // two length bytes and itself.
    for (std::size_t i = 2; i < body + 2; ++i)
        check ^= record[i];
    record[body + 2] = check;
    return record;
}

CReaderSimSignature::Bytes CReaderSimSignature::Encrypt(const Bytes& record)
{
    DES_cblock kek, wrapped, working;
    Pack("9D3B6E1F0A4C7285", kek);
    Pack("5E1A09C3D47B28F6", wrapped);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&kek, &schedule);
    // The working key is the DES decryption of a wrapped key under a key-encrypting key, and only
    // the working key encrypts the record.
    DES_ecb_encrypt(&wrapped, &working, &schedule, DES_DECRYPT);
    DES_set_key_unchecked(&working, &schedule);

    // The record is zero-padded to a multiple of 8, so 26 bytes become 32 and an empty record
    // stays empty.
    Bytes out((record.size() + 7) / 8 * 8, 0);
    std::memcpy(out.data(), record.data(), record.size());
    for (std::size_t i = 0; i < out.size(); i += 8) {
        DES_cblock block;
        // Each block is copied out first, because every call writes its result back over the same
        // 8 bytes of out.
        std::memcpy(block, out.data() + i, 8);
        DES_ecb_encrypt(&block, reinterpret_cast<DES_cblock*>(out.data() + i), &schedule, DES_ENCRYPT);
    }
    CSecureWipe::Wipe(&schedule, sizeof(schedule));
    CSecureWipe::Wipe(working, sizeof(working));
    return out;
}
