#include "GResultSpecVectorXMLParser.h"

#include <initializer_list>

#include "GCLIUtils.h"
#include "GCheck.h"
#include "GLibXML.h"
#include "GOrchidraColumnID.h"
#include "GQuilloCommands.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Quillo";
constexpr TUInt32 kBad = GResultSpecVectorXMLParser::kInvalidResultSpecContents;

typedef const std::string& (*TColumnGetter)();

GResultSpecVectorXMLParser::TColumnSpecs MakeSpecs(std::initializer_list<TColumnGetter> getters)
{
    GResultSpecVectorXMLParser::TColumnSpecs specs;
    specs.reserve(getters.size());
    for (TColumnGetter getter : getters)
        specs.emplace_back(getter(), "", GSqliteQuery::eNoSorting, false, false);
    return specs;
}

GSqliteQuery::ESortOption SortOptionFromText(const std::string& text)
{
    if (GStringUtils::CompareStringsNoCase(text, "descending") == 0)
        return GSqliteQuery::eDescending;
    if (GStringUtils::CompareStringsNoCase(text, "ascending") == 0)
        return GSqliteQuery::eAscending;
    return GSqliteQuery::eNoSorting;
}

// One number attribute of the paging element.
TUInt32 ReadNumber(const GLibXMLNode& node, const char* name, TUInt32& value)
{
    std::string text;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, node.GetAttributeValue(name, text) == 0, kBad);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, GStringUtils::IsNumber(text), kBad);
    // A negative number is kept modulo 2^32, as the format always had it.
    value = static_cast<TUInt32>(GStringUtils::NumberFromString(text));
    return 0;
}
} // namespace

TUInt32 GResultSpecVectorXMLParser::ParseFromFile(const std::string& path, TColumnSpecs& columnSpecs,
                                                  TUInt32& pagingOffset, TUInt32& pagingSize)
{
    std::string text;
    std::string problem;
    const TUInt32 readErr = GCLIUtils::ReadInputFile(path, text, problem);
    if (readErr != 0)
    {
        WriteQuilloFailureLine(readErr, problem);
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, readErr);
    }
    GLibXMLDoc doc;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId,
             GLibXML::ParseXMLBuffer(text.data(), static_cast<unsigned int>(text.size()), doc) == 0, kBad);
    GLibXMLNode root;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, doc.GetRootElement(root) == 0, kBad);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, root.GetNodeType() == GLibXMLNode::kNodeType_ELEMENT, kBad);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, root.VerifyName(kXMLElementName_resultSpecVector), kBad);

    TColumnSpecs specs;
    bool pagingSeen = false;
    TUInt32 offset = 0;
    TUInt32 size = 0;
    GLibXMLNode child = root;
    for (TUInt32 moved = child.ToFirstChild(); moved != GLibXMLNode::kNullObject; moved = child.ToNextSibling())
    {
        if (child.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT)
            continue;
        if (child.VerifyName(kXMLElementName_columnSpec))
        {
            std::string id;
            std::string sort;
            CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId,
                    child.GetAttributeValue(kXMLAttributeName_attribute, id) == 0, kBad);
            CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId,
                    child.GetAttributeValue(kXMLAttributeName_sortOption, sort) == 0, kBad);
            specs.emplace_back(id, "", SortOptionFromText(sort), false, false);
            continue;
        }
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, child.VerifyName(kXMLElementName_pagingOptions), kBad);
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !pagingSeen, kBad);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadNumber(child, kXMLAttributeName_offset, offset));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadNumber(child, kXMLAttributeName_size, size));
        pagingSeen = true;
    }
    columnSpecs = std::move(specs);
    if (pagingSeen)
    {
        pagingOffset = offset;
        pagingSize = size;
    }
    return 0;
}

typedef GOrchidraColumnID C;

