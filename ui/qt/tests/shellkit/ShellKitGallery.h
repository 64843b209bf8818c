#pragma once

// The shell helpers' gallery: one window with a solid background, a link,
// the rule in a text edit, the pop-up arrow, three relevance bars and the
// slider, drawn by X. The test program runs itself with "--gallery <file>"
// under an Xvfb of its own; that run draws the window, saves its picture
// and exits.

#include <QString>

const int kGalleryWidth = 420;
const int kGalleryHeight = 300;
// RunGalleryUnderXvfb's answer when there is no Xvfb.
const int kGallerySkipped = -2;

// The drawing run's exit status (0 when the picture was saved).
int RunGalleryUnderXvfb(const QString& file);
// The drawing run itself: argv[2] is the picture's file.
int DrawGalleryAndExit(int argc, char** argv);
