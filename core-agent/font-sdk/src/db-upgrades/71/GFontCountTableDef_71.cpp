#include "GFontCountTableDef_71.h"

#include "GFontCountTableDef.h"
#include "GOrchidraNameGetter.h"

ORCHIDRA_NAME_GETTER(GFontCountTableDef_71, GetFontCountColumnName, "fontCount")
ORCHIDRA_NAME_GETTER(GFontCountTableDef_71, GetPermActiveFontCountColumnName, "permActiveFontCount")
ORCHIDRA_NAME_GETTER(GFontCountTableDef_71, GetTempActiveFontCountColumnName, "tempActiveFontCount")

void GFontCountTableDef_71::AddColumnDefs(GSqliteTableDef& tableDef, bool bActiveCounts, bool bTotalCount)
{
    // The columns have not changed since.
    GFontCountTableDef::AddColumnDefs(tableDef, bActiveCounts, bTotalCount);
}

std::string GFontCountTableDef_71::GetTotalFontCountTriggerSql(const std::string& countedTable,
                                                               const std::string& keyColumn,
                                                               const std::string& linkTable,
                                                               const std::string& linkColumn)
{
    const std::string& count = GetFontCountColumnName();
    const auto trigger = [&](const char* name, const char* event, const char* sign, const char* row)
    {
        return "CREATE TRIGGER " + countedTable + name + " AFTER " + event + " ON " + linkTable +
               " FOR EACH ROW BEGIN UPDATE " + countedTable + " SET " + count + " = " + count + sign + "1 WHERE " +
               countedTable + "." + keyColumn + " = " + row + linkColumn + "; END ; ";
    };
    return trigger("_fontCountIncrement_trigger", "INSERT", " + ", "NEW.") +
           trigger("_fontCountDecrement_trigger", "DELETE", " - ", "OLD.");
}
