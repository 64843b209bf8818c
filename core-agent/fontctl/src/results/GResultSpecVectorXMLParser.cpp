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

// One number attribute of the paging element; problem says why it is not one.
TUInt32 ReadNumber(const GLibXMLNode& node, const char* name, TUInt32& value, std::string& problem)
{
    std::string text;
    if (node.GetAttributeValue(name, text) != 0 || !GStringUtils::IsNumber(text))
    {
        problem = std::string("its <") + GResultSpecVectorXMLParser::kXMLElementName_pagingOptions + "> has no number as '" +
                  name + "'";
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kBad);
    }
    // A negative number is kept modulo 2^32, as the format always had it.
    value = static_cast<TUInt32>(GStringUtils::NumberFromString(text));
    return 0;
}

struct SParsedSpec
{
    GResultSpecVectorXMLParser::TColumnSpecs specs;
    bool pagingSeen = false;
    TUInt32 offset = 0;
    TUInt32 size = 0;
};

// The spec the text holds; kBad with problem in words when it holds none.
TUInt32 ParseSpecText(const std::string& text, SParsedSpec& parsed, std::string& problem)
{
    typedef GResultSpecVectorXMLParser P;
    GLibXMLDoc doc;
    if (GLibXML::ParseString(text, doc, problem) != 0)
    {
        problem = "it is not well-formed XML: " + problem;
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kBad);
    }
    GLibXMLNode root;
    if (doc.GetRootElement(root) != 0 || root.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT ||
        !root.VerifyName(P::kXMLElementName_resultSpecVector))
    {
        problem = std::string("its root element is not <") + P::kXMLElementName_resultSpecVector + ">";
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kBad);
    }
    GLibXMLNode child = root;
    for (TUInt32 moved = child.ToFirstChild(); moved != GLibXMLNode::kNullObject; moved = child.ToNextSibling())
    {
        if (child.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT)
            continue;
        if (child.VerifyName(P::kXMLElementName_columnSpec))
        {
            std::string id;
            std::string sort;
            if (child.GetAttributeValue(P::kXMLAttributeName_attribute, id) != 0 ||
                child.GetAttributeValue(P::kXMLAttributeName_sortOption, sort) != 0)
            {
                problem = std::string("a <") + P::kXMLElementName_columnSpec + "> has an attribute '" +
                          P::kXMLAttributeName_attribute + "' or '" + P::kXMLAttributeName_sortOption +
                          "' that cannot be read";
                CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kBad);
            }
            parsed.specs.emplace_back(id, "", SortOptionFromText(sort), false, false);
            continue;
        }
        if (!child.VerifyName(P::kXMLElementName_pagingOptions) || parsed.pagingSeen)
        {
            std::string name;
            (void)child.GetName(name);
            problem = parsed.pagingSeen && child.VerifyName(P::kXMLElementName_pagingOptions)
                          ? std::string("it has more than one <") + P::kXMLElementName_pagingOptions + ">"
                          : "its element <" + name + "> is neither <" + P::kXMLElementName_columnSpec + "> nor <" +
                                P::kXMLElementName_pagingOptions + ">";
            CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kBad);
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadNumber(child, P::kXMLAttributeName_offset, parsed.offset, problem));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadNumber(child, P::kXMLAttributeName_size, parsed.size, problem));
        parsed.pagingSeen = true;
    }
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
    SParsedSpec parsed;
    if (ParseSpecText(text, parsed, problem) != 0)
    {
        WriteQuilloFailureLine(kBad, "the result spec file '" + path + "' cannot be used: " + problem);
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kBad);
    }
    columnSpecs = std::move(parsed.specs);
    if (parsed.pagingSeen)
    {
        pagingOffset = parsed.offset;
        pagingSize = parsed.size;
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
