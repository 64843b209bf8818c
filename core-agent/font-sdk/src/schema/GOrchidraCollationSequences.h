#pragma once

// The collations of the font database besides "StringNoCase". Five columns
// hold values whose natural order is not the order of their text: four keep
// an enumeration as decimal text, one a file path or a location marker.
// Each column's definition carries its own instance; the query builder
// writes " COLLATE <name>" when it sorts by the column, and every connection
// of the font database registers all of them (GOrchidraSchemaDef). The
// CREATE statements name no collation, so equality and UNIQUE stay byte-wise.
//
// All Compare forms return negative, 0 or positive as the left value sorts
// before, with or after the right one. The objects are read-only after
// construction and may be used from any thread.

#include <map>

#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GSqliteColumnDef.h"

// Rank of a location: web, Google, Typekit, then vault and left in place,
// temporary left in place, system folders; 0 for every other value.
TSInt32 FontLocationTypeSortingValue(EFontLocationType eLocation);
// Rank of an activation mode; 0 for invalid and unknown values.
TSInt32 FontActivationModeSortingValue(EActivationMode eMode);

// "PlatformCompatibilitySort": faces this build can activate sort first.
class GPlatformTypeCollationSequence : public GSqliteCollationSequence
{
public:
    GPlatformTypeCollationSequence();
    ~GPlatformTypeCollationSequence() override;

    int Compare(char* const& a, char* const& b) const override;
    int Compare(char* const& a, unsigned int aLength, char* const& b,
                unsigned int bLength) const override;

    // Whether faces made for ePlatform are native here (GFontPlatform::IsNative).
    static bool IsPlatformCompatible(EPlatformType ePlatform);
};

// "FontLocationTypeSort".
class GFontLocationTypeCollationSequence : public GSqliteCollationSequence
{
public:
    GFontLocationTypeCollationSequence();
    ~GFontLocationTypeCollationSequence() override;

    int Compare(char* const& a, char* const& b) const override;
    int Compare(char* const& a, unsigned int aLength, char* const& b,
                unsigned int bLength) const override;
};

// "LocalPath": ordinary paths (case-insensitively), then "|Google", "|Vault"
// and "|Typekit".
class GLocalPathCollationSequence : public GSqliteStringCollationSequence
{
public:
    GLocalPathCollationSequence();
    ~GLocalPathCollationSequence() override;

    int Compare(char* const& a, char* const& b) const override;
    int Compare(char* const& a, unsigned int aLength, char* const& b,
                unsigned int bLength) const override;
};

// "FontWorkgroupType".
class GFontWorkgroupTypeCollationSequence : public GSqliteCollationSequence
{
public:
    GFontWorkgroupTypeCollationSequence();
    ~GFontWorkgroupTypeCollationSequence() override;

    int Compare(char* const& a, char* const& b) const override;
    int Compare(char* const& a, unsigned int aLength, char* const& b,
                unsigned int bLength) const override;

    // Rank of a library type; 0 for types without a rank.
    TSInt32 WorkgroupTypeOrder(EWorkgroupType eType) const;

private:
    void SetupTypeOrderingMap();

    std::map<EWorkgroupType, TSInt32> m_typeOrder;
};

// "FontActivationModeSort".
class GFontActivationModeCollationSequence : public GSqliteCollationSequence
{
public:
    GFontActivationModeCollationSequence();
    ~GFontActivationModeCollationSequence() override;

    int Compare(char* const& a, char* const& b) const override;
    int Compare(char* const& a, unsigned int aLength, char* const& b,
                unsigned int bLength) const override;
};
