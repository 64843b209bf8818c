// The font licence tables.
#include "GFontLicenseTableDef.h"

#include "GFontFaceTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraNameGetter.h"

namespace
{
// Short names for the criteria used by the constructors below. They are set from enumerators and
// so need no code to run at start-up.
const GSqliteColumnDef::ENullCriteria kNotNull = GSqliteColumnDef::eNotNull;
const GSqliteColumnDef::EUniqueCriteria kNotUnique = GSqliteColumnDef::eNotUnique;

}  // namespace

// ---- FontLicense ----
ORCHIDRA_NAME_GETTER(GFontLicenseTableDef, GetTableName, "FontLicense")
ORCHIDRA_NAME_GETTER(GFontLicenseTableDef, GetNameColumnName, "name")
ORCHIDRA_NAME_GETTER(GFontLicenseTableDef, GetSeatsColumnName, "seats")
ORCHIDRA_NAME_GETTER(GFontLicenseTableDef, GetEnforcementModeColumnName, "enforcement_mode")
ORCHIDRA_NAME_GETTER(GFontLicenseTableDef, GetVendorColumnName, "vendor")

GFontLicenseTableDef::GFontLicenseTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    // Not unique by itself: the same licence name may occur under different servers, which the
    // constraint on name and server below allows.
    AddColumnDef(new GSqliteStringColumnDef(GetNameColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteIntColumnDef(GetSeatsColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetVendorColumnName(), kNotNull, kNotUnique));
    // Two servers can each have a licence named "Basic", but one server cannot have two. The
    // constraint refers to its columns by name, and the server column is added only by the last
    // call of this constructor.
    AddClusteredUniqueConstraint(std::vector<std::string>{GetNameColumnName(), GetServerFKColumnName()});
    // Restricted to 0 and 1; a further mode needs its number added to this list before it can be
    // stored.
    AddColumnDef(new GSqliteEnumColumnDef(GetEnforcementModeColumnName(), std::vector<TSInt32>{0, 1},
                                          kNotNull, kNotUnique));
    // The flag is needed here because the unique constraint above names the server key column.
    // Without that column SQLite would reject the statement that creates the table.
    AddServerColumnDefs(*this, kIncludeServerFKColumn);
}
GFontLicenseTableDef::~GFontLicenseTableDef() {}

// ---- FontFaceLicense ----
ORCHIDRA_NAME_GETTER(GFontFaceLicenseTableDef, GetTableName, "FontFaceLicense")
ORCHIDRA_NAME_GETTER(GFontFaceLicenseTableDef, GetFontFaceFKColumnName, GOrchidraColumnID::GetFontFaceFKColumnName())
ORCHIDRA_NAME_GETTER(GFontFaceLicenseTableDef, GetLicenseFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GFontLicenseTableDef::GetTableName()))

GFontFaceLicenseTableDef::GFontFaceLicenseTableDef()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(),
                            GFontLicenseTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
}
GFontFaceLicenseTableDef::~GFontFaceLicenseTableDef() {}

// ---- FontLicenseEULA ----
ORCHIDRA_NAME_GETTER(GFontLicenseEULATableDef, GetTableName, "FontLicenseEULA")
ORCHIDRA_NAME_GETTER(GFontLicenseEULATableDef, GetDisplayNameColumnName, "display_name")
ORCHIDRA_NAME_GETTER(GFontLicenseEULATableDef, GetURLColumnName, "url")
ORCHIDRA_NAME_GETTER(GFontLicenseEULATableDef, GetFuidColumnName, "fuid")
ORCHIDRA_NAME_GETTER(GFontLicenseEULATableDef, GetFontLicenseFKColumnName, "fontLicense_id")

GFontLicenseEULATableDef::GFontLicenseEULATableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    // Neither this text nor the URL is unique, so two agreements may show the same name or lead to
    // the same place.
    AddColumnDef(new GSqliteStringColumnDef(GetDisplayNameColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetURLColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetFuidColumnName(), ""));
    // The agreement points to its licence directly, with no link table between them: it belongs to
    // exactly one licence, while a licence may have several agreements. Terms of use differ, as
    // "FontLicenseTermsOfUse" can join one of them to many licences. The column is spelled
    // "fontLicense_id" here and "FontLicense_id" in the link tables; SQLite ignores that case, but
    // a comparison of strings in C++ does not.
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetFontLicenseFKColumnName(), GetTableName(),
                                                GFontLicenseTableDef::GetTableName(),
                                                GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                                                kNotNull, kNotUnique));
    // Passes false where the licence and terms tables ask for the server key column; no constraint
    // of this table uses one, and the required licence row leads on to its server.
    AddServerColumnDefs(*this, false);
}
GFontLicenseEULATableDef::~GFontLicenseEULATableDef() {}

// ---- FontLicenseTermsOfUse ----
ORCHIDRA_NAME_GETTER(GFontLicenseTermsOfUseTableDef, GetTableName, "FontLicenseTermsOfUse")
ORCHIDRA_NAME_GETTER(GFontLicenseTermsOfUseTableDef, GetFontLicenseFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GFontLicenseTableDef::GetTableName()))
ORCHIDRA_NAME_GETTER(GFontLicenseTermsOfUseTableDef, GetTermsOfUseFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GTermsOfUseTableDef::GetTableName()))

GFontLicenseTermsOfUseTableDef::GFontLicenseTermsOfUseTableDef()
    : GSqliteLookupTableDef(GetTableName(), GFontLicenseTableDef::GetTableName(),
                            GTermsOfUseTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
}
GFontLicenseTermsOfUseTableDef::~GFontLicenseTermsOfUseTableDef() {}

// ---- TermsOfUse ----
ORCHIDRA_NAME_GETTER(GTermsOfUseTableDef, GetTableName, "TermsOfUse")
ORCHIDRA_NAME_GETTER(GTermsOfUseTableDef, GetDisplayNameColumnName, "display_name")

GTermsOfUseTableDef::GTermsOfUseTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    // Brings the server key column that the constraint below depends on, so the flag cannot be
    // dropped without changing the constraint too.
    AddServerColumnDefs(*this, kIncludeServerFKColumn);
    // The same terms name may be used once per server. As the constraint holds column names and
    // not definitions, it can be added before the "display_name" column that follows.
    AddClusteredUniqueConstraint(
        std::vector<std::string>{GetDisplayNameColumnName(), GetServerFKColumnName()});
    // Not null, because SQLite treats NULLs as distinct and rows without a name would slip past
    // the constraint above.
    AddColumnDef(new GSqliteStringColumnDef(GetDisplayNameColumnName(), kNotNull, kNotUnique));
}
GTermsOfUseTableDef::~GTermsOfUseTableDef() {}
