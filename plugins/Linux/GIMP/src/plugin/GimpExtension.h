#pragma once

// The resident extension of the GIMP adapter: the one process of the plug-in
// that lives as long as GIMP and holds the plug-in core, its per-document
// counts and the agent link. GIMP starts it at start-up (a GIMP_EXTENSION
// procedure without arguments); its loop waits 10 ms at a time for GIMP's
// calls of its temporary procedures, delivers the agent's notifications
// between them and, every second, asks GIMP for its images (GIMP reports
// none of their events to plug-ins).
//
// GIMP answers a plug-in's calls in the order they came, and runs a
// temporary procedure it is asked for meanwhile inside whatever call the
// plug-in waits on: a call made there would take the answer meant for the
// waiting call. So a temporary procedure that runs nested in the
// extension's own work calls GIMP for nothing: it acts on the images as
// the extension knows them, and leaves what GIMP is to do (list new fonts,
// attach records) to the work it interrupted.
//
// The short-lived calls of the plug-in (its loaders, its PSD writer and its
// font check, each run by GIMP in a process of its own) reach the extension
// through its temporary procedures, which run in this process. Those that
// must be done when they return read from GIMP what the extension needs in
// their own process, and do there the GIMP work it answers.

namespace GimpExtension
{
// The extension procedure's name, and the temporary procedures the loaders
// and the PSD writer call.
extern const char* const kProcedure;
extern const char* const kActivateFileProcedure;
extern const char* const kWriteRecordProcedure;
// Check Document's Fonts, a command of its own process, and the temporary
// procedure it hands the image it read to; the menu of the commands.
extern const char* const kCheckProcedure;
extern const char* const kCheckImageProcedure;
extern const char* const kMenuPath;
// Answers the port of the font panel's socket.
extern const char* const kSocketPortProcedure;

// Starts the core and runs the loop; returns only when GIMP quits.
void Run();
// Does the GIMP work the file activation answered with (its text form), in
// the loader's process.
void DoGimpWork(const char* text);
// Has the library submenu and the online item registered again, from the
// agent's libraries and state, at the next turn of the loop.
void RebuildMenus();
// The core's shutdown, when the extension started it.
void Quit();
}  // namespace GimpExtension
