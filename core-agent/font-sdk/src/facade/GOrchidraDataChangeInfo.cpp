#include "GOrchidraDataChangeInfo.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFamilyGroupTableDef.h"
#include "GFavoriteTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GFontFaceKeywordTableDef.h"
#include "GFontFaceStyleTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GLogger.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraTombstoneTableDefs.h"

namespace
{
const char* const kLogId = "OrchidraFacade";
typedef GOrchidraDataChangeInfo I;
typedef GOrchidraFacadeConstants K;

// The table of names, built once (the local static's initialisation is
// thread-safe) and only read afterwards. Hashed: every record of a batch
// is looked up, and the names share long prefixes. Keyed by views of the
// table definitions' names, which live as long as the program.
typedef std::unordered_map<std::string_view, I::EDataChangeElement> TElements;
const TElements& ElementsByTable()
{
    static const TElements theMap = {
        {GFamilyGroupTableDef::GetTableName(), I::kDataChangeElement_FamilyGroup},
        {GFavoriteTableDef::GetTableName(), I::kDataChangeElement_Favorite},
        {GFontFaceTableDef::GetTableName(), I::kDataChangeElement_FontFace},
        {GFontWorkgroupTableDef::GetTableName(), I::kDataChangeElement_FontWorkgroup},
        {GFontSetTableDef::GetTableName(), I::kDataChangeElement_FontSet},
        {GFontSmartSetTableDef::GetTableName(), I::kDataChangeElement_FontSmartSet},
        {GFontSmartListTableDef::GetTableName(), I::kDataChangeElement_FontSmartList},
        {GServerUserTableDef::GetTableName(), I::kDataChangeElement_User},
        {GFontFaceSetTableDef::GetTableName(), I::kDataChangeElement_FontFaceSet},
        {GFontFaceWorkgroupTableDef::GetTableName(), I::kDataChangeElement_FontFaceWorkgroup},
        {GFontStyleTableDef::GetTableName(), I::kDataChangeElement_FontStyle},
        {GFontKeywordTableDef::GetTableName(), I::kDataChangeElement_FontKeyword},
        {GFontFoundryTableDef::GetTableName(), I::kDataChangeElement_FontFoundry},
        {GFontClassificationTableDef::GetTableName(), I::kDataChangeElement_FontClassification},
        {GFontFamilyTableDef::GetTableName(), I::kDataChangeElement_FontFamily},
        {GFontFaceStyleTableDef::GetTableName(), I::kDataChangeElement_FontFaceStyle},
        {GFontFaceKeywordTableDef::GetTableName(), I::kDataChangeElement_FontFaceKeyword},
        {GFontWorkgroupUserTableDef::GetTableName(), I::kDataChangeElement_FontWorkgroupUser},
        {GFontWorkgroupUserPermissionsTableDef::GetTableName(), I::kDataChangeElement_FontWorkgroupUserPermissions},
        {GServerTableDef::GetTableName(), I::kDataChangeElement_Server},
        {GFontFaceFoundryTableDef::GetTableName(), I::kDataChangeElement_FontFaceFoundry},
        {GFontFaceClassificationTableDef::GetTableName(), I::kDataChangeElement_FontFaceClassification},
        {GDeletedFontFaceClassificationTableDef::GetTableName(), I::kDataChangeElement_DeletedFontFaceClassification},
        {GDeletedFontFaceFoundryTableDef::GetTableName(), I::kDataChangeElement_DeletedFontFaceFoundry},
        {GDeletedFontFaceStyleTableDef::GetTableName(), I::kDataChangeElement_DeletedFontFaceStyle},
        {GDeletedFontFaceTagTableDef::GetTableName(), I::kDataChangeElement_DeletedFontFaceTag},
    };
    return theMap;
}

// The record's keys and type words, made once: the facade's getters make a
// new text at each call, and every record is read several times.
struct SRecordWords
{
    const std::string name = K::GetDataChangeNameKey();
    const std::string type = K::GetDataChangeTypeKey();
    const std::string primary = K::GetDataChangePrimaryKey();
    const std::string secondary = K::GetDataChangeSecondaryKey();
    const std::string keysChanged = K::GetDataChangeKeysChangedKey();
    const std::string add = K::GetDataChangeValue_Add();
    const std::string update = K::GetDataChangeValue_Update();
    const std::string remove = K::GetDataChangeValue_Delete();
};
// Never destroyed: a record may still be read while the program exits.
const SRecordWords& Words()
{
    static const SRecordWords* const words = new SRecordWords();
    return *words;
}

// The value under the key: kNotFound (logged at missingLevel) when absent.
TUInt32 FindValue(const boost::shared_ptr<GKVTree>& record, const std::string& key, GLogger::LoggingLevel missingLevel,
                  const GValue*& value)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, record.get(), CoreErrorCodes::kNullPointer);
    value = record->GetValuePtrForKey(key);
    CHK_NULL(missingLevel, kLogId, value, CoreErrorCodes::kNotFound);
    return CoreErrorCodes::kSuccess;
}

