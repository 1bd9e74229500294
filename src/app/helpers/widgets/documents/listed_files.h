#pragma once

// How many files a list of files builds rows for. The files of an issue or of a journal entry come whole
// in one answer: a list of a few dozen is ordinary, one of thousands (a broken or hostile service) would
// hold the window for seconds with every row it builds. The list builds the first kListedFiles rows and
// ends with a line saying how many files there are; "Download all" still brings every one.

#include <QtGlobal>

class QWidget;

inline constexpr qsizetype kListedFiles = 100;

// The muted line under a list cut at kListedFiles rows of `total` files.
QWidget* listedFilesNote(qsizetype total);
