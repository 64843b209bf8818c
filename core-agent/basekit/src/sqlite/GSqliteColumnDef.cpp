#include "GSqliteColumnDef.h"

#include "GSqliteDatabase.h"

namespace
{
const char* const kIntegerType = "INTEGER";
const char* const kTextType = "TEXT";

std::string IntegerDefaultType(TSInt32 nDefault)
{
    return std::string("INTEGER DEFAULT ") + std::to_string(nDefault);
}

// A default text becomes an SQL string literal, so a quote in it cannot end
// the literal early; plain defaults come out as "'text'".
std::string TextDefaultType(const std::string& strDefault)
{
    return std::string("TEXT DEFAULT ") + GSqliteDatabase::EscapeString(strDefault);
}
}  // namespace

// --- GSqliteColumnDef -------------------------------------------------------

GSqliteColumnDef::GSqliteColumnDef() : m_bAcceptsNull(true), m_bUnique(false) {}

GSqliteColumnDef::GSqliteColumnDef(const std::string& strName, const std::string& strType,
                                   ENullCriteria eNullCriteria, EUniqueCriteria eUniqueCriteria)
    : m_bAcceptsNull(eNullCriteria == kNullCriteria_AllowNull),
      m_bUnique(eUniqueCriteria == kUniqueCriteria_Unique),
      m_strName(strName),
      m_strType(strType)
{
}

GSqliteColumnDef::GSqliteColumnDef(const GSqliteColumnDef& other)
    : m_bAcceptsNull(other.m_bAcceptsNull),
      m_bUnique(other.m_bUnique),
      m_strName(other.m_strName),
      m_strType(other.m_strType)
{
}

GSqliteColumnDef& GSqliteColumnDef::operator=(const GSqliteColumnDef& other)
{
    m_bAcceptsNull = other.m_bAcceptsNull;
    m_bUnique = other.m_bUnique;
    m_strName = other.m_strName;
    m_strType = other.m_strType;
    return *this;
}

GSqliteColumnDef::~GSqliteColumnDef() {}

std::string GSqliteColumnDef::GetDeclarationSql() const
{
    std::string strSql = m_strName + " " + m_strType;
    if (!m_bAcceptsNull)
        strSql += " NOT NULL ";
    if (m_bUnique)
        strSql += " UNIQUE ";
    return strSql;
}

std::string GSqliteColumnDef::GetTriggerSql() const
{
    return std::string();
}

void GSqliteColumnDef::SetCheckConstraint(const GSqliteCheckConstraint& constraint)
{
    m_strCheckConstraint = constraint.GetDeclarationSql();
}

void GSqliteColumnDef::SetCollationSequenceHandler(
    const boost::shared_ptr<GSqliteCollationSequence>& spCollation)
{
    m_spCollation = spCollation;
}

// --- GSqliteIntColumnDef ----------------------------------------------------

GSqliteIntColumnDef::GSqliteIntColumnDef(const std::string& strName, ENullCriteria eNull,
                                         EUniqueCriteria eUnique)
    : GSqliteColumnDef(strName, kIntegerType, eNull, eUnique)
{
}

GSqliteIntColumnDef::GSqliteIntColumnDef(const std::string& strName, const std::string& strType,
                                         ENullCriteria eNull, EUniqueCriteria eUnique)
    : GSqliteColumnDef(strName, strType, eNull, eUnique)
{
}

GSqliteIntColumnDef::GSqliteIntColumnDef(const std::string& strName, TSInt32 nDefault,
                                         ENullCriteria eNull, EUniqueCriteria eUnique)
    : GSqliteColumnDef(strName, IntegerDefaultType(nDefault), eNull, eUnique)
{
}

GSqliteIntColumnDef::~GSqliteIntColumnDef() {}

// --- GSqliteBoolColumnDef ---------------------------------------------------

namespace
{
GSqliteInCheckConstraint BoolValueConstraint(const std::string& strName)
{
    return GSqliteInCheckConstraint(strName + "_boolValue_constraint", strName,
                                    std::vector<TSInt32>{0, 1});
}
}  // namespace

GSqliteBoolColumnDef::GSqliteBoolColumnDef(const std::string& strName, ENullCriteria eNull)
    : GSqliteIntColumnDef(strName, std::string(kIntegerType), eNull, kUniqueCriteria_NotUnique)
{
    SetCheckConstraint(BoolValueConstraint(strName));
}

