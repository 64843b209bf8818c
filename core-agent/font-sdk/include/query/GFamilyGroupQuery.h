#pragma once

// GFamilyGroupQuery: the font query of the family view. Its rows are family
// groups, not faces: every statement groups by "FamilyGroup__id" (callers
// ask for that column first), and each requested column becomes an
// expression that is well defined over a group's faces: the one value all
// faces share (else "--"), the earliest date added, the group's activation
// state from its faces' states, or the group's own columns. Filters,
// options, statement and XML form are the font query's; reading XML resets
// and adds columns through this class's own Clear and AddColumn.
//
// Column ids that callers name are accepted only as schema columns or the
// computed "FamilyGroup__activationState"; "FontWorkgroup__name" and
// "FontFace__date_added" are recognised in any case. Threads: as GFontQuery.

#include "GFontQuery.h"

class GFamilyGroupQuery : public GFontQuery
{
public:
    // On the calling thread's connection, grouped by "FamilyGroup__id".
    GFamilyGroupQuery();
    ~GFamilyGroupQuery() override;

    // The font query's reset, then the grouping again.
    void Clear() override;
    // Adds the grouping (kept once); the FROM clause is not touched.
    void AddDefaultColumns();

    // The group-by flag has no effect. "FontFace__postscript_name" sorted
    // adds "FontFace__sortName", the groups' smallest (ascending) or largest
    // (descending) lower-cased name, as the sort column. Columns registered
    // before a failure stay.
    TUInt32 AddColumn(const std::string& strColumnID, ESortOption eSort = eNoSorting,
                      bool bGroupBy = false, bool bIgnoreCollation = false) override;
};
