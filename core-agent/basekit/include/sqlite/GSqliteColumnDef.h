#pragma once

// Column definitions of the SQLite schema model.
//
// A table definition (GSqliteTableDef.h) is assembled from column
// definitions; each one knows the text that declares it inside CREATE TABLE,
// the declaration text of its value-list check constraint and, for a foreign
// key, the triggers that enforce the reference. SQLite keeps the text of every
// CREATE statement in the database file, so these texts, blanks included, are
// part of the file format: do not "tidy" them.
//
// Statement texts are executed as they stand (never used as a printf
// format), so nothing here doubles a "%". Names go into the SQL verbatim and
// must be plain SQL identifiers; default texts are written as SQL string
// literals (a single quote inside one is doubled).
//
// Definitions are built once, while a schema is constructed, and only read
// afterwards; any thread may read them. The one piece of changing state is
// the process-wide foreign-key trigger counter, advanced atomically.

#include <atomic>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GSqliteQuery.h"
#include "GTypes.h"

// The base of every collation SQLite sorts with. Registered with each
// connection under GetName (see GSqliteDatabase); SQLite calls the counted
// Compare form.
class GSqliteCollationSequence
{
public:
    explicit GSqliteCollationSequence(const std::string& name);
    virtual ~GSqliteCollationSequence();

    // Negative, zero or positive as a sorts before, with or after b.
    // NUL-terminated UTF-8 texts.
    virtual int Compare(char* const& a, char* const& b) const = 0;
    // Counted UTF-8 texts (not NUL-terminated).
    virtual int Compare(char* const& a, unsigned int aLength, char* const& b,
                        unsigned int bLength) const = 0;

    const std::string& GetName() const { return m_strName; }

private:
    std::string m_strName;
};

// Case-insensitive text order ("StringNoCase" unless named otherwise).
class GSqliteStringCollationSequence : public GSqliteCollationSequence
{
public:
    GSqliteStringCollationSequence();
    explicit GSqliteStringCollationSequence(const std::string& name);
    ~GSqliteStringCollationSequence() override;

    int Compare(char* const& a, char* const& b) const override;
    int Compare(char* const& a, unsigned int aLength, char* const& b,
                unsigned int bLength) const override;
};

// A named CHECK constraint.
class GSqliteCheckConstraint
{
public:
    GSqliteCheckConstraint();
    GSqliteCheckConstraint(const std::string& strName, const std::string& strExpression);
    virtual ~GSqliteCheckConstraint();

    // " CONSTRAINT <name> CHECK ( <expression> ) ", or "" when the name or the
    // expression is empty.
    virtual std::string GetDeclarationSql() const;

    const std::string& GetName() const { return m_strName; }
    const std::string& GetExpression() const { return m_strExpression; }

protected:
    std::string m_strName;
    std::string m_strExpression;
};

// CHECK ( <column> IN ( v1, v2, ... ) ): integers unquoted, texts as SQL
// string literals.
class GSqliteInCheckConstraint : public GSqliteCheckConstraint
{
public:
    GSqliteInCheckConstraint(const std::string& strName, const std::string& strColumnName,
                             const std::vector<TSInt32>& values);
    GSqliteInCheckConstraint(const std::string& strName, const std::string& strColumnName,
                             const std::vector<std::string>& values);
    ~GSqliteInCheckConstraint() override;
};

class GSqliteColumnDef
{
public:
    // Every value other than 0 acts as 1 (NOT NULL). The fixed underlying type
    // keeps such other values in range.
    enum ENullCriteria : TSInt32
    {
        kNullCriteria_AllowNull = 0,
        kNullCriteria_NotNull = 1,
        eNull = 0,
        eNotNull = 1
    };

    // 0 means UNIQUE (the opposite sense of ENullCriteria); every other value
    // acts as 1 (not unique).
    enum EUniqueCriteria : TSInt32
    {
        kUniqueCriteria_Unique = 0,
        kUniqueCriteria_NotUnique = 1,
        eUnique = 0,
        eNotUnique = 1
    };

