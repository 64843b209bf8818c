#pragma once

// The "UnicodeNoCase" collation: text compared once both sides are case
// folded as Unicode folds them (ICU's full folding), the way fontconfig
// matches names; SQLite's NOCASE and LIKE fold ASCII letters only, so that
// "CAFÉ SANS" would not find "Café Sans". Text that is not valid UTF-8 is
// compared as its bytes. Registered on every connection; any thread.

#include <string>

struct sqlite3;

namespace GSqliteCaseFolding
{
extern const char* const kCollationName;

// The folded text; text that is not valid UTF-8 as it is.
std::string Fold(const std::string& text);
// SQLite's result code.
int Register(sqlite3* db);
}  // namespace GSqliteCaseFolding