// The text under the key: a std::string_view (valid while the record is
// unchanged) or a std::string copy.
template <class TText>
TUInt32 ReadText(const boost::shared_ptr<GKVTree>& record, const std::string& key, GLogger::LoggingLevel missingLevel,
                 TText& text)
{
    const GValue* value = nullptr;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, FindValue(record, key, missingLevel, value));
    if constexpr (std::is_same_v<TText, std::string_view>)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, value->GetUTF8StringView(text, 0));
    else
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, value->GetUTF8StringValue(text, 0));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

namespace
{
// Whether the two texts of the same size are equal. Keys and type words
// are a few bytes: they are compared as two words that may overlap, in
// place of a library call. Inlined: it is called for every key of every
// record.
template <typename TWord>
[[gnu::always_inline]] inline bool SameWords(const char* a, const char* b, size_t size)
{
    TWord a1, b1, a2, b2;
    std::memcpy(&a1, a, sizeof(TWord));
    std::memcpy(&b1, b, sizeof(TWord));
    std::memcpy(&a2, a + size - sizeof(TWord), sizeof(TWord));
    std::memcpy(&b2, b + size - sizeof(TWord), sizeof(TWord));
    return a1 == b1 && a2 == b2;
}

[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, size_t size)
{
    if (size >= 8 && size <= 16)
        return SameWords<std::uint64_t>(a, b, size);
    if (size >= 4 && size < 8)
        return SameWords<std::uint32_t>(a, b, size);
    return std::memcmp(a, b, size) == 0;
}

[[gnu::always_inline]] inline bool Is(std::string_view text, std::string_view word)
{
    return text.size() == word.size() && SameBytes(text.data(), word.data(), text.size());
}

bool FindElement(std::string_view tableName, I::EDataChangeElement& element)
{
    // A batch's records mostly name one table: the last one found is
    // compared first. It views a name of the table, which lives as long as
    // the program.
    // Any thread may change it: every value it takes is an entry of the
    // table, which is never changed.
    static std::atomic<const TElements::value_type*> sLast{nullptr};
    const TElements::value_type* const last = sLast.load(std::memory_order_relaxed);
    if (last != nullptr && Is(tableName, last->first))
    {
        element = last->second;
        return true;
    }
    const TElements& elements = ElementsByTable();
    const auto found = elements.find(tableName);
    if (found == elements.end())
        return false;
    sLast.store(&*found, std::memory_order_relaxed);
    element = found->second;
    return true;
}

TUInt32 ElementOfTable(std::string_view tableName, I::EDataChangeElement& element)
{
    if (!FindElement(tableName, element))
    {
        GLogger::GetSharedInstance().LogString("elementStr not found = %s", std::string(tableName).c_str());
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
    }
    return CoreErrorCodes::kSuccess;
}

// The type of a type word, as GetTypeOfChange reads it.
bool FindType(std::string_view word, I::EDataChangeType& type)
{
    const SRecordWords& words = Words();
    if (Is(word, words.add))
        type = I::kDataChangeType_Add;
    else if (Is(word, words.update))
        type = I::kDataChangeType_Update;
    else if (Is(word, words.remove))
        type = I::kDataChangeType_Delete;
    else
        return false;
    return true;
}

// A single text, read without the getters' logging.
bool QuietText(const GValue& value, std::string_view& text)
{
    return value.GetValueType() == GValue::kValueType_string && value.GetCount() > 0 &&
           value.GetUTF8StringView(text, 0) == CoreErrorCodes::kSuccess;
}

// A signed number passed out in its 32 bits, as GetDataChangeValueForKey
// reads it.
bool QuietNumber(const GValue& value, TUInt32& number)
{
    int read = 0;
    if (value.GetValueType() != GValue::kValueType_long || value.GetCount() == 0 ||
        value.GetLongValue(read, 0) != CoreErrorCodes::kSuccess)
        return false;
    number = static_cast<TUInt32>(read);
    return true;
}
}  // namespace