GResultSpecVectorXMLParser::TColumnSpecs GResultSpecVectorXMLParser::GetDefaultFontColumnSpecs()
{
    return MakeSpecs({&C::GetFontFaceIdColumnName, &C::GetFontFaceUuidColumnName, &C::GetFontFaceVersionColumnName,
                      &C::GetPostscriptNameColumnName, &C::GetDisplayNameColumnName, &C::GetFullNameColumnName,
                      &C::GetFontVersionColumnName, &C::GetKerningChecksumColumnName,
                      &C::GetLegacyGlyphsealChecksumColumnName, &C::GetGlyphsealChecksumColumnName,
                      &C::GetFontLocationColumnName, &C::GetFontTypeColumnName, &C::GetPlatformTypeColumnName,
                      &C::GetIsFontLocalColumnName, &C::GetIsLicensedColumnName, &C::GetActivationModeColumnName,
                      &C::GetFamilyColumnName, &C::GetFoundryColumnName, &C::GetClassificationColumnName,
                      &C::GetFontStyleColumnName, &C::GetAssetFileIdColumnName, &C::GetLocalPathColumnName,
                      &C::GetIsDizovariFileColumnName, &C::GetFileSizeColumnName});
}

GResultSpecVectorXMLParser::TColumnSpecs GResultSpecVectorXMLParser::GetDefaultFamilyGroupColumnSpecs()
{
    return MakeSpecs({&C::GetFamilyGroupIDColumnName, &C::GetFamilyGroupNameColumnName,
                      &C::GetFamilyGroupActivationStateColumnName, &C::GetFontFaceIdColumnName,
                      &C::GetPostscriptNameColumnName, &C::GetDisplayNameColumnName, &C::GetFullNameColumnName,
                      &C::GetFontVersionColumnName, &C::GetKerningChecksumColumnName, &C::GetFontLocationColumnName,
                      &C::GetFontTypeColumnName, &C::GetFamilyColumnName, &C::GetFoundryColumnName,
                      &C::GetClassificationColumnName, &C::GetGlyphsealChecksumColumnName,
                      &C::GetWorkgroupNameColumnName, &C::GetDateAddedColumnName});
}

GResultSpecVectorXMLParser::TColumnSpecs GResultSpecVectorXMLParser::GetDefaultWorkgroupColumnSpecs()
{
    return MakeSpecs({&C::GetWorkgroupIdColumnName, &C::GetWorkgroupNameColumnName, &C::GetWorkgroupTypeColumnName,
                      &C::GetWorkgroupCreatedByColumnName, &C::GetWorkgroupCreationDateColumnName,
                      &C::GetWorkgroupModifiedByColumnName, &C::GetWorkgroupModificationDateColumnName,
                      &C::GetWorkgroupUuidColumnName, &C::GetWorkgroupVersionColumnName,
                      &C::GetWorkgroupFontCountColumnName});
}

GResultSpecVectorXMLParser::TColumnSpecs GResultSpecVectorXMLParser::GetDefaultSetColumnSpecs()
{
    return MakeSpecs({&C::GetSetIdColumnName, &C::GetSetNameColumnName, &C::GetSetImmediateChildSetCountColumnName,
                      &C::GetSetTypeColumnName, &C::GetSetLineageColumnName, &C::GetSetParentSetIdColumnName,
                      &C::GetSetWorkgroupIdColumnName, &C::GetSetUserIdColumnName,
                      &C::GetSetIsServerPermActiveColumnName, &C::GetSetCreatedByColumnName,
                      &C::GetSetCreationDateColumnName, &C::GetSetFontCountColumnName,
                      &C::GetSetPermActiveFontCountColumnName, &C::GetSetTempActiveFontCountColumnName,
                      &C::GetSetActivationStateColumnName, &C::GetSetUuidColumnName, &C::GetSetVersionColumnName});
}

GResultSpecVectorXMLParser::TColumnSpecs GResultSpecVectorXMLParser::GetDefaultSmartSetColumnSpecs()
{
    return MakeSpecs({&C::GetSmartSetIdColumnName, &C::GetSmartSetNameColumnName, &C::GetSmartSetQueryXmlColumnName,
                      &C::GetSmartSetUserIdColumnName, &C::GetSmartSetUuidColumnName,
                      &C::GetSmartSetVersionColumnName});
}

