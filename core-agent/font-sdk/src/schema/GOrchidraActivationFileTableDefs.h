#pragma once

// Tables that serve font activation: preview activations held by client
// processes, the asset files each activation or preview activation
// activated, the allowed system fonts of a server, and the temporary table
// of aggregated set activation states (not part of the schema). None of
// them records changes.
//
// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GFontPreviewActivationTableDef : public GSqlitePrimaryKeyTableDef
{
public:
    GFontPreviewActivationTableDef();
    ~GFontPreviewActivationTableDef() override;

    static const std::string& GetTableName();                  // "FontPreviewActivation"
    static const std::string& GetFontFaceIDColumnName();       // "fontface_id"
    static const std::string& GetProcessIDColumnName();        // "processId"
    static const std::string& GetActivationTokenColumnName();  // "activation_token"
    static const std::string& GetActivationSubTokenColumnName();  // "sub_token"
    static const std::string& GetPendingColumnName();          // "pending"
    static const std::string& GetRefCountColumnName();         // "ref_count"
};

class GFontPreviewActivationFileTableDef : public GSqliteLookupTableDef
{
public:
    GFontPreviewActivationFileTableDef();
    ~GFontPreviewActivationFileTableDef() override;

    static const std::string& GetTableName();  // "FontPreviewActivationFile"
    static const std::string& GetFontPreviewActivationFKColumnName();  // "FontPreviewActivation_id"
    static const std::string& GetAssetFileFKColumnName();              // "AssetFile_id"
};

class GFontActivationFileTableDef : public GSqliteLookupTableDef
{
public:
    GFontActivationFileTableDef();
    ~GFontActivationFileTableDef() override;

    static const std::string& GetTableName();                  // "FontActivationFile"
    static const std::string& GetFontActivationFKColumnName();  // "FontActivation_id"
    static const std::string& GetAssetFileFKColumnName();      // "AssetFile_id"
};

class GSetActivationStateTempTableDef : public GSqliteTableDef
{
public:
    GSetActivationStateTempTableDef();
    ~GSetActivationStateTempTableDef() override;

    static const std::string& GetTableName();                  // "FontSetActivationState"
    static const std::string& GetSetFKColumnName();            // "set_id"
    static const std::string& GetActivationStateColumnName();  // "activationState"
};

class GAllowedSystemFontsTableDef : public GSqliteTableDef, public GOrchidraServerBaseTableDef
{
public:
    GAllowedSystemFontsTableDef();
    ~GAllowedSystemFontsTableDef() override;

    static const std::string& GetTableName();            // "AllowedSystemFonts"
    static const std::string& GetFileNameColumnName();   // "fileName"
};