TUInt32 GOrchidraDataChangeInfo::ConvertStringToDataChangeElement(const std::string& tableName,
                                                                  EDataChangeElement& element)
{
    return ElementOfTable(tableName, element);
}

TUInt32 GOrchidraDataChangeInfo::GetTypeOfChange(EDataChangeType& type) const
{
    std::string_view word;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadText(mRecord, Words().type, GLogger::kLoggingLevel_Error, word));
    if (!FindType(word, type))
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetChangedElement(EDataChangeElement& element) const
{
    std::string_view table;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadText(mRecord, Words().name, GLogger::kLoggingLevel_Error, table));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ElementOfTable(table, element));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetDataChangePrimaryID(TUInt32& id) const
{
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetDataChangeValueForKey(Words().primary, id));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetDataChangeSecondaryID(TUInt32& id) const
{
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetDataChangeValueForKey(Words().secondary, id));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetDataChangeValueForKey(const std::string& key, TUInt32& value) const
{
    const GValue* found = nullptr;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, FindValue(mRecord, key, GLogger::kLoggingLevel_Debug, found));
    int number = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, found->GetLongValue(number, 0));
    value = static_cast<TUInt32>(number);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetDataChangeValueForKey(const std::string& key, std::string& value) const
{
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, ReadText(mRecord, key, GLogger::kLoggingLevel_Debug, value));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetDataChangeKeysChanged(std::vector<std::string>& keys) const
{
    keys.clear();
    const GValue* found = nullptr;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
            FindValue(mRecord, Words().keysChanged, GLogger::kLoggingLevel_Debug, found));
    std::vector<std::string> names;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, found->GetUTF8StringVectorValue(names));
    keys.swap(names);
    return CoreErrorCodes::kSuccess;
}

void GOrchidraDataChangeInfo::ReadCommonFields(SCommonFields& fields) const
{
    fields = SCommonFields();
    if (!mRecord)
        return;
    // One pass over the record's few entries, rather than a look-up of each
    // key: a batch's handler reads every record.
    const SRecordWords& words = Words();
    std::string_view text;
    // Keys are told apart by their size and first byte before their whole
    // text, which is compared in place: the keys are a few bytes, and a
    // library call for each costs more than the compare.
    const auto is = [](const std::string& key, const std::string& word)
    { return key.size() == word.size() && key[0] == word[0] && SameBytes(key.data(), word.data(), key.size()); };
    for (const GKVTree::Entry& entry : *mRecord)
    {
        const std::string& key = entry.first;
        if (key.empty())
            ++fields.otherKeys;
        else if (is(key, words.name))
            fields.elementRead = QuietText(entry.second, text) && FindElement(text, fields.element);
        else if (is(key, words.type))
            fields.typeRead = QuietText(entry.second, text) && FindType(text, fields.type);
        else if (is(key, words.primary))
            fields.primaryRead = QuietNumber(entry.second, fields.primary);
        else if (is(key, words.secondary))
            fields.secondaryRead = QuietNumber(entry.second, fields.secondary);
        else
            ++fields.otherKeys;
    }
}
