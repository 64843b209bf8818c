#include "CFLiteBase64.h"

namespace CFLite {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
} // namespace

std::string EncodeBase64(const uint8_t* bytes, size_t count)
{
    std::string out;
    out.reserve((count + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (count - i == 1) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (count - i == 2) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool DecodeBase64(const char* text, size_t length, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> decoded;
    decoded.reserve(length / 4 * 3 + 3);
    uint32_t accumulator = 0;
    size_t digits = 0;
    size_t padding = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (IsBlank(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = ValueOf(c);
        if (v < 0 || padding > 0)
            return false;
        accumulator = (accumulator << 6) | uint32_t(v);
        if (++digits % 4 == 0) {
            decoded.push_back(uint8_t(accumulator >> 16));
            decoded.push_back(uint8_t(accumulator >> 8));
            decoded.push_back(uint8_t(accumulator));
            accumulator = 0;
        }
    }
    size_t tail = digits % 4;
    if (tail == 1 || padding > 2 || (padding > 0 && (tail + padding) % 4 != 0))
        return false;
    if (tail == 2) {
        decoded.push_back(uint8_t(accumulator >> 4));
    } else if (tail == 3) {
        decoded.push_back(uint8_t(accumulator >> 10));
        decoded.push_back(uint8_t(accumulator >> 2));
    }
    out.insert(out.end(), decoded.begin(), decoded.end());
    return true;
}

} // namespace CFLite
