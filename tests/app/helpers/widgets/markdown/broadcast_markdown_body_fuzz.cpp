// Whatever markdown a document or a broadcast holds, parsing, drawing and the text operations on it
// must end and must not crash: segments, task boxes, inline HTML, HTML tables and the caps.
#include <QWidget>

#include <cstddef>
#include <cstdint>

#include "helpers/utils/format_markdown.h"
#include "helpers/utils/markdown_edit.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"
#include "helpers/widgets/markdown/markdown_html_text_node.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::ensureFuzzApplication();
  const QString text =
      QString::fromUtf8(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  const int n = int(text.size());
  const int a = size > 0 ? data[0] % (n + 2) - 1 : 0;
  const int b = size > 1 ? data[1] % (n + 2) - 1 : 0;

  splitMarkdownAlignBlocks(text);
  parseMarkdownInlineStyle(text);
  sanitizeMarkdownHtmlTable(text);
  wrapMarkdownStyleSpan(text, a, b, text.left(7), size > 2 ? data[2] / 4.0 : 12.0);
  wrapMarkdownAlign(text, a, b, QStringLiteral("center"));
  for (MarkdownType type :
       {MarkdownType::bold, MarkdownType::table, MarkdownType::alignRight, MarkdownType::color}) {
    MarkdownFormatOptions options;
    options.colorHex = QStringLiteral("#DC3545");
    FormatMarkdown::convertToMarkdown(type, text, std::clamp(a, 0, n), std::clamp(b, 0, n), options);
  }
  const int tasks = int(markdownTaskListMarkerPositions(text).size());
  for (int i = -1; i <= std::min(tasks, 3); ++i) toggleMarkdownTaskList(text, i);

  QWidget window;
  window.resize(420, 300);
  auto* body = new BroadcastMarkdownBody(
      text, [](int) {}, &window);
  body->resize(400, 300);
  body->grab();
  body->setText(text + QStringLiteral("\n- [ ] tail"));
  return 0;
}
