#include "GSqliteCaseFolding.h"

#include <sqlite3.h>
#include <unicode/unistr.h>

#include "GUnicodeCodec.h"

namespace GSqliteCaseFolding
{
const char* const kCollationName = "UnicodeNoCase";

std::string Fold(const std::string& text)
{
    if (!GUnicodeCodec::IsValidUTF8(text.data(), text.size()))
        return text;
    std::string folded;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .foldCase()
        .toUTF8String(folded);
    return folded;
}

namespace
{
int CompareFolded(void*, int aLength, const void* a, int bLength, const void* b)
{
    const std::string foldedA = Fold(std::string(static_cast<const char*>(a), static_cast<size_t>(aLength)));
    const std::string foldedB = Fold(std::string(static_cast<const char*>(b), static_cast<size_t>(bLength)));
    const int order = foldedA.compare(foldedB);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
}  // namespace

int Register(sqlite3* db)
{
    return sqlite3_create_collation(db, kCollationName, SQLITE_UTF8, nullptr, &CompareFolded);
}
}  // namespace GSqliteCaseFolding
