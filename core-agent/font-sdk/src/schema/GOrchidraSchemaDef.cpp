/*
 * Assembles the schema of the font database: the constructor creates a definition object for each
 * table and collation and passes it to AddTableDef or AddCollationSequence. The definitions set up
 * their own columns and indexes, so a new table class has no effect on the schema until it is
 * added here. GOrchidraSchemaObjects::AddMissingIndexes builds an instance of this class to walk
 * those definitions. One constant supplies the version to both version getters.
 */
#include "GOrchidraSchemaDef.h"

#include "GAssetFileTableDef.h"
#include "GFavoriteTableDef.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceFileTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GFontFaceKeywordTableDef.h"
#include "GFontFaceStyleTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraCollationSequences.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraTombstoneTableDefs.h"

namespace
{
// A new index alone needs no higher number, because AddMissingIndexes creates the ones an existing
// file lacks. It adds no tables or columns, so a change to those is not covered that way.
const TUInt32 kSchemaVersion = 1011;
}

GOrchidraSchemaDef::GOrchidraSchemaDef()
{
    // The schema keeps its tables by name, so this order decides nothing in
    // the file; it is the order of the table list.
    AddTableDef(new GFontFaceWorkgroupTableDef());
    AddTableDef(new GFontFaceFileTableDef());
    AddTableDef(new GFontFaceClassificationTableDef());
    AddTableDef(new GFontFaceFoundryTableDef());
    AddTableDef(new GFontFaceKeywordTableDef());
    AddTableDef(new GFontFaceLicenseTableDef());
    AddTableDef(new GFontFaceStyleTableDef());
    AddTableDef(new GFontFaceSetTableDef());
    AddTableDef(new GFontLicenseTermsOfUseTableDef());
    AddTableDef(new GFontWorkgroupUserTableDef());
    AddTableDef(new GFontPreviewActivationFileTableDef());
    AddTableDef(new GFontActivationFileTableDef());
    AddTableDef(new GDeletedClassificationTableDef());
    AddTableDef(new GDeletedFoundryTableDef());
    AddTableDef(new GDeletedStyleTableDef());
    AddTableDef(new GDeletedKeywordTableDef());
    AddTableDef(new GDeletedFontFaceClassificationTableDef());
    AddTableDef(new GDeletedFontFaceFoundryTableDef());
    AddTableDef(new GDeletedFontFaceStyleTableDef());
    AddTableDef(new GDeletedFontFaceTagTableDef());
    AddTableDef(new GAllowedSystemFontsTableDef());
    AddTableDef(new GAssetFileTableDef());
    AddTableDef(new GFavoriteTableDef());
    AddTableDef(new GFamilyGroupTableDef());
    AddTableDef(new GFontActivationTableDef());
    AddTableDef(new GFontClassificationTableDef());
    AddTableDef(new GFontFaceTableDef());
    AddTableDef(new GFontFamilyTableDef());
    AddTableDef(new GFontFoundryTableDef());
    AddTableDef(new GFontKeywordTableDef());
    AddTableDef(new GFontLicenseEULATableDef());
    AddTableDef(new GFontLicenseTableDef());
    AddTableDef(new GFontPreviewActivationTableDef());
    AddTableDef(new GFontSetTableDef());
    AddTableDef(new GFontSmartListTableDef());
    AddTableDef(new GFontSmartSetTableDef());
    AddTableDef(new GDeletedSmartSetTableDef());
    AddTableDef(new GFontStyleTableDef());
    AddTableDef(new GFontWorkgroupTableDef());
    AddTableDef(new GFontWorkgroupUserPermissionsTableDef());
    AddTableDef(new GServerTableDef());
    AddTableDef(new GServerSessionTableDef());
    AddTableDef(new GServerUserTableDef());
    AddTableDef(new GSettingsTableDef());
    AddTableDef(new GTressoryServerSessionTableDef());
    AddTableDef(new GTermsOfUseTableDef());
    AddTableDef(new GUserSettingsTableDef());
    AddTableDef(new GReplicationETagsTableDef());

    // Every connection registers these, so ORDER BY ... COLLATE works on any
    // connection of the font database.
    AddCollationSequence(new GSqliteStringCollationSequence());
    // SQLite looks a collation up by name on the connection that runs the statement, and a
    // statement naming an unregistered one fails to prepare. A collation that SQL text refers to
    // therefore has to be in this list.
    AddCollationSequence(new GPlatformTypeCollationSequence());
    AddCollationSequence(new GFontLocationTypeCollationSequence());
    AddCollationSequence(new GLocalPathCollationSequence());
    AddCollationSequence(new GFontWorkgroupTypeCollationSequence());
    AddCollationSequence(new GFontActivationModeCollationSequence());
}

// Nothing is released here: the constructor passes each pointer straight on and keeps none in this
// class.
GOrchidraSchemaDef::~GOrchidraSchemaDef() {}

TUInt32 GOrchidraSchemaDef::GetSchemaVersion() const
{
    return kSchemaVersion;
}

// Static, so the version can be read without constructing the whole list of definitions.
TUInt32 GOrchidraSchemaDef::GetStaticSchemaVersion()
{
    return kSchemaVersion;
}
