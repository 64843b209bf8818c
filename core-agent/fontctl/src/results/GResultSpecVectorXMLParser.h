#pragma once

// The columns a printing command asks the data facade for: a fixed list per
// kind of row, or the list a result-spec file names.
//
// A result-spec file is <result-spec-vector> holding <column-spec id="..."
// sort-option="ascending|descending"/> elements in order and at most one
// <paging-options offset="N" size="N"/>. Column ids are taken verbatim: the
// query layer, which writes them into SQL, accepts only its own identifiers.
// Parsing is read-only and network-free (the XML layer's rules). Failures
// are logged under "Quillo"; on failure nothing the caller passed changes.
#include <string>
#include <vector>

#include "GCLIArgumentMap.h"
#include "GErrorCodeTable.h"
#include "GSqliteQuery.h"
#include "GTypes.h"

class GResultSpecVectorXMLParser
{
public:
    static constexpr TUInt32 kInvalidResultSpecContents =
        FM_REGISTERED_ERROR_CODE(GResultSpecVectorXMLParser, kInvalidResultSpecContents);

    static constexpr const char* kXMLElementName_resultSpecVector = "result-spec-vector";
    static constexpr const char* kXMLElementName_columnSpec = "column-spec";
    static constexpr const char* kXMLElementName_pagingOptions = "paging-options";
    static constexpr const char* kXMLAttributeName_attribute = "id";
    static constexpr const char* kXMLAttributeName_sortOption = "sort-option";
    static constexpr const char* kXMLAttributeName_offset = "offset";
    static constexpr const char* kXMLAttributeName_size = "size";

    typedef std::vector<GSqliteQuery::SDataColumnSpec> TColumnSpecs;

    // Replaces columnSpecs by the file's list; the paging values change only
    // when the file has a paging element. The open or read code of the file,
    // or kInvalidResultSpecContents.
    static TUInt32 ParseFromFile(const std::string& path, TColumnSpecs& columnSpecs, TUInt32& pagingOffset,
                                 TUInt32& pagingSize);

    static TColumnSpecs GetDefaultFontColumnSpecs();
    static TColumnSpecs GetDefaultFamilyGroupColumnSpecs();
    static TColumnSpecs GetDefaultWorkgroupColumnSpecs();
    static TColumnSpecs GetDefaultSetColumnSpecs();
    static TColumnSpecs GetDefaultSmartSetColumnSpecs();
    static TColumnSpecs GetDefaultLicenseColumnSpecs();
    static TColumnSpecs GetDefaultSessionColumnSpecs();
    static TColumnSpecs GetDefaultServerColumnSpecs();
    static TColumnSpecs GetDefaultUserGlobalPermissionColumnSpecs();
    static TColumnSpecs GetDefaultUserWorkgroupPermissionColumnSpecs();

private:
    GResultSpecVectorXMLParser() = delete;
};

// When the arguments name a "result-spec-file", its columns replace columns
// (its paging has no effect on the commands); the parser's code otherwise.
TUInt32 ReadQuilloResultSpecArg(const GCLIArgumentMap& args, std::vector<GSqliteQuery::SDataColumnSpec>& columns);
