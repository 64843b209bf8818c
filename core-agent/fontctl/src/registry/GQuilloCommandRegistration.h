#pragma once

// The one registration call of fontctl's commands, made by main before any
// command line is read. The commands are the rows of GQuilloCommandTable.def.
#include <string>
#include <vector>

// The kit's commands first, so the tool's "about" replaces the kit's.
void RegisterQuilloCommands();

// Whether a command line needs the font-management library started: false
// only when it names commands and every one of them prints what the tool
// knows by itself (-about, -version). Words are matched as the registry
// matches them; a word that names no command counts as needing it.
bool QuilloLineNeedsLibrary(const std::vector<std::string>& tokens);

// One command of the table as -help and the README list it: "-word" with
// the arguments its validator takes (its usage line), and its description.
struct SQuilloCommandRow
{
    std::string usage;
    std::string description;
};
// The rows in the table's order, once RegisterQuilloCommands ran; a word
// of the table that is not registered goes into missing, without a row.
std::vector<SQuilloCommandRow> GetQuilloCommandRows(std::vector<std::string>& missing);
