#include "helpers/widgets/documents/listed_files.h"

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/kit/my_text.h"

QWidget* listedFilesNote(qsizetype total) {
  MyTextOptions o;
  o.muted = true;
  o.textAlign = Qt::AlignHCenter;
  auto* note = new MyText(tr_("files_listed_first").arg(kListedFiles).arg(total), MyTextType::bodySmall, o);
  note->setObjectName(QStringLiteral("listedFilesNote"));
  return note;
}
