/*
 * Turns stored column text into a sort order by mapping each value to a small rank and subtracting
 * the ranks. The enumeration collations have two Compare forms: the counted one copies at most two
 * characters into a terminated buffer through CompareCountedEnums, then calls the plain one, which
 * parses the number and looks up its rank. The path collation works the other way round: its plain
 * form measures the texts and calls the counted one, which ranks location markers and leaves
 * ordinary paths to its base class. Ranks may tie, so distinct values can compare equal.
 */
#include "GOrchidraCollationSequences.h"

#include <cstring>

#include "GFontPlatform.h"
#include "GStringUtils.h"

namespace
{
// The enumeration columns hold at most two characters; longer values are
// cut to their first two before they are read.
const unsigned int kEnumCompareLength = 2;

// The text must be NUL-terminated, which is why counted values pass through CopyEnumPrefix first.
int ReadEnumValue(const char* text)
{
    return GStringUtils::NumberFromString(text);
}

// Copies at most kEnumCompareLength bytes into a NUL-terminated buffer.
void CopyEnumPrefix(const char* src, unsigned int length, char (&buffer)[kEnumCompareLength + 1])
{
    // The buffer has one byte more than is ever copied, so zeroing it first guarantees the
    // terminator. "9" becomes "9", "11" stays "11", and "123" is read as 12.
    std::memset(buffer, 0, sizeof(buffer));
    std::memcpy(buffer, src, length < kEnumCompareLength ? length : kEnumCompareLength);
}

// SQLite hands a collation texts with lengths and no promise of a terminator, so the values are
// copied before they are parsed. TCollation must offer the two-argument Compare.
template <class TCollation>
int CompareCountedEnums(const TCollation& collation, char* const& a, unsigned int aLength,
                        char* const& b, unsigned int bLength)
{
    // Must precede the copies, which would otherwise read through a null pointer.
    if (aLength == 0 || bLength == 0 || !a || !b)
        return 0;
    char left[kEnumCompareLength + 1];
    char right[kEnumCompareLength + 1];
    CopyEnumPrefix(a, aLength, left);
    CopyEnumPrefix(b, bLength, right);
    char* pLeft = left;
    char* pRight = right;
    // Picks the two-argument overload. Calling the counted one here would lead straight back into
    // this function.
    return collation.Compare(pLeft, pRight);
}

// Ranks of locations 1 to 11.
const TSInt32 kLocationRanks[11] = {4, 4, 5, 6, 6, 6, 6, 6, 1, 2, 3};
// Ranks of activation modes 0 to 11.
const TSInt32 kActivationModeRanks[12] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 4, 5};

// Location markers of font queries that stand in place of a file path.
int SortWeight(const char* text, unsigned int length)
{
    static const struct
    {
        const char* marker;
        int rank;
    } kMarkers[] = {{"|Google", 1}, {"|Vault", 2}, {"|Typekit", 3}};
    for (const auto& m : kMarkers)
    {
        // The length is tested first so that memcmp does not read past the end of a shorter text.
        // The match is exact and covers the whole text: "|Google" gets rank 1, while "|google" or
        // "|Google/a" counts as an ordinary path.
        if (length == std::strlen(m.marker) && std::memcmp(text, m.marker, length) == 0)
            return m.rank;
    }
    return 0;
}
}  // namespace

TSInt32 FontLocationTypeSortingValue(EFontLocationType eLocation)
{
    // Locations start at 1 and the table at index 0. Location 9 reads index 8 and gets rank 1;
    // location 4 reads index 3 and gets rank 6. Values outside 1 to 11 get 0 and so sort ahead of
    // the ranked ones.
    if (eLocation >= 1 && eLocation <= 11)
        return kLocationRanks[eLocation - 1];
    return 0;
}

TSInt32 FontActivationModeSortingValue(EActivationMode eMode)
{
    // The unsigned cast lets one comparison cover both ends: -1 becomes a huge number and falls to
    // rank 0. Some modes share a rank: 0 and 8 both give 1, 3 and 10 both give 4.
    const unsigned int value = static_cast<unsigned int>(eMode);
    return value <= 11 ? kActivationModeRanks[value] : 0;
}

// ---- PlatformCompatibilitySort ----
GPlatformTypeCollationSequence::GPlatformTypeCollationSequence()
    : GSqliteCollationSequence("PlatformCompatibilitySort")
{
}
GPlatformTypeCollationSequence::~GPlatformTypeCollationSequence() {}

bool GPlatformTypeCollationSequence::IsPlatformCompatible(EPlatformType ePlatform)
{
    return GFontPlatform::IsNative(ePlatform);
}

int GPlatformTypeCollationSequence::Compare(char* const& a, char* const& b) const
{
    // If either pointer is null, both values stay -1, get the same answer below and compare as
    // equal.
    int left = -1;
    int right = -1;
    if (a && b)
    {
        left = ReadEnumValue(a);
        right = ReadEnumValue(b);
    }
    const bool bLeft = IsPlatformCompatible(static_cast<EPlatformType>(left));
    const bool bRight = IsPlatformCompatible(static_cast<EPlatformType>(right));
    // There are just two classes, native and not. Two different platforms of the same class tie,
    // so their order is left to the next sort term.
    if (bLeft == bRight)
        return 0;
    return bLeft ? -1 : 1;
}

int GPlatformTypeCollationSequence::Compare(char* const& a, unsigned int aLength, char* const& b,
                                            unsigned int bLength) const
{
    return CompareCountedEnums(*this, a, aLength, b, bLength);
}

