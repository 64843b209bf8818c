#include "GErrorCodeRegistry.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <map>

#include "CoreErrorCodes.h"
#include "GErrorCodeTable.h"
#include "GMutex.h"
#include "GScopedLock.h"

namespace
{
typedef GErrorCodeTable::SEntry SErrorCodeEntry;
const auto& kErrorCodeTable = GErrorCodeTable::kEntries;

static_assert(sizeof(kErrorCodeTable) / sizeof(kErrorCodeTable[0]) == 321, "the registry holds 321 codes");

const char* const kUnknownErrorCodeName = "Unknown error code";

// "GFile::kFileNotOpen" -> "File not open."; a run of capitals stays one
// word in capitals ("kBadURLText" -> "Bad URL text.").
std::string SentenceFromName(const std::string& qualifiedName)
{
    const std::string::size_type colons = qualifiedName.rfind("::");
    std::string constant = colons == std::string::npos ? qualifiedName : qualifiedName.substr(colons + 2);
    if (constant.size() > 1 && constant[0] == 'k' && std::isupper(static_cast<unsigned char>(constant[1])))
        constant.erase(0, 1);
    std::string sentence;
    const auto up = [&](std::string::size_type i)
    { return i < constant.size() && std::isupper(static_cast<unsigned char>(constant[i])); };
    for (std::string::size_type i = 0; i < constant.size(); ++i)
    {
        // A capital before a small letter begins a word of small letters;
        // the others belong to a run of capitals.
        const bool beforeSmall = i + 1 < constant.size() && !up(i + 1);
        if (i > 0 && up(i) && (!up(i - 1) || beforeSmall))
            sentence += ' ';
        const char c = constant[i];
        sentence +=
            (i > 0 && up(i) && beforeSmall) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
    }
    if (sentence.empty())
        return sentence;
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence + ".";
}

typedef std::map<TUInt32, std::string> TCodeToNameMap;
typedef std::map<std::string, TUInt32> TNameToCodeMap;

// Builds the map once under the lock; the map is published with release
// ordering after its last insertion and is never freed, so it still answers
// while other statics are destroyed at exit.
template <class TMap, class TFill>
const TMap* GetBuiltMap(std::atomic<const TMap*>& gMap, GMutex& mutex, TFill fill)
{
    const TMap* map = gMap.load(std::memory_order_acquire);
    if (map != nullptr)
    {
        return map;
    }
    GScopedLock lock(mutex, true, new GBlockingLockStrategy());
    map = gMap.load(std::memory_order_acquire);
    if (map == nullptr)
    {
        TMap* built = new TMap();
        try
        {
            for (const SErrorCodeEntry& entry : kErrorCodeTable)
            {
                fill(*built, entry);
            }
        }
        catch (...)
        {
            delete built;
            throw;
        }
        gMap.store(built, std::memory_order_release);
        map = built;
    }
    return map;
}
} // namespace

std::string GetNameForErrorCode(TUInt32 code)
{
    static std::atomic<const TCodeToNameMap*> gMap{nullptr};
    static GMutex mutex;
    const TCodeToNameMap* map = GetBuiltMap<TCodeToNameMap>(
        gMap, mutex, [](TCodeToNameMap& m, const SErrorCodeEntry& e) { m.emplace(e.code, e.name); });
    TCodeToNameMap::const_iterator found = map->find(code);
    return found == map->end() ? std::string(kUnknownErrorCodeName) : found->second;
}

std::string GetDescriptionForErrorCode(TUInt32 code)
{
    // The table's words, made a sentence.
    std::string words = GetWordsForErrorCode(code);
    if (!words.empty())
    {
        words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
        return words + ".";
    }
    const std::string name = GetNameForErrorCode(code);
    const std::string sentence = name == kUnknownErrorCodeName ? std::string() : SentenceFromName(name);
    if (!sentence.empty())
        return sentence;
    char number[16];
    std::snprintf(number, sizeof(number), "0x%08X", static_cast<unsigned int>(code));
    return std::string("An error occurred that has no description (code ") + number + ").";
}

TUInt32 GetErrorCodeForName(const std::string& name)
{
    static std::atomic<const TNameToCodeMap*> gMap{nullptr};
    static GMutex mutex;
    const TNameToCodeMap* map = GetBuiltMap<TNameToCodeMap>(
        gMap, mutex, [](TNameToCodeMap& m, const SErrorCodeEntry& e) { m.emplace(e.name, e.code); });
    TNameToCodeMap::const_iterator found = map->find(name);
    return found == map->end() ? CoreErrorCodes::kUnknownError : found->second;
}

std::string GetWordsForErrorCode(TUInt32 code)
{
    static const struct
    {
        TUInt32 code;
        const char* words;
    } kWords[] = {
#define FM_ERROR_WORDS(ClassName, kConstant, words) {FM_REGISTERED_ERROR_CODE(ClassName, kConstant), words},
#include "GErrorCodeWords.def"
#undef FM_ERROR_WORDS
    };
    for (const auto& entry : kWords)
        if (entry.code == code)
            return entry.words;
    return std::string();
}
