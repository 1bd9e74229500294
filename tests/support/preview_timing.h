#pragma once

// The interface thread's work of a document preview opened from the place the user opens it (a file's
// preview action in the documents of an entry, the files of an issue) and closed again.

#include <QtGlobal>

#include <gtest/gtest.h>

class QWidget;

namespace test {

struct ArchivePreviewTimes {
  bool shown = false;  // the archive's list settled and drawn
  qsizetype entries = 0;
  qint64 openMs = 0;   // from the press to the list drawn
  qint64 closeMs = 0;  // from the close to the preview gone
};

// Presses the preview action, waits until the archive preview over `window` lists its entries and
// draws it, then closes the preview and waits until it has gone: the CPU time of the interface thread
// for each. The waits sleep between their looks, so that they add little of their own.
ArchivePreviewTimes timeArchivePreview(QWidget* window, QWidget* previewAction);

// The preview listed `entries` entries and opened and closed each within `boundMs` of the interface
// thread; the figures are printed for the record.
::testing::AssertionResult openedAndClosedWithin(const ArchivePreviewTimes& times, qsizetype entries,
                                                 qint64 boundMs);

}  // namespace test