GSqliteBoolColumnDef::GSqliteBoolColumnDef(const std::string& strName, bool bDefault,
                                           ENullCriteria eNull)
    : GSqliteIntColumnDef(strName, static_cast<TSInt32>(bDefault ? 1 : 0), eNull,
                          kUniqueCriteria_NotUnique)
{
    SetCheckConstraint(BoolValueConstraint(strName));
}

GSqliteBoolColumnDef::~GSqliteBoolColumnDef() {}

// --- GSqliteStringColumnDef -------------------------------------------------

GSqliteStringColumnDef::GSqliteStringColumnDef(const std::string& strName, ENullCriteria eNull,
                                               EUniqueCriteria eUnique)
    : GSqliteColumnDef(strName, kTextType, eNull, eUnique)
{
    SetCollationSequenceHandler(
        boost::shared_ptr<GSqliteCollationSequence>(new GSqliteStringCollationSequence()));
}

GSqliteStringColumnDef::GSqliteStringColumnDef(const std::string& strName,
                                               const std::string& strDefault)
    : GSqliteColumnDef(strName, TextDefaultType(strDefault), kNullCriteria_NotNull,
                       kUniqueCriteria_NotUnique)
{
    SetCollationSequenceHandler(
        boost::shared_ptr<GSqliteCollationSequence>(new GSqliteStringCollationSequence()));
}

GSqliteStringColumnDef::GSqliteStringColumnDef(const std::string& strName,
                                               const std::vector<std::string>& allowed,
                                               ENullCriteria eNull, EUniqueCriteria eUnique)
    : GSqliteColumnDef(strName, kTextType, eNull, eUnique)
{
    SetCheckConstraint(
        GSqliteInCheckConstraint(strName + "_stringValue_constraint", strName, allowed));
}

GSqliteStringColumnDef::~GSqliteStringColumnDef() {}

// --- GSqliteEnumColumnDef ---------------------------------------------------

GSqliteEnumColumnDef::GSqliteEnumColumnDef(const std::string& strName,
                                           const std::vector<TSInt32>& allowed,
                                           ENullCriteria eNull, EUniqueCriteria eUnique)
    : GSqliteIntColumnDef(strName, eNull, eUnique)
{
    SetCheckConstraint(GSqliteInCheckConstraint(strName + "_enumValue_constraint", strName, allowed));
}

GSqliteEnumColumnDef::GSqliteEnumColumnDef(const std::string& strName,
                                           const std::vector<TSInt32>& allowed,
                                           ENullCriteria eNull, EUniqueCriteria eUnique,
                                           TSInt32 nDefault)
    : GSqliteIntColumnDef(strName, nDefault, eNull, eUnique)
{
    SetCheckConstraint(GSqliteInCheckConstraint(strName + "_enumValue_constraint", strName, allowed));
}

GSqliteEnumColumnDef::~GSqliteEnumColumnDef() {}

// --- GSqliteDateTimeColumnDef -----------------------------------------------

const char* const GSqliteDateTimeColumnDef::kCurrentTimeStamp = "CURRENT_TIMESTAMP";

GSqliteDateTimeColumnDef::GSqliteDateTimeColumnDef(const std::string& strName, ENullCriteria eNull)
    : GSqliteColumnDef(strName, kTextType, eNull, kUniqueCriteria_NotUnique)
{
}

GSqliteDateTimeColumnDef::GSqliteDateTimeColumnDef(const std::string& strName, ENullCriteria eNull,
                                                   const std::string& strDefault)
    : GSqliteColumnDef(strName,
                       strDefault == kCurrentTimeStamp
                           ? std::string("TEXT DEFAULT ") + kCurrentTimeStamp
                           : TextDefaultType(strDefault),
                       eNull, kUniqueCriteria_NotUnique)
{
}

GSqliteDateTimeColumnDef::~GSqliteDateTimeColumnDef() {}

// --- GSqlitePrimaryKeyColumnDef ---------------------------------------------

GSqlitePrimaryKeyColumnDef::GSqlitePrimaryKeyColumnDef(const std::string& strName)
    : GSqliteIntColumnDef(strName, std::string("INTEGER PRIMARY KEY AUTOINCREMENT"),
                          kNullCriteria_NotNull, kUniqueCriteria_NotUnique)
{
}

GSqlitePrimaryKeyColumnDef::~GSqlitePrimaryKeyColumnDef() {}
