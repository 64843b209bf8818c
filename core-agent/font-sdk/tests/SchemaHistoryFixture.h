#pragma once

// Fixture databases of older schema versions, made with plain SQLite from
// the hand-written files of tests/data/schema-history (README.md there), so
// that no schema code of the project takes part in them: a slip in a frozen
// definition would have to be made twice, alike, to go unseen.
//
// A layout file holds one table at one version in sections:
//   -- table     the CREATE TABLE statement
//   -- triggers  the hand-written trigger statements, as one text
//   -- guards    one line per NOT NULL foreign key: column, referenced
//                table, referenced column (expanded through
//                forms/guard-triggers.sql, numbered by the caller)
//   -- indexes   one CREATE INDEX statement a line
// A manifest names the layout in force for each table at one start version.
//
// The test programs define FM_SCHEMA_HISTORY_DIR (this folder's data) and
// FM_SCHEMA_GOLDEN_FILE (the reviewed listing of the current schema).

#include <sqlite3.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace SchemaHistory
{
struct SGuard
{
    std::string column;
    std::string foreignTable;
    std::string foreignColumn;
};

struct SLayout
{
    std::string table;
    std::string createTable;
    std::string triggers;
    std::vector<SGuard> guards;
    std::vector<std::string> indexes;
    // Statements taken whole from the golden listing (triggers with their
    // own guard numbers, renumbered when built).
    std::vector<std::string> goldenTriggers;
};

inline std::string DataDir()
{
    return FM_SCHEMA_HISTORY_DIR;
}

inline bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

inline std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Blanks normalised: runs of white space become one blank, and none stays
// beside a comma, a parenthesis or a semicolon, or at either end.
inline std::string Normalise(const std::string& sql)
{
    std::string collapsed;
    bool bBlank = false;
    for (char c : sql)
    {
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            bBlank = true;
            continue;
        }
        if (bBlank && !collapsed.empty())
            collapsed += ' ';
        bBlank = false;
        collapsed += c;
    }
    std::string out;
    for (size_t i = 0; i < collapsed.size(); ++i)
    {
        const char c = collapsed[i];
        auto tight = [](char x) { return x == ',' || x == '(' || x == ')' || x == ';'; };
        if (c == ' ' && ((!out.empty() && tight(out.back())) ||
                         (i + 1 < collapsed.size() && tight(collapsed[i + 1]))))
            continue;
        out += c;
    }
    return out;
}

// The column names of a CREATE TABLE text, in order.
inline std::vector<std::string> ColumnNames(const std::string& createTable)
{
    std::vector<std::string> names;
    const size_t open = createTable.find('(');
    const size_t close = createTable.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return names;
    const std::string body = createTable.substr(open + 1, close - open - 1);
    int depth = 0;
    std::string item;
    auto take = [&names](const std::string& raw) {
        std::istringstream words(Trim(raw));
        std::string first;
        words >> first;
        if (!first.empty() && first != "CONSTRAINT" && first.rfind("UNIQUE(", 0) != 0 && first != "UNIQUE")
            names.push_back(first);
    };
    for (char c : body)
    {
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        if (c == ',' && depth == 0)
        {
            take(item);
            item.clear();
        }
        else
            item += c;
    }
    take(item);
    return names;
}