    // Empty name and type, accepts NULL, not unique.
    GSqliteColumnDef();
    GSqliteColumnDef(const std::string& strName, const std::string& strType,
                     ENullCriteria eNullCriteria, EUniqueCriteria eUniqueCriteria);
    // Copies carry the name, the type and the two rules only: a copy starts
    // without check constraint and collation; an assigned-to definition
    // keeps its own.
    GSqliteColumnDef(const GSqliteColumnDef& other);
    GSqliteColumnDef& operator=(const GSqliteColumnDef& other);
    virtual ~GSqliteColumnDef();

    // "<name> <type>", then " NOT NULL " and " UNIQUE " as the rules say.
    virtual std::string GetDeclarationSql() const;
    // Extra trigger text for the table; empty except for foreign keys.
    virtual std::string GetTriggerSql() const;

    const std::string& GetCheckConstraintSql() const { return m_strCheckConstraint; }
    const std::string& GetColumnName() const { return m_strName; }
    const std::string& GetType() const { return m_strType; }
    bool IsNullable() const { return m_bAcceptsNull; }
    bool IsUnique() const { return m_bUnique; }

    // Stores constraint.GetDeclarationSql(), replacing an earlier one (an
    // empty constraint clears it).
    void SetCheckConstraint(const GSqliteCheckConstraint& constraint);
    // An empty pointer clears the collation.
    void SetCollationSequenceHandler(const boost::shared_ptr<GSqliteCollationSequence>& spCollation);
    boost::shared_ptr<GSqliteCollationSequence> GetCollationSequencePtr() const
    {
        return m_spCollation;
    }

private:
    bool m_bAcceptsNull;
    bool m_bUnique;
    std::string m_strName;
    std::string m_strType;
    std::string m_strCheckConstraint;
    boost::shared_ptr<GSqliteCollationSequence> m_spCollation;
};

class GSqliteIntColumnDef : public GSqliteColumnDef
{
public:
    // "INTEGER".
    GSqliteIntColumnDef(const std::string& strName, ENullCriteria eNull, EUniqueCriteria eUnique);
    // The type text verbatim.
    GSqliteIntColumnDef(const std::string& strName, const std::string& strType, ENullCriteria eNull,
                        EUniqueCriteria eUnique);
    // "INTEGER DEFAULT <n>".
    GSqliteIntColumnDef(const std::string& strName, TSInt32 nDefault, ENullCriteria eNull,
                        EUniqueCriteria eUnique);
    ~GSqliteIntColumnDef() override;
};

// An integer limited to 0 and 1 by "<name>_boolValue_constraint"; never unique.
class GSqliteBoolColumnDef : public GSqliteIntColumnDef
{
public:
    GSqliteBoolColumnDef(const std::string& strName, ENullCriteria eNull);
    GSqliteBoolColumnDef(const std::string& strName, bool bDefault, ENullCriteria eNull);
    ~GSqliteBoolColumnDef() override;
};

class GSqliteStringColumnDef : public GSqliteColumnDef
{
public:
    // "TEXT", sorted with a new StringNoCase collation.
    GSqliteStringColumnDef(const std::string& strName, ENullCriteria eNull, EUniqueCriteria eUnique);
    // "TEXT DEFAULT '<default>'", NOT NULL, not unique, StringNoCase collation.
    GSqliteStringColumnDef(const std::string& strName, const std::string& strDefault);
    // "TEXT" limited to the allowed texts by "<name>_stringValue_constraint";
    // no collation.
    GSqliteStringColumnDef(const std::string& strName, const std::vector<std::string>& allowed,
                           ENullCriteria eNull, EUniqueCriteria eUnique);
    ~GSqliteStringColumnDef() override;
};

// An integer limited to the allowed values by "<name>_enumValue_constraint".
class GSqliteEnumColumnDef : public GSqliteIntColumnDef
{
public:
    GSqliteEnumColumnDef(const std::string& strName, const std::vector<TSInt32>& allowed,
                         ENullCriteria eNull, EUniqueCriteria eUnique);
    GSqliteEnumColumnDef(const std::string& strName, const std::vector<TSInt32>& allowed,
                         ENullCriteria eNull, EUniqueCriteria eUnique, TSInt32 nDefault);
    ~GSqliteEnumColumnDef() override;
};

