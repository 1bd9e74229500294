// Whatever bytes a text document holds, the preview's text view opens them, scrolls to their end and
// gives them back whole when copied: every line shape, line ends of every kind, support logs with
// their highlighter. Each character of the view's document stands for the character of the text at
// its place (a line end for a line end), apart from the view's own cuts of long lines.
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "helpers/utils/document_preview.h"
#include "helpers/utils/zenmor_log_format.h"
#include "helpers/widgets/documents/document_preview_dialog.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "support/fuzz_support.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "document preview text: %s\n", what);
  std::abort();
}

bool isLineEnd(QChar c) {
  const char16_t u = c.unicode();
  return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::ensureFuzzApplication();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = decodeDocumentPreviewText(bytes);
  std::unique_ptr<QPlainTextEdit> edit(documentPreviewTextView(text, isZenmorHighlightableLog(text)));
  auto* view = qobject_cast<OutsideTextView*>(edit.get());
  if (!view) fail("not the bounded view");
  view->resize(500, 300);
  view->grab();
  QScrollBar* bar = view->verticalScrollBar();
  bar->setValue(bar->maximum());
  view->grab();

  const QString raw = view->document()->toRawText();
  const QString& shown = view->shownText();
  qsizetype cuts = 0;
  for (qsizetype p = 0; p < raw.size(); ++p) {
    const qsizetype at = view->textOffset(int(p));
    if (at == view->textOffset(int(p + 1))) {  // a cut: no character of the text
      if (raw[p] != QChar::ParagraphSeparator) fail("a cut that is no paragraph end");
      ++cuts;
      continue;
    }
    if (at >= shown.size()) break;  // the document's own end
    if (raw[p] == shown[at]) continue;
    if (isLineEnd(raw[p]) && isLineEnd(shown[at])) continue;
    fail("a character of the document is not the text's");
  }
  if (raw.size() < shown.size() + cuts) fail("the document is shorter than the text");

  // Copying an empty selection leaves the clipboard as it was: without this an empty text would be
  // compared with the copy of the input before it.
  QApplication::clipboard()->clear();
  view->selectAll();
  view->copy();
  if (QApplication::clipboard()->text() != shown) fail("the copy is not the text");
  return 0;
}
