#include "GFontActivationTableDef.h"

#include "GFontCountTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GOrchidraCollationSequences.h"
#include "GOrchidraNameGetter.h"
#include "GSqliteDatabase.h"
#include "GStringUtils.h"

// How the counters stay right. A row contributes to the sets of its face
// when it counts as active (see the header); every trigger below moves
// exactly the contributions that an insert, update or delete adds or takes
// away: updates take the old contribution off the sets of the old face and
// put the new one on the sets of the new face, and the conditions of the
// eight update triggers are disjoint, so no change is counted twice.
// INSERT OR REPLACE runs the delete triggers for the rows it removes
// because every connection turns recursive triggers on.

namespace
{
const std::string kTempModes[] = {"3", "10", "1", "9", "2"};
const std::string kPermModes[] = {"4", "11", "5"};
// The same modes in the order the insert trigger has always listed them.
const std::string kPermInsertModes[] = {"5", "4", "11"};

std::string InList(const std::string* values, size_t count)
{
    std::string strSql(" IN( ");
    for (size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            strSql += ", ";
        strSql += GSqliteDatabase::EscapeString(values[i]);
    }
    return strSql + " ) ";
}

std::string TempList()
{
    return InList(kTempModes, 5);
}
std::string PermList()
{
    return InList(kPermModes, 3);
}
std::string SystemList()
{
    const std::string system = GStringUtils::AsciiStringFromNumber(kActivationMode_system);
    return InList(&system, 1);
}

std::string Status(const std::string& row)
{
    return row + "." + GFontActivationTableDef::GetStatusColumnName();
}
std::string ActivationId(const std::string& row)
{
    return row + "." + GFontActivationTableDef::GetActivationIdColumnName();
}

// " UPDATE FontSet SET <counter> = <counter> <sign> 1  WHERE FontSet.id IN
// ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = <row>.face_id ); "
std::string UpdateSetsOfFace(const std::string& counter, const char* sign, const std::string& row)
{
    return " UPDATE " + GFontSetTableDef::GetTableName() + " SET " + counter + " = " + counter +
           " " + sign + " 1 " + " WHERE " + GFontSetTableDef::GetTableName() + "." +
           GSqlitePrimaryKeyTableDef::GetPKColumnName() + " IN ( SELECT " +
           GFontFaceSetTableDef::GetSetFKColumnName() + " FROM " +
           GFontFaceSetTableDef::GetTableName() + " WHERE " +
           GFontFaceSetTableDef::GetFontFaceFKColumnName() + " = " + row + "." +
           GFontActivationTableDef::GetFaceIdFKColumnName() + " ); ";
}

std::string Trigger(const std::string& name, const char* timing, const std::string& when,
                    const std::string& body)
{
    return "CREATE TRIGGER  " + name + " " + timing + GFontActivationTableDef::GetTableName() +
           " FOR EACH ROW WHEN " + when + " BEGIN " + body + " END ; ";
}

const std::string& Temp()
{
    return GFontCountTableDef::GetTempActiveFontCountColumnName();
}
const std::string& Perm()
{
    return GFontCountTableDef::GetPermActiveFontCountColumnName();
}

std::string Not(const std::string& condition)
{
    return "NOT " + condition;
}

std::string FaceChanged()
{
    const std::string& face = GFontActivationTableDef::GetFaceIdFKColumnName();
    return "( OLD." + face + " != NEW." + face + " )";
}
}  // namespace

ORCHIDRA_NAME_GETTER(GFontActivationTableDef, GetTableName, "FontActivation")
ORCHIDRA_NAME_GETTER(GFontActivationTableDef, GetFaceIdFKColumnName, "face_id")
ORCHIDRA_NAME_GETTER(GFontActivationTableDef, GetUserIdFKColumnName, "user_id")
ORCHIDRA_NAME_GETTER(GFontActivationTableDef, GetStatusColumnName, "status")
ORCHIDRA_NAME_GETTER(GFontActivationTableDef, GetActivationIdColumnName, "activationID")

GFontActivationTableDef::GFontActivationTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetFaceIdFKColumnName(), GetTableName(),
                                                GFontFaceTableDef::GetTableName(), id,
                                                GSqliteColumnDef::eNotNull,
                                                GSqliteColumnDef::eNotUnique));
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetUserIdFKColumnName(), GetTableName(), "User", id,
                                                GSqliteColumnDef::eNull,
                                                GSqliteColumnDef::eNotUnique));
    std::vector<std::string> modes;
    for (int m = kActivationMode_invalid; m <= kActivationMode_designUserPermanent; ++m)
        modes.push_back(GStringUtils::AsciiStringFromNumber(m));
    boost::shared_ptr<GSqliteColumnDef> spStatus(new GSqliteStringColumnDef(
        GetStatusColumnName(), modes, GSqliteColumnDef::eNotNull, GSqliteColumnDef::eNotUnique));
    spStatus->SetCollationSequenceHandler(
        boost::shared_ptr<GSqliteCollationSequence>(new GFontActivationModeCollationSequence()));
    AddColumnDef(spStatus);
    AddColumnDef(new GSqliteIntColumnDef(GetActivationIdColumnName(), GSqliteColumnDef::eNotNull,
                                         GSqliteColumnDef::eNotUnique));
    AddClusteredUniqueConstraint(
        std::vector<std::string>{GetFaceIdFKColumnName(), GetUserIdFKColumnName()});
    ClearAllRecordingTriggers();
}

GFontActivationTableDef::~GFontActivationTableDef() {}

std::string GFontActivationTableDef::GetTempActiveConditionSql(const std::string& strRow)
{
    return "( " + Status(strRow) + TempList() + " AND " + ActivationId(strRow) + " != 0 )";
}