// Date and time as text; never unique.
class GSqliteDateTimeColumnDef : public GSqliteColumnDef
{
public:
    // The default text that asks SQLite for the current time (unquoted).
    static const char* const kCurrentTimeStamp;  // "CURRENT_TIMESTAMP"

    GSqliteDateTimeColumnDef(const std::string& strName, ENullCriteria eNull);
    GSqliteDateTimeColumnDef(const std::string& strName, ENullCriteria eNull,
                             const std::string& strDefault);
    ~GSqliteDateTimeColumnDef() override;
};

// "INTEGER PRIMARY KEY AUTOINCREMENT", NOT NULL.
class GSqlitePrimaryKeyColumnDef : public GSqliteIntColumnDef
{
public:
    explicit GSqlitePrimaryKeyColumnDef(const std::string& strName);
    ~GSqlitePrimaryKeyColumnDef() override;
};

// An integer column that references a column of another table. SQLite's own
// foreign-key enforcement stays off; a NOT NULL column brings three
// triggers ("fkc_...") that enforce the reference instead.
class GSqliteForeignKeyColumnDef : public GSqliteIntColumnDef
{
public:
    GSqliteForeignKeyColumnDef(const std::string& strName, const std::string& strOwningTable,
                               const std::string& strForeignTable,
                               const std::string& strForeignColumn, ENullCriteria eNull,
                               EUniqueCriteria eUnique);
    ~GSqliteForeignKeyColumnDef() override;

    // The base declaration, then " REFERENCES <table> ( <column> ) ".
    std::string GetDeclarationSql() const override;
    // Insert, update and delete checks; empty for a nullable column. Each call
    // on a NOT NULL column takes three consecutive numbers from sSequenceNum,
    // so the same schema generated twice in one process gets new names.
    std::string GetTriggerSql() const override;

    const std::string& GetOwningTableName() const { return m_strOwningTable; }
    const std::string& GetForeignTableName() const { return m_strForeignTable; }
    const std::string& GetForeignColumnName() const { return m_strForeignColumn; }

    // Joins the owning table to the referenced one on this column.
    std::string CreateJoinClause(GSqliteQuery::EJoinType eJoinType) const;

    // Numbers the foreign-key triggers; 0 at process start, never reset.
    static std::atomic<TUInt32> sSequenceNum;

private:
    std::string m_strOwningTable;
    std::string m_strForeignTable;
    std::string m_strForeignColumn;
};

// A one-column index, optionally under a collation of its own (an index
// "COLLATE NOCASE" serves comparisons made with that collation).
class GSqliteIndexDef
{
public:
    enum ESortOrder
    {
        eSortAscending = 0,
        eSortDescending = 1
    };
    enum EUniqueConstraint
    {
        eUniqueIndex = 0,
        eNonUniqueIndex = 1
    };

    // Passed as the index name: "<table>_<column>_idx".
    static const char* const kUseDefaultIndexName;  // ""

    GSqliteIndexDef(const std::string& strTableName, const std::string& strColumnName, const ESortOrder& eSortOrder,
                    const EUniqueConstraint& eUnique, const std::string& strIndexName,
                    const std::string& strCollation = std::string());
    virtual ~GSqliteIndexDef();

    // "CREATE  INDEX <name> ON <table> ( <column> ASC ) ; " and the like,
    // "( <column> COLLATE <collation> ASC )" with a collation.
    virtual std::string GetCreateIndexSql() const;

    const std::string& GetTableName() const { return m_strTableName; }
    const std::string& GetColumnName() const { return m_strColumnName; }
    std::string GetIndexName() const;

private:
    std::string m_strTableName;
    std::string m_strColumnName;
    ESortOrder m_eSortOrder;
    EUniqueConstraint m_eUnique;
    std::string m_strIndexName;
    std::string m_strCollation;
};
