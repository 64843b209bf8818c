#pragma once

// The font counters of a container (set or library) as at schema 71: the
// three counter columns, and the two triggers that keep the face count. No
// table of its own; the set table of 71 is counted with it.

#include <string>

class GSqliteTableDef;

class GFontCountTableDef_71
{
public:
    // "fontCount" with bTotalCount, then "permActiveFontCount" and
    // "tempActiveFontCount" with bActiveCounts.
    static void AddColumnDefs(GSqliteTableDef& tableDef, bool bActiveCounts, bool bTotalCount);

    // Two triggers, on insert and on delete of a row of linkTable, that move
    // <countedTable>.fontCount of the row whose keyColumn the row's
    // linkColumn names. A link moved by an update is not followed; the
    // versions that count with these two have no trigger for that.
    static std::string GetTotalFontCountTriggerSql(const std::string& countedTable, const std::string& keyColumn,
                                                   const std::string& linkTable, const std::string& linkColumn);

    static const std::string& GetFontCountColumnName();            // "fontCount"
    static const std::string& GetPermActiveFontCountColumnName();  // "permActiveFontCount"
    static const std::string& GetTempActiveFontCountColumnName();  // "tempActiveFontCount"
};
