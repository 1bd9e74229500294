/*
 * Passes the row limit and full count to listedFirstNote, then names the resulting widget.
 */
#include "helpers/widgets/documents/listed_files.h"

#include "helpers/widgets/kit/my_text.h"

QWidget* listedFilesNote(qsizetype total) {
  auto* note = listedFirstNote(QStringLiteral("files_listed_first"), kListedFiles, total);
  note->setObjectName(QStringLiteral("listedFilesNote"));
  return note;
}
