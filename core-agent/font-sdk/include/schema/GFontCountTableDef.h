#pragma once

// Threads: the column groups here keep no state. Their name getters make
// their texts once (thread-safe) and any thread may call them; the Add
// operations run on the thread that builds the table definition.

#include <string>

class GSqliteTableDef;

// Font counters of a container (library or set). The counters are kept by
// SQL triggers, never by the code that changes rows.
class GFontCountTableDef
{
public:
    // "fontCount" with bTotalCount, then "permActiveFontCount" and
    // "tempActiveFontCount" with bActiveCounts.
    static void AddColumnDefs(GSqliteTableDef& tableDef, bool bActiveCounts, bool bTotalCount);

    // Two triggers that keep <countedTable>.fontCount equal to the number of
    // rows of linkTable whose linkColumn names the row.
    static std::string GetTotalFontCountTriggerSql(const std::string& countedTable,
                                                   const std::string& keyColumn,
                                                   const std::string& linkTable,
                                                   const std::string& linkColumn);

    // Rows that INSERT OR REPLACE deletes run the delete triggers only with
    // recursive triggers on; every counting trigger relies on that, so each
    // connection of the font database runs this text when it opens.
    static const std::string& GetConnectionSetupSql();

    static const std::string& GetFontCountColumnName();            // "fontCount"
    static const std::string& GetPermActiveFontCountColumnName();  // "permActiveFontCount"
    static const std::string& GetTempActiveFontCountColumnName();  // "tempActiveFontCount"
};