std::string GFontActivationTableDef::GetPermActiveConditionSql(const std::string& strRow)
{
    return "( ( " + Status(strRow) + PermList() + " AND " + ActivationId(strRow) + " != 0 ) OR " +
           Status(strRow) + SystemList() + ")";
}

std::string GFontActivationTableDef::GetCreateTriggerSql() const
{
    return GSqlitePrimaryKeyTableDef::GetCreateTriggerSql() + " " + GetInsertTriggerSql() + " " +
           GetUpdateTriggerSql() + " " + GetDeleteTriggerSql();
}

std::string GFontActivationTableDef::GetConnectionSetupSql() const
{
    return GFontCountTableDef::GetConnectionSetupSql();
}

std::string GFontActivationTableDef::GetInsertTriggerSql() const
{
    const char* kTiming = "AFTER INSERT ON ";
    std::string strSql;
    strSql += Trigger("set_fontTempActivationCountIncrement_trigger", kTiming,
                      Status("NEW") + TempList() + " AND " + ActivationId("NEW") + " != 0 ",
                      UpdateSetsOfFace(Temp(), "+", "NEW"));
    strSql += Trigger("set_fontPermActivationCountIncrement_trigger", kTiming,
                      Status("NEW") + InList(kPermInsertModes, 3) +
                          " AND " + ActivationId("NEW") + " != 0 ",
                      UpdateSetsOfFace(Perm(), "+", "NEW"));
    strSql += Trigger("set_fontSystemPermActivationCountIncrement_trigger", kTiming,
                      Status("NEW") + SystemList(), UpdateSetsOfFace(Perm(), "+", "NEW"));
    return strSql;
}

std::string GFontActivationTableDef::GetUpdateTriggerSql() const
{
    const char* kTiming = "AFTER UPDATE ON ";
    const std::string oldT = GetTempActiveConditionSql("OLD");
    const std::string oldP = GetPermActiveConditionSql("OLD");
    const std::string newT = GetTempActiveConditionSql("NEW");
    const std::string newP = GetPermActiveConditionSql("NEW");
    const std::string changed = FaceChanged();
    std::string strSql;
    // Counted as temporary before, as permanent after.
    strSql += Trigger("set_fontTempToPermActivationCountUpdate_trigger", kTiming,
                      oldT + " AND " + newP + " ",
                      UpdateSetsOfFace(Temp(), "-", "OLD") + UpdateSetsOfFace(Perm(), "+", "NEW"));
    strSql += Trigger("set_fontPermToTempActivationCountUpdate_trigger", kTiming,
                      oldP + " AND " + newT + " ",
                      UpdateSetsOfFace(Perm(), "-", "OLD") + UpdateSetsOfFace(Temp(), "+", "NEW"));
    // Permanent before; after, not counted and the activation id is 0.
    strSql += Trigger("set_fontPermAutoDeactivationCountUpdate_trigger", kTiming,
                      oldP + " AND " + Not(newT) + " AND " + Not(newP) + " AND " +
                          ActivationId("NEW") + " = 0 ",
                      UpdateSetsOfFace(Perm(), "-", "OLD"));
    // Not counted before with activation id 0; permanent after.
    strSql += Trigger("set_fontPermAutoActivationCountUpdate_trigger", kTiming,
                      newP + " AND " + Not(oldT) + " AND " + Not(oldP) + " AND " +
                          ActivationId("OLD") + " = 0 ",
                      UpdateSetsOfFace(Perm(), "+", "NEW"));
    // Permanent before; after, not counted with a non-zero id, or
    // permanent on another face.
    strSql += Trigger("set_fontPermDeactivationCountUpdate_trigger", kTiming,
                      oldP + " AND " + Not(newT) + " AND ( ( " + Not(newP) + " AND " +
                          ActivationId("NEW") + " != 0 ) OR ( " + newP + " AND " + changed +
                          " ) ) ",
                      UpdateSetsOfFace(Perm(), "-", "OLD"));
    // Temporary before; after, not counted, or temporary on another face.
    strSql += Trigger("set_fontTempDeactivationCountUpdate_trigger", kTiming,
                      oldT + " AND " + Not(newP) + " AND ( " + Not(newT) + " OR " + changed +
                          " ) ",
                      UpdateSetsOfFace(Temp(), "-", "OLD"));
    // Temporary after; before, not counted, or temporary on another face.
    strSql += Trigger("set_fontTempActivationCountUpdate_trigger", kTiming,
                      newT + " AND " + Not(oldP) + " AND ( " + Not(oldT) + " OR " + changed +
                          " ) ",
                      UpdateSetsOfFace(Temp(), "+", "NEW"));
    // Permanent after; before, not counted with a non-zero id, or permanent
    // on another face.
    strSql += Trigger("set_fontPermActivationCountUpdate_trigger", kTiming,
                      newP + " AND " + Not(oldT) + " AND ( ( " + Not(oldP) + " AND " +
                          ActivationId("OLD") + " != 0 ) OR ( " + oldP + " AND " + changed +
                          " ) ) ",
                      UpdateSetsOfFace(Perm(), "+", "NEW"));
    return strSql;
}

std::string GFontActivationTableDef::GetDeleteTriggerSql() const
{
    const char* kTiming = "AFTER DELETE ON ";
    std::string strSql;
    strSql += Trigger("set_fontPermActivationCountDecrement_trigger", kTiming,
                      GetPermActiveConditionSql("OLD") + " ", UpdateSetsOfFace(Perm(), "-", "OLD"));
    strSql += Trigger("set_fontTempActivationCountDecrement_trigger", kTiming,
                      GetTempActiveConditionSql("OLD") + " ", UpdateSetsOfFace(Temp(), "-", "OLD"));
    return strSql;
}
