#pragma once

// Font licences: the licence records, the licence agreements of a licence
// and the terms of use a licence grants. The licences assigned to faces have
// their own header, included here for the sources that take all from this one.
//
// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GFontFaceLicenseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GFontLicenseTableDef : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFontLicenseTableDef();
    ~GFontLicenseTableDef() override;

    static const std::string& GetTableName();                  // "FontLicense"
    static const std::string& GetNameColumnName();             // "name"
    static const std::string& GetSeatsColumnName();            // "seats"
    static const std::string& GetEnforcementModeColumnName();  // "enforcement_mode"
    static const std::string& GetVendorColumnName();           // "vendor"
};

class GFontLicenseEULATableDef : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFontLicenseEULATableDef();
    ~GFontLicenseEULATableDef() override;

    static const std::string& GetTableName();                // "FontLicenseEULA"
    static const std::string& GetDisplayNameColumnName();    // "display_name"
    static const std::string& GetURLColumnName();            // "url"
    static const std::string& GetFuidColumnName();           // "fuid"
    static const std::string& GetFontLicenseFKColumnName();  // "fontLicense_id"
};

class GFontLicenseTermsOfUseTableDef : public GSqliteLookupTableDef
{
public:
    GFontLicenseTermsOfUseTableDef();
    ~GFontLicenseTermsOfUseTableDef() override;

    static const std::string& GetTableName();               // "FontLicenseTermsOfUse"
    static const std::string& GetFontLicenseFKColumnName();  // "FontLicense_id"
    static const std::string& GetTermsOfUseFKColumnName();   // "TermsOfUse_id"
};

class GTermsOfUseTableDef : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GTermsOfUseTableDef();
    ~GTermsOfUseTableDef() override;

    static const std::string& GetTableName();              // "TermsOfUse"
    static const std::string& GetDisplayNameColumnName();  // "display_name"
};