// Reads layouts/<version>/<table>.sql (path relative to the data folder).
inline bool ReadLayout(const std::string& relPath, SLayout& layout, std::string& error)
{
    std::string text;
    if (!ReadText(DataDir() + "/" + relPath, text))
    {
        error = "cannot read " + relPath;
        return false;
    }
    layout = SLayout();
    std::istringstream lines(text);
    std::string line, section;
    while (std::getline(lines, line))
    {
        if (line.rfind("-- ", 0) == 0)
        {
            section = Trim(line.substr(3));
            continue;
        }
        if (Trim(line).empty())
            continue;
        if (section == "table")
            layout.createTable += line;
        else if (section == "triggers")
            layout.triggers += line + "\n";
        else if (section == "guards")
        {
            std::istringstream words(line);
            SGuard guard;
            words >> guard.column >> guard.foreignTable >> guard.foreignColumn;
            layout.guards.push_back(guard);
        }
        else if (section == "indexes")
            layout.indexes.push_back(line);
        else
        {
            error = relPath + ": line outside a section: " + line;
            return false;
        }
    }
    const std::vector<std::string> words = [&] {
        std::istringstream ws(layout.createTable);
        std::vector<std::string> w;
        std::string x;
        while (ws >> x)
            w.push_back(x);
        return w;
    }();
    if (words.size() < 3 || words[0] != "CREATE" || words[1] != "TABLE")
    {
        error = relPath + ": no CREATE TABLE";
        return false;
    }
    layout.table = words[2];
    return true;
}

// The three guard triggers of each guard line, numbered from firstNumber in
// line order (three numbers a line), as forms/guard-triggers.sql writes
// them; one statement a line.
inline std::string GuardTriggerSql(const SLayout& layout, unsigned int firstNumber)
{
    std::string form;
    ReadText(DataDir() + "/forms/guard-triggers.sql", form);
    std::string out;
    unsigned int n = firstNumber;
    for (const SGuard& guard : layout.guards)
    {
        std::string text = form;
        const std::map<std::string, std::string> fields{
            {"{T}", layout.table},           {"{C}", guard.column},
            {"{F}", guard.foreignTable},     {"{K}", guard.foreignColumn},
            {"{N}", std::to_string(n)},      {"{N+1}", std::to_string(n + 1)},
            {"{N+2}", std::to_string(n + 2)}};
        for (const auto& field : fields)
        {
            for (size_t at = text.find(field.first); at != std::string::npos; at = text.find(field.first, at))
            {
                text.replace(at, field.first.size(), field.second);
                at += field.second.size();
            }
        }
        out += text;
        n += 3;
    }
    return out;
}

// A guard trigger of the golden listing with its number replaced.
inline std::string RenumberGuard(const std::string& statement, unsigned int number)
{
    static const std::regex kNumber("(fkc_\\w+?_(insert|update|delete)_)[0-9]+");
    return std::regex_replace(statement, kNumber, "$01" + std::to_string(number));
}

// The golden listing of the current schema: kind, name, table, text.
struct SGoldenObject
{
    std::string kind;
    std::string name;
    std::string table;
    std::string sql;
};

inline std::vector<SGoldenObject> ReadGolden()
{
    std::vector<SGoldenObject> objects;
    std::string text;
    if (!ReadText(FM_SCHEMA_GOLDEN_FILE, text))
        return objects;
    const std::string open = "R\"golden(";
    const std::string close = "\n)golden\"";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at))
    {
        at += open.size();
        const size_t end = text.find(close, at);
        if (end == std::string::npos)
            break;
        const std::string entry = text.substr(at, end - at);
        SGoldenObject object;
        size_t p1 = entry.find('|'), p2 = entry.find('|', p1 + 1), p3 = entry.find('|', p2 + 1);
        object.kind = entry.substr(0, p1);
        object.name = entry.substr(p1 + 1, p2 - p1 - 1);
        object.table = entry.substr(p2 + 1, p3 - p2 - 1);
        object.sql = entry.substr(p3 + 1);
        objects.push_back(object);
        at = end + close.size();
    }
    return objects;
}

