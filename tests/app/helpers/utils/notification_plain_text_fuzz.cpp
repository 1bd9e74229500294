// Whatever a title or body of a notification holds, cleaning it must end in time proportional to its
// length, and for texts of every shape it must give what the earlier cleaner gave, which was written as
// regular expressions (kept here as the reference; they are too slow for outside text, whose shapes cost
// the square of their length, but exact for short texts). The output never holds a carriage return, a
// table bar, a trailing blank or two empty lines in a row, and is never longer than the input; what is
// shown of it stays within the bounds of a shown text.
#include "helpers/utils/notification_plain_text.h"

#include <QHash>
#include <QPair>
#include <QRegularExpression>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what, const QString& input) {
  if (condition) return;
  std::fprintf(stderr, "%s for %s\n", what, input.toUtf8().toPercentEncoding(" ").constData());
  std::abort();
}

namespace reference {

using Re = QRegularExpression;

QString unifiedLineBreaks(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

const Re& re(const char* pattern, Re::PatternOptions options = Re::NoPatternOption) {
  static QHash<QPair<QString, int>, Re> cache;
  const QPair<QString, int> key{QString::fromUtf8(pattern), static_cast<int>(options)};
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.insert(key, Re(key.first, options));
  return *it;
}

QString keepGroup(const QString& text, const Re& pattern) {
  QString out;
  qsizetype last = 0;
  auto matches = pattern.globalMatch(text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    out += QStringView(text).mid(last, match.capturedStart(0) - last);
    out += match.captured(1);
    last = match.capturedEnd(0);
  }
  out += QStringView(text).mid(last);
  return out;
}

bool looksLikeMarkdown(const QString& text) {
  const QString unified = unifiedLineBreaks(text);
  if (unified.trimmed().isEmpty()) return false;
  constexpr auto options = Re::MultilineOption | Re::CaseInsensitiveOption;
  static const std::array<const char*, 15> patterns = {
      R"(^:::(left|center|right)\s*$)",
      R"(^#{1,6}\s+\S)",
      "```",
      R"(!\[[^\]]*]\([^)]+\))",
      R"(\[[^\]]+]\([^)]+\))",
      R"(<span\s+style=)",
      R"(\*\*[^*\n]+\*\*)",
      R"(__[^_\n]+__)",
      R"((?<![\w*])\*[^*\s][^*\n]*\*(?!\w))",
      R"(^>\s+\S)",
      R"(^[-*+]\s+\S)",
      R"(^\d+\.\s+\S)",
      R"(^---+$)",
      "`[^`]+`",
      R"(^\|.+\|)",
  };
  for (const char* pattern : patterns) {
    if (re(pattern, options).match(unified).hasMatch()) return true;
  }
  return false;
}

QString stripMarkdown(const QString& text) {
  constexpr auto multiLine = Re::MultilineOption;
  QString out = unifiedLineBreaks(text);
  out.remove(re(R"(^:::(left|center|right)\s*$)", multiLine));
  out.remove(re(R"(^:::\s*$)", multiLine));
  out = keepGroup(out, re("```[^\\n]*\\n([\\s\\S]*?)```"));
  out = keepGroup(out, re(R"(!\[([^\]]*)]\([^)]+\))"));
  out = keepGroup(out, re(R"(\[([^\]]+)]\([^)]+\))"));
  out = keepGroup(out, re(R"(<span\s+style="[^"]*"\s*>([\s\S]*?)</span>)", Re::CaseInsensitiveOption));
  out.remove(re(R"(</?[a-zA-Z][^>]*>)"));
  for (const char* mark : {R"(^#{1,6}\s+)", R"(^>\s?)", R"(^[-*+]\s+)", R"(^\d+\.\s+)", R"(^---+$)"}) {
    out.remove(re(mark, multiLine));
  }
  for (const char* inline_ : {R"(\*\*([^*\n]+)\*\*)", R"(__([^_\n]+)__)", R"((?<![\w*])\*([^*\n]+)\*(?!\w))",
                              R"((?<![\w_])_([^_\n]+)_(?!\w))", R"(~~([^~\n]+)~~)", "`([^`]+)`"}) {
    out = keepGroup(out, re(inline_));
  }
  out.replace(u'|', u' ');
  out.replace(re(R"([ \t]+\n)"), QStringLiteral("\n"));
  out.replace(re(R"(\n{3,})"), QStringLiteral("\n\n"));
  return out.trimmed();
}

}  // namespace reference

// Longer texts are only checked for their shape: the reference costs the square of some of them.
constexpr qsizetype kReferenceLength = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text =
      QString::fromUtf8(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  const bool markdown = looksLikeNotificationMarkdown(text);
  const QString plain = stripNotificationMarkdown(text);
  if (text.size() <= kReferenceLength) {
    check(markdown == reference::looksLikeMarkdown(text), "recognised otherwise than the reference", text);
    check(plain == reference::stripMarkdown(text), "stripped otherwise than the reference", text);
  }
  check(plain.size() <= text.size(), "longer than the input", text);
  check(!plain.contains(u'\r') && !plain.contains(u'|'), "a carriage return or a bar left", text);
  check(!plain.contains(u"\n\n\n") && !plain.contains(u" \n") && !plain.contains(u"\t\n"),
        "empty lines or trailing blanks left", text);

  // What is shown stays within the bounds of a text of its own; a text within them is shown as cleaned.
  const QString shown = notificationPlainText(text);
  check(shown.size() <= kMaxNotificationTextLength, "longer than shown", text);
  check(shownOutsideText(shown) == shown, "beyond the bounds of a shown text", text);
  if (shownOutsideText(text) == text)
    check(shown == shownOutsideText(markdown ? plain : text), "shown otherwise", text);
  return 0;
}
