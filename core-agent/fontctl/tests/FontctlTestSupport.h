#pragma once

// Running the real fontctl in the test's sandbox (FcFontctlRun.h), and a
// home of its own for one test.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "FcFontctlRun.h"
#include "FmTestSandbox.h"

// A home of its own for one test: the tests of a process share its
// sandbox, and each fontctl run of a test finds that test's library only.
// The runtime folder stays shared: agents and the name server live there.
// The previous folders come back at the end.
class FontctlTestHome
{
public:
    FontctlTestHome()
    {
        const std::string home = FmTestMakeTempFolder("home");
        const std::map<std::string, std::string> folders = {
            {"HOME", home},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_STATE_HOME", home + "/.local/state"},
            {"XDG_CACHE_HOME", home + "/.cache"},
        };
        for (const auto& folder : folders)
        {
            const char* previous = std::getenv(folder.first.c_str());
            mPrevious[folder.first] = previous != nullptr ? previous : "";
            ::mkdir(folder.second.c_str(), 0700);
            ::setenv(folder.first.c_str(), folder.second.c_str(), 1);
        }
    }
    ~FontctlTestHome()
    {
        for (const auto& folder : mPrevious)
            ::setenv(folder.first.c_str(), folder.second.c_str(), 1);
    }
    FontctlTestHome(const FontctlTestHome&) = delete;
    FontctlTestHome& operator=(const FontctlTestHome&) = delete;

private:
    std::map<std::string, std::string> mPrevious;
};

// Makes a library named name through fontctl: its id, or "" when fontctl
// named none (run holds what it printed).
inline std::string FontctlCreateLibrary(const std::string& name, SRun& run)
{
    run = RunFontctl({"-createWorkgroup", "name=" + name});
    std::smatch match;
    return run.status == 0 && std::regex_match(run.out, match, std::regex("WorkgroupId = ([0-9]+)\n"))
               ? match[1].str()
               : std::string();
}

// The font files fc-list finds under the home, each with its families.
inline std::string FontFilesUnderHome()
{
    const char* home = std::getenv("HOME");
    std::string files;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("fc-list : file family 2>/dev/null", "r"), &::pclose);
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr)
        if (home != nullptr && std::string(line).find(home) == 0)
            files += line;
    return files;
}

// What fontctl writes on stderr for a line it refuses (nothing on stdout):
// the reason, as the interpreter's lines give it, the tool's usage and
// where the commands are listed.
inline std::string FontctlRefusal(const std::string& reason)
{
    return reason +
           "Usage: fontctl [-standalone | -clientserver | -thinclient] -<command> name=value ... [-<command> ...]\n"
           "Run 'fontctl -help' for the commands and the arguments each takes.\n";
}

// How many lines of text hold part.
inline size_t FontctlLinesWith(const std::string& text, const std::string& part)
{
    size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos)
            ++count;
    return count;
}

// The statements, for fontctl -sql, that make faces of one family in library
// 1, straight in the database the way the library keeps them, with the
// foundry, classification, family, family group and library they name when
// those are not there yet.
inline std::string FontctlFacesSql(std::initializer_list<const char*> ids)
{
    std::string sql = "INSERT OR IGNORE INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
                      "INSERT OR IGNORE INTO FontClassification (id, value) VALUES (1, 'Sans');"
                      "INSERT OR IGNORE INTO FontFamily (id, value) VALUES (1, 'Family');"
                      "INSERT OR IGNORE INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
                      "VALUES (1, 1, 1, 'Family', 'TrueType');"
                      "INSERT OR IGNORE INTO FontWorkgroup (id, name, type) VALUES (1, 'Lib & Co', '1');";
    for (const char* id : ids)
        sql += std::string("INSERT OR IGNORE INTO FontFace (id, scanned_foundry_id, scanned_classification_id, "
                           "family_id, scanned_family_group_id, postscript_name, display_name, full_name, "
                           "win_full_name, font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, "
                           "fontLocation, platform, system_font_kind) VALUES (") +
               id + ", 1, 1, 1, 1, 'PS" + id + "', 'Face " + id +
               "', 'Face', 'Face', '1.0', 'TrueType', 0, 0, 0, '2', '2', 0);"
               "INSERT OR IGNORE INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" +
               id + ", 1);";
    return sql;
}

// The same for rows of a table that names each by one text column (a
// keyword, style, foundry or classification), or of libraries (table
// FontWorkgroup, column name).
inline std::string FontctlRowsSql(const std::string& table, const std::string& column,
                                  std::initializer_list<const char*> ids)
{
    std::string sql;
    for (const char* id : ids)
        sql += "INSERT OR IGNORE INTO " + table + " (id, " + column + (table == "FontWorkgroup" ? ", type" : "") +
               ") VALUES (" + id + ", 'Row " + id + "'" + (table == "FontWorkgroup" ? ", '1'" : "") + ");";
    return sql;
}
