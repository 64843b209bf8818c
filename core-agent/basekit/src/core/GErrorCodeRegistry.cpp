#include "GErrorCodeRegistry.h"

#include <atomic>
#include <cctype>
#include <map>

#include "CoreErrorCodes.h"
#include "GErrorCodeTable.h"
#include "GMutex.h"
#include "GScopedLock.h"

namespace
{
typedef GErrorCodeTable::SEntry SErrorCodeEntry;
const auto& kErrorCodeTable = GErrorCodeTable::kEntries;

static_assert(sizeof(kErrorCodeTable) / sizeof(kErrorCodeTable[0]) == 324, "the registry holds 324 codes");

const char* const kUnknownErrorCodeName = "Unknown error code";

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

std::string GetSentenceForErrorCode(TUInt32 code)
{
    std::string words = GetWordsForErrorCode(code);
    if (words.empty())
        words = GetWordsForErrorCode(CoreErrorCodes::kError) + " (" + GetNameForErrorCode(code) + ")";
    words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    return words + ".";
}