// ---- FontLocationTypeSort ----
GFontLocationTypeCollationSequence::GFontLocationTypeCollationSequence()
    : GSqliteCollationSequence("FontLocationTypeSort")
{
}
GFontLocationTypeCollationSequence::~GFontLocationTypeCollationSequence() {}

int GFontLocationTypeCollationSequence::Compare(char* const& a, char* const& b) const
{
    if (!a || !b)
        return 0;
    // Ranks run from 0 to 6, so the difference cannot overflow. Location 10 against 3 gives 2 - 5
    // = -3, and 10 sorts first.
    return FontLocationTypeSortingValue(static_cast<EFontLocationType>(ReadEnumValue(a))) -
           FontLocationTypeSortingValue(static_cast<EFontLocationType>(ReadEnumValue(b)));
}

int GFontLocationTypeCollationSequence::Compare(char* const& a, unsigned int aLength,
                                                char* const& b, unsigned int bLength) const
{
    return CompareCountedEnums(*this, a, aLength, b, bLength);
}

// ---- LocalPath ----
GLocalPathCollationSequence::GLocalPathCollationSequence()
    : GSqliteStringCollationSequence("LocalPath")
{
}
GLocalPathCollationSequence::~GLocalPathCollationSequence() {}

int GLocalPathCollationSequence::Compare(char* const& a, char* const& b) const
{
    const unsigned int aLength = a ? static_cast<unsigned int>(std::strlen(a)) : 0;
    const unsigned int bLength = b ? static_cast<unsigned int>(std::strlen(b)) : 0;
    // With the lengths known, the counted form does the ranking, so both forms give the same
    // order.
    return Compare(a, aLength, b, bLength);
}

int GLocalPathCollationSequence::Compare(char* const& a, unsigned int aLength, char* const& b,
                                         unsigned int bLength) const
{
    const int leftRank = a ? SortWeight(a, aLength) : 0;
    const int rightRank = b ? SortWeight(b, bLength) : 0;
    // Once either side is a marker, the ranks decide alone. A path against "|Vault" gives 0 - 2 =
    // -2, so the path comes first; two equal markers give 0.
    if (leftRank != 0 || rightRank != 0)
        return leftRank - rightRank;
    return GSqliteStringCollationSequence::Compare(a, aLength, b, bLength);
}

// ---- FontWorkgroupType ----
GFontWorkgroupTypeCollationSequence::GFontWorkgroupTypeCollationSequence()
    : GSqliteCollationSequence("FontWorkgroupType")
{
    // The map is filled here and not written again, which lets threads share the object without a
    // lock.
    SetupTypeOrderingMap();
}
GFontWorkgroupTypeCollationSequence::~GFontWorkgroupTypeCollationSequence() {}

void GFontWorkgroupTypeCollationSequence::SetupTypeOrderingMap()
{
    m_typeOrder[kWorkgroupType_AllServerFonts] = 1;
    m_typeOrder[kWorkgroupType_WorkgroupAdmin] = 2;
    m_typeOrder[kWorkgroupType_Global] = 3;
    m_typeOrder[kWorkgroupType_Personal] = 4;
    // Local personal and font server libraries share rank 5 on purpose of the order: they compare
    // as equal and mix when sorted by type.
    m_typeOrder[kWorkgroupType_LocalPersonal] = 5;
    m_typeOrder[kWorkgroupType_FontServer] = 5;
    m_typeOrder[kWorkgroupType_System] = 6;
    m_typeOrder[kWorkgroupType_MasterGoogle] = 7;
    m_typeOrder[kWorkgroupType_Typekit] = 8;
}

TSInt32 GFontWorkgroupTypeCollationSequence::WorkgroupTypeOrder(EWorkgroupType eType) const
{
    // Uses find because operator[] would insert missing types, which a const method cannot do and
    // which would change the shared map. An unranked type gets 0 and sorts before the ranked ones.
    std::map<EWorkgroupType, TSInt32>::const_iterator it = m_typeOrder.find(eType);
    return it == m_typeOrder.end() ? 0 : it->second;
}

int GFontWorkgroupTypeCollationSequence::Compare(char* const& a, char* const& b) const
{
    // A null on either side leaves both at 0, so both get the same rank and the result is 0.
    int left = 0;
    int right = 0;
    if (a && b)
    {
        left = ReadEnumValue(a);
        right = ReadEnumValue(b);
    }
    return WorkgroupTypeOrder(static_cast<EWorkgroupType>(left)) -
           WorkgroupTypeOrder(static_cast<EWorkgroupType>(right));
}

int GFontWorkgroupTypeCollationSequence::Compare(char* const& a, unsigned int aLength,
                                                 char* const& b, unsigned int bLength) const
{
    return CompareCountedEnums(*this, a, aLength, b, bLength);
}

// ---- FontActivationModeSort ----
GFontActivationModeCollationSequence::GFontActivationModeCollationSequence()
    : GSqliteCollationSequence("FontActivationModeSort")
{
}
GFontActivationModeCollationSequence::~GFontActivationModeCollationSequence() {}

int GFontActivationModeCollationSequence::Compare(char* const& a, char* const& b) const
{
    if (!a || !b)
        return 0;
    // Mode 8 against mode 1 gives 1 - 2 = -1, although 8 is the larger number; mode 8 against mode
    // 0 gives 0.
    return FontActivationModeSortingValue(static_cast<EActivationMode>(ReadEnumValue(a))) -
           FontActivationModeSortingValue(static_cast<EActivationMode>(ReadEnumValue(b)));
}

int GFontActivationModeCollationSequence::Compare(char* const& a, unsigned int aLength,
                                                  char* const& b, unsigned int bLength) const
{
    return CompareCountedEnums(*this, a, aLength, b, bLength);
}