// Drops a column from a layout: its declaration, its check constraint, its
// indexes and guards (an older version before the column came).
inline void DropColumn(SLayout& layout, const std::string& column)
{
    std::string& sql = layout.createTable;
    const size_t open = sql.find('(');
    const size_t close = sql.rfind(')');
    const std::string body = sql.substr(open + 1, close - open - 1);
    std::vector<std::string> items;
    std::string item;
    int depth = 0;
    for (char c : body)
    {
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        if (c == ',' && depth == 0)
        {
            items.push_back(item);
            item.clear();
        }
        else
            item += c;
    }
    items.push_back(item);
    std::string kept;
    for (const std::string& it : items)
    {
        std::istringstream words(Trim(it));
        std::string first, second;
        words >> first >> second;
        if (first == column || (first == "CONSTRAINT" && second.rfind(column + "_", 0) == 0 &&
                                second.find("_constraint") != std::string::npos &&
                                it.find("( " + column + " IN") != std::string::npos))
            continue;
        if (!kept.empty())
            kept += ",";
        kept += it;
    }
    sql = sql.substr(0, open + 1) + kept + sql.substr(close);
    std::vector<std::string> indexes;
    for (const std::string& index : layout.indexes)
    {
        if (index.find("( " + column + " ") == std::string::npos)
            indexes.push_back(index);
    }
    layout.indexes = indexes;
    std::vector<SGuard> guards;
    for (const SGuard& guard : layout.guards)
    {
        if (guard.column != column)
            guards.push_back(guard);
    }
    layout.guards = guards;
}

// Drops an index from a layout (a version before a step created it).
inline void DropIndex(SLayout& layout, const std::string& name)
{
    std::vector<std::string> indexes;
    for (const std::string& index : layout.indexes)
    {
        if (index.find(" INDEX " + name + " ") == std::string::npos)
            indexes.push_back(index);
    }
    layout.indexes = indexes;
}

// A table of the golden listing with its triggers and indexes, less the
// objects named in except.
inline bool GoldenLayout(const std::string& table, const std::vector<std::string>& except, SLayout& layout,
                         std::string& error)
{
    layout = SLayout();
    layout.table = table;
    for (const SGoldenObject& object : ReadGolden())
    {
        // A guard belongs to the table whose key it guards: its own insert
        // and update guards, and the delete guards (on the referenced
        // tables) that look into it. Other triggers go with the table they
        // are on.
        const bool bGuard = object.kind == "trigger" && object.name.rfind("fkc_", 0) == 0;
        const bool bOwnGuard = bGuard && (object.name.find("_delete_") != std::string::npos
                                              ? object.sql.find(" FROM " + table + " WHERE ") != std::string::npos
                                              : object.name.rfind("fkc_" + table + "_", 0) == 0);
        if (bGuard ? !bOwnGuard : object.table != table)
            continue;
        // SQLite's own indexes of UNIQUE constraints have no text.
        if (object.sql == "{null}")
            continue;
        bool bSkip = false;
        for (const std::string& name : except)
            bSkip = bSkip || name == object.name;
        if (bSkip)
            continue;
        if (object.kind == "table")
            layout.createTable = object.sql + " ;";
        else if (object.kind == "index")
            layout.indexes.push_back(object.sql + " ;");
        else if (object.kind == "trigger")
            layout.goldenTriggers.push_back(object.sql + " ;");
    }
    if (layout.createTable.empty())
    {
        error = "golden listing has no table " + table;
        return false;
    }
    return true;
}

// The first column of the statement's first row as text: "{error}" when it
// does not prepare, "{none}" without a row, "{null}" for NULL.
inline std::string One(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    std::string value = "{error}";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
    {
        value = "{none}";
        if (sqlite3_step(st) == SQLITE_ROW)
        {
            const unsigned char* text = sqlite3_column_text(st, 0);
            value = text ? reinterpret_cast<const char*>(text) : "{null}";
        }
    }
    sqlite3_finalize(st);
    return value;
}