GResultSpecVectorXMLParser::TColumnSpecs GResultSpecVectorXMLParser::GetDefaultLicenseColumnSpecs()
{
    return MakeSpecs({&C::GetLicenseIDColumnName, &C::GetLicenseNameColumnName, &C::GetLicenseSeatsColumnName,
                      &C::GetLicenseUuidColumnName, &C::GetLicenseVersionColumnName});
}

GResultSpecVectorXMLParser::TColumnSpecs GResultSpecVectorXMLParser::GetDefaultSessionColumnSpecs()
{
    // The user's stored password is not among them.
    return MakeSpecs({&C::GetSessionIdColumnName, &C::GetSessionUserIdColumnName, &C::GetSessionServerIdColumnName,
                      &C::GetSessionUuidColumnName, &C::GetSessionOnlineStateColumnName,
                      &C::GetSessionLastOfflineColumnName, &C::GetUserIdColumnName, &C::GetUserServerIdColumnName,
                      &C::GetUserIdNameColumnName, &C::GetAutoLoginColumnName, &C::GetPrimaryUserColumnName,
                      &C::GetDateLastLoggedInColumnName, &C::GetServerIdColumnName, &C::GetServerAddressColumnName,
                      &C::GetServerPortColumnName, &C::GetServerTypeColumnName, &C::GetServerUuidColumnName});
}

GResultSpecVectorXMLParser::TColumnSpecs GResultSpecVectorXMLParser::GetDefaultServerColumnSpecs()
{
    return MakeSpecs({&C::GetServerIdColumnName, &C::GetServerAddressColumnName, &C::GetServerPortColumnName,
                      &C::GetServerTypeColumnName, &C::GetServerUuidColumnName});
}

GResultSpecVectorXMLParser::TColumnSpecs GResultSpecVectorXMLParser::GetDefaultUserGlobalPermissionColumnSpecs()
{
    return MakeSpecs({&C::GetIsServerAdminColumnName, &C::GetCanChangePasswordColumnName});
}

GResultSpecVectorXMLParser::TColumnSpecs GResultSpecVectorXMLParser::GetDefaultUserWorkgroupPermissionColumnSpecs()
{
    return MakeSpecs({&C::GetCanAddFontsColumnName, &C::GetCanDeleteFontsColumnName, &C::GetCanExportFontsColumnName,
                      &C::GetCanCreateSharedSetsColumnName, &C::GetCanModifyAnySharedSetsColumnName,
                      &C::GetCanRenameFamilyColumnName, &C::GetCanRegroupFamilyColumnName,
                      &C::GetCanApplyKeywordsColumnName, &C::GetCanModStylesListColumnName,
                      &C::GetCanModClassificationsListColumnName, &C::GetCanModKeywordListColumnName,
                      &C::GetCanModFoundryListColumnName, &C::GetCanApplyStylesColumnName,
                      &C::GetCanApplyClassificationsColumnName, &C::GetCanApplyLicensesColumnName,
                      &C::GetCanApplyFoundriesColumnName, &C::GetIsWorkgroupAdminColumnName,
                      &C::GetCanCreateServerPermActiveSetsColumnName});
}

TUInt32 ReadQuilloResultSpecArg(const GCLIArgumentMap& args, std::vector<GSqliteQuery::SDataColumnSpec>& columns)
{
    static const char* const kResultSpecFileArg = "result-spec-file";
    if (!args.DoesArgExist(kResultSpecFileArg))
        return 0;
    TUInt32 pagingOffset = 0;
    TUInt32 pagingSize = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
            GResultSpecVectorXMLParser::ParseFromFile(args.GetArgAsString(kResultSpecFileArg), columns, pagingOffset,
                                                      pagingSize));
    return 0;
}
