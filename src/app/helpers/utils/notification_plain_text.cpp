#include "helpers/utils/notification_plain_text.h"

#include <QHash>
#include <QPair>
#include <QRegularExpression>

#include <array>

namespace {

using Re = QRegularExpression;

QString unifiedLineBreaks(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

const Re& re(const char* pattern, Re::PatternOptions options = Re::NoPatternOption) {
  // One compiled expression per pattern and options for the life of the process.
  static QHash<QPair<QString, int>, Re> cache;
  const QPair<QString, int> key{QString::fromUtf8(pattern), static_cast<int>(options)};
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.insert(key, Re(key.first, options));
  return *it;
}

// Replaces every match by its first group ("" when the group took no part).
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

}  // namespace

bool looksLikeNotificationMarkdown(const QString& text) {
  const QString unified = unifiedLineBreaks(text);
  if (unified.trimmed().isEmpty()) return false;
  constexpr auto options = Re::MultilineOption | Re::CaseInsensitiveOption;
  static const std::array<const char*, 15> patterns = {
      R"(^:::(left|center|right)\s*$)",        // alignment block opener
      R"(^#{1,6}\s+\S)",                       // heading
      "```",                                   // code fence
      R"(!\[[^\]]*]\([^)]+\))",                // image
      R"(\[[^\]]+]\([^)]+\))",                 // link
      R"(<span\s+style=)",                     // styled span
      R"(\*\*[^*\n]+\*\*)",                    // bold with asterisks
      R"(__[^_\n]+__)",                        // bold with underscores
      R"((?<![\w*])\*[^*\s][^*\n]*\*(?!\w))",  // italic with asterisks
      R"(^>\s+\S)",                            // quote
      R"(^[-*+]\s+\S)",                        // list item
      R"(^\d+\.\s+\S)",                        // numbered item
      R"(^---+$)",                             // rule
      "`[^`]+`",                               // inline code
      R"(^\|.+\|)",                            // table row
  };
  for (const char* pattern : patterns) {
    if (re(pattern, options).match(unified).hasMatch()) return true;
  }
  return false;
}

QString stripNotificationMarkdown(const QString& text) {
  constexpr auto multiLine = Re::MultilineOption;
  // 1. One kind of line break.
  QString out = unifiedLineBreaks(text);
  // 2. Alignment block markers.
  out.remove(re(R"(^:::(left|center|right)\s*$)", multiLine));
  out.remove(re(R"(^:::\s*$)", multiLine));
  // 3. Code fences give their content.
  out = keepGroup(out, re("```[^\\n]*\\n([\\s\\S]*?)```"));
  // 4. Images give their alt text, links their text.
  out = keepGroup(out, re(R"(!\[([^\]]*)]\([^)]+\))"));
  out = keepGroup(out, re(R"(\[([^\]]+)]\([^)]+\))"));
  // 5. Styled spans give their content.
  out = keepGroup(out, re(R"(<span\s+style="[^"]*"\s*>([\s\S]*?)</span>)", Re::CaseInsensitiveOption));
  // 6. Any other tag goes.
  out.remove(re(R"(</?[a-zA-Z][^>]*>)"));
  // 7. Block marks at line starts.
  for (const char* mark : {R"(^#{1,6}\s+)", R"(^>\s?)", R"(^[-*+]\s+)", R"(^\d+\.\s+)", R"(^---+$)"}) {
    out.remove(re(mark, multiLine));
  }
  // 8. Inline emphasis and code give their content.
  for (const char* inline_ : {R"(\*\*([^*\n]+)\*\*)", R"(__([^_\n]+)__)", R"((?<![\w*])\*([^*\n]+)\*(?!\w))",
                              R"((?<![\w_])_([^_\n]+)_(?!\w))", R"(~~([^~\n]+)~~)", "`([^`]+)`"}) {
    out = keepGroup(out, re(inline_));
  }
  // 9. Table bars become spaces.
  out.replace(u'|', u' ');
  // 10. No trailing blanks, at most one empty line in a row.
  out.replace(re(R"([ \t]+\n)"), QStringLiteral("\n"));
  out.replace(re(R"(\n{3,})"), QStringLiteral("\n\n"));
  // 11. Trimmed.
  return out.trimmed();
}

QString notificationPlainText(const QString& text) {
  if (text.isEmpty() || !looksLikeNotificationMarkdown(text)) return text;
  return stripNotificationMarkdown(text);
}