inline bool Exec(sqlite3* db, const std::string& sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
    {
        error = std::string(message ? message : "?") + " in: " + sql.substr(0, 200);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Creates the layouts' tables, then their triggers, guards (numbered from
// firstGuardNumber on, three a NOT NULL key, in layout order) and indexes.
inline bool CreateLayouts(sqlite3* db, const std::vector<SLayout>& layouts, unsigned int firstGuardNumber,
                          std::string& error)
{
    for (const SLayout& layout : layouts)
    {
        if (!Exec(db, layout.createTable, error))
            return false;
    }
    unsigned int n = firstGuardNumber;
    for (const SLayout& layout : layouts)
    {
        if (!Trim(layout.triggers).empty() && !Exec(db, layout.triggers, error))
            return false;
        if (!Exec(db, GuardTriggerSql(layout, n), error))
            return false;
        n += 3 * static_cast<unsigned int>(layout.guards.size());
        for (const std::string& trigger : layout.goldenTriggers)
        {
            const bool bGuard = trigger.find("fkc_") != std::string::npos;
            if (!Exec(db, bGuard ? RenumberGuard(trigger, n++) : trigger, error))
                return false;
        }
        for (const std::string& index : layout.indexes)
        {
            if (!Exec(db, index, error))
                return false;
        }
    }
    return true;
}

// manifests/<version>.manifest, line by line:
//   version <n>                      the user_version the file gets
//   rows <era>                       canonical rows, rows/<era>.sql, run last
//   layout <file> [without <column>...] [except <index>...]
//   golden <table> [except <object>...]
//   # a comment
inline bool ReadManifest(const std::string& version, std::vector<SLayout>& layouts, int& userVersion,
                         std::vector<std::string>& rowFiles, std::string& error)
{
    std::string text;
    const std::string name = "manifests/" + version + ".manifest";
    if (!ReadText(DataDir() + "/" + name, text))
    {
        error = "cannot read " + name;
        return false;
    }
    layouts.clear();
    rowFiles.clear();
    userVersion = -1;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#')
            continue;
        std::vector<std::string> args;
        for (std::string a; words >> a;)
            args.push_back(a);
        if (word == "version" && args.size() == 1)
            userVersion = std::stoi(args[0]);
        else if (word == "rows" && args.size() == 1)
            rowFiles.push_back("rows/" + args[0] + ".sql");
        else if (word == "layout" && !args.empty())
        {
            SLayout layout;
            if (!ReadLayout(args[0], layout, error))
                return false;
            bool bObjects = false;
            for (size_t i = 1; i < args.size(); ++i)
            {
                if (args[i] == "without" || args[i] == "except")
                    bObjects = args[i] == "except";
                else if (bObjects)
                    DropIndex(layout, args[i]);
                else
                    DropColumn(layout, args[i]);
            }
            layouts.push_back(layout);
        }
        else if (word == "golden" && !args.empty())
        {
            std::vector<std::string> except;
            for (size_t i = 1; i < args.size(); ++i)
            {
                if (args[i] != "except")
                    except.push_back(args[i]);
            }
            SLayout layout;
            if (!GoldenLayout(args[0], except, layout, error))
                return false;
            layouts.push_back(layout);
        }
        else
        {
            error = name + ": cannot read line: " + line;
            return false;
        }
    }
    if (userVersion < 0)
    {
        error = name + ": no version line";
        return false;
    }
    return true;
}

// Builds the database of a start version at path (a new file): the layouts,
// user_version, then the canonical rows.
inline bool BuildDatabase(const std::string& version, const std::string& path, std::string& error)
{
    std::vector<SLayout> layouts;
    std::vector<std::string> rowFiles;
    int userVersion = -1;
    if (!ReadManifest(version, layouts, userVersion, rowFiles, error))
        return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    {
        error = "cannot open " + path;
        sqlite3_close(db);
        return false;
    }
    bool bOk = Exec(db, "BEGIN", error) && CreateLayouts(db, layouts, 0, error) &&
               Exec(db, "PRAGMA user_version = " + std::to_string(userVersion), error);
    for (const std::string& file : rowFiles)
    {
        std::string rows;
        if (bOk && !ReadText(DataDir() + "/" + file, rows))
        {
            error = "cannot read " + file;
            bOk = false;
        }
        bOk = bOk && Exec(db, rows, error);
    }
    bOk = bOk && Exec(db, "COMMIT", error);
    sqlite3_close(db);
    return bOk;
}
}  // namespace SchemaHistory
