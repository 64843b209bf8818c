#pragma once

// The one registration call of fontctl's commands, made by main before any
// command line is read. The commands are the rows of GQuilloCommandTable.def.

// The kit's commands first, so the tool's "about" replaces the kit's.
void RegisterQuilloCommands();
