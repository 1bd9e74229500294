#include "helpers/utils/notification_plain_text.h"

#include <QStringView>

#include <algorithm>

#include "helpers/utils/bounded_text.h"

// Every form is recognised and stripped by a scanner that moves forward only: a title or body comes
// from other users and the service, and a pattern that looks ahead to the end from every opening mark
// costs the square of the text (300 KB of `<span style="">` took 7.9 s, a megabyte 85 s). Each step
// keeps the exact meaning of the form it strips: where it is matched, what it gives, where the search
// goes on after a match.

// The cleaner's own names (the build may join this file with others that have theirs).
namespace notification_markdown {
namespace {

constexpr qsizetype kNone = -1;

// The blanks of the forms: space, tab, line and page breaks (ASCII only, as the forms are written).
bool isBlank(QChar c) {
  const char16_t u = c.unicode();
  return u == u' ' || (u >= u'\t' && u <= u'\r');
}

bool isWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool isDigit(QChar c) {
  return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isLineStart(QStringView text, qsizetype at) {
  return at == 0 || text[at - 1] == u'\n';
}

// Whether `word` stands at `at`.
bool startsAt(QStringView text, qsizetype at, QStringView word, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
  return at >= 0 && at + word.size() <= text.size() && text.mid(at, word.size()).compare(word, cs) == 0;
}

// The end of the run of blanks starting at `at`.
qsizetype blanksEnd(QStringView text, qsizetype at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

// The first place of a needle at or after a position. Asked with positions that never go back, as the
// scanners ask, every part of the text is searched once however often it is asked; a position before
// the last one searched from is searched afresh.
class NextFinder {
 public:
  NextFinder(QStringView text, QStringView needle, Qt::CaseSensitivity cs = Qt::CaseSensitive)
      : _text(text), _needle(needle), _cs(cs) {}

  qsizetype from(qsizetype at) {
    if (at < _searchedFrom) return _text.indexOf(_needle, at, _cs);
    if (_found == kNone && _searchedFrom != kNone) return kNone;  // none after an earlier position
    if (_found != kNone && _found >= at) return _found;
    _searchedFrom = at;
    _found = _text.indexOf(_needle, at, _cs);
    return _found;
  }

 private:
  QStringView _text;
  QStringView _needle;
  Qt::CaseSensitivity _cs;
  qsizetype _searchedFrom = kNone;
  qsizetype _found = kNone;
};

// One match of a form: the whole and the part it gives (empty where the form gives nothing).
struct Match {
  qsizetype start = 0;
  qsizetype end = 0;
  qsizetype keptStart = 0;
  qsizetype keptEnd = 0;
};

// Each scanner calls `visit` with its matches from left to right, as a global search finds them (the
// search goes on after the end of each match), until `visit` returns false.

// Lines made of ":::" and one of the alignment words (any word with `named`, none without), then
// blanks: the match takes the blanks up to the last line end among them, the line end stays.
template <class Visit>
void scanAlignmentMarks(QStringView text, bool named, Qt::CaseSensitivity cs, Visit&& visit) {
  static constexpr QStringView words[] = {u"left", u"center", u"right"};
  const qsizetype size = text.size();
  for (qsizetype at = 0; at < size;) {
    if (!isLineStart(text, at) || !startsAt(text, at, u":::")) {
      ++at;
      continue;
    }
    qsizetype afterWord = kNone;
    if (!named) {
      afterWord = at + 3;
    } else {
      for (QStringView word : words) {
        if (startsAt(text, at + 3, word, cs)) afterWord = at + 3 + word.size();
      }
    }
    qsizetype end = kNone;
    if (afterWord != kNone) {
      const qsizetype runEnd = blanksEnd(text, afterWord);
      if (runEnd == size) {
        end = size;
      } else {
        for (qsizetype i = runEnd; i > afterWord && end == kNone; --i) {
          if (text[i - 1] == u'\n') end = i - 1;
        }
      }
    }
    if (end == kNone) {
      ++at;
      continue;
    }
    if (!visit(Match{at, end, end, end})) return;
    at = end > at ? end : at + 1;
  }
}

// "```", the rest of its line, then everything up to the next "```": gives what lies between.
template <class Visit>
void scanCodeFences(QStringView text, Visit&& visit) {
  NextFinder fences(text, u"```");
  NextFinder lineEnds(text, u"\n");
  for (qsizetype at = 0;;) {
    const qsizetype open = fences.from(at);
    if (open == kNone) return;
    // Without a line end after it, or a fence after that, no later fence opens a block either.
    const qsizetype lineEnd = lineEnds.from(open + 3);
    if (lineEnd == kNone) return;
    const qsizetype close = fences.from(lineEnd + 1);
    if (close == kNone) return;
    if (!visit(Match{open, close + 3, lineEnd + 1, close})) return;
    at = close + 3;
  }
}

// "![alt](target)" giving the alt text (which may be empty), or with `!images` "[text](target)" giving
// the text (which may not); the target is never empty.
template <class Visit>
void scanLinks(QStringView text, bool images, Visit&& visit) {
  NextFinder closingBrackets(text, u"]");
  NextFinder closingParens(text, u")");
  const qsizetype size = text.size();
  for (qsizetype at = 0; at < size; ++at) {
    qsizetype open = at;
    if (images) {
      if (text[at] != u'!' || at + 1 >= size || text[at + 1] != u'[') continue;
      open = at + 1;
    } else if (text[at] != u'[') {
      continue;
    }
    const qsizetype bracket = closingBrackets.from(open + 1);
    if (bracket == kNone) return;
    if ((!images && bracket == open + 1) || bracket + 1 >= size || text[bracket + 1] != u'(') continue;
    const qsizetype paren = closingParens.from(bracket + 2);
    if (paren == kNone) return;
    if (paren == bracket + 2) continue;
    if (!visit(Match{at, paren + 1, open + 1, bracket})) return;
    at = paren;  // the loop steps past it
  }
}

// `<span style="…">content</span>` (tag and attribute names in any case), giving the content.
template <class Visit>
void scanStyledSpans(QStringView text, Visit&& visit) {
  NextFinder quotes(text, u"\"");
  NextFinder closings(text, u"</span>", Qt::CaseInsensitive);
  const qsizetype size = text.size();
  for (qsizetype at = 0; at < size; ++at) {
    if (text[at] != u'<' || !startsAt(text, at + 1, u"span", Qt::CaseInsensitive)) continue;
    const qsizetype name = blanksEnd(text, at + 5);
    if (name == at + 5 || !startsAt(text, name, u"style", Qt::CaseInsensitive) ||
        !startsAt(text, name + 5, u"=\""))
      continue;
    const qsizetype quote = quotes.from(name + 7);
    if (quote == kNone) return;
    const qsizetype gt = blanksEnd(text, quote + 1);
    if (gt >= size || text[gt] != u'>') continue;
    const qsizetype closing = closings.from(gt + 1);
    if (closing == kNone) return;
    if (!visit(Match{at, closing + 7, gt + 1, closing})) return;
    at = closing + 6;
  }
}

// Any other tag: "<", an optional "/", a letter, up to the next ">".
template <class Visit>
void scanTags(QStringView text, Visit&& visit) {
  NextFinder closings(text, u">");
  const qsizetype size = text.size();
  for (qsizetype at = 0; at < size; ++at) {
    if (text[at] != u'<') continue;
    qsizetype letter = at + 1;
    if (letter < size && text[letter] == u'/') ++letter;
    if (letter >= size || !isAsciiLetter(text[letter])) continue;
    const qsizetype gt = closings.from(letter + 1);
    if (gt == kNone) return;
    if (!visit(Match{at, gt + 1, gt + 1, gt + 1})) return;
    at = gt;
  }
}

// The marks that open a line, each returning where its match ends or kNone.
enum class BlockMark { heading, quote, listItem, numberedItem, rule };

qsizetype blockMarkEnd(QStringView text, qsizetype at, BlockMark mark) {
  const qsizetype size = text.size();
  switch (mark) {
    case BlockMark::heading: {  // 1 to 6 "#", then blanks
      qsizetype hashes = at;
      while (hashes < size && text[hashes] == u'#') ++hashes;
      if (hashes == at || hashes - at > 6) return kNone;
      const qsizetype end = blanksEnd(text, hashes);
      return end > hashes ? end : kNone;
    }
    case BlockMark::quote:  // ">" and at most one blank
      if (text[at] != u'>') return kNone;
      return at + 1 < size && isBlank(text[at + 1]) ? at + 2 : at + 1;
    case BlockMark::listItem: {  // "-", "*" or "+", then blanks
      const QChar c = text[at];
      if (c != u'-' && c != u'*' && c != u'+') return kNone;
      const qsizetype end = blanksEnd(text, at + 1);
      return end > at + 1 ? end : kNone;
    }
    case BlockMark::numberedItem: {  // digits, ".", blanks
      qsizetype digits = at;
      while (digits < size && isDigit(text[digits])) ++digits;
      if (digits == at || digits >= size || text[digits] != u'.') return kNone;
      const qsizetype end = blanksEnd(text, digits + 1);
      return end > digits + 1 ? end : kNone;
    }
    case BlockMark::rule: {  // a line of three or more "-"
      qsizetype dashes = at;
      while (dashes < size && text[dashes] == u'-') ++dashes;
      return dashes - at >= 3 && (dashes == size || text[dashes] == u'\n') ? dashes : kNone;
    }
  }
  return kNone;
}

template <class Visit>
void scanBlockMarks(QStringView text, BlockMark mark, Visit&& visit) {
  const qsizetype size = text.size();
  for (qsizetype at = 0; at < size;) {
    const qsizetype end = isLineStart(text, at) ? blockMarkEnd(text, at, mark) : kNone;
    if (end == kNone) {
      ++at;
      continue;
    }
    if (!visit(Match{at, end, end, end})) return;
    at = end;
  }
}

// Emphasis made of a doubled mark ("**b**", "__u__", "~~s~~"): the content holds neither the mark nor a
// line end.
template <class Visit>
void scanDoubledMarks(QStringView text, QChar mark, Visit&& visit) {
  const qsizetype size = text.size();
  for (qsizetype at = 0; at + 1 < size; ++at) {
    if (text[at] != mark || text[at + 1] != mark) continue;
    qsizetype end = at + 2;
    while (end < size && text[end] != mark && text[end] != u'\n') ++end;
    if (end == at + 2 || end + 1 >= size || text[end] != mark || text[end + 1] != mark) continue;
    if (!visit(Match{at, end + 2, at + 2, end})) return;
    at = end + 1;
  }
}

// Emphasis made of a single mark ("*i*", "_e_") that is not inside a word: no word character or mark
// before the opening mark, no word character after the closing one; the content holds neither the mark nor a
// line end. `blankFirst` is whether the content may begin with a blank.
template <class Visit>
void scanSingleMarks(QStringView text, QChar mark, bool blankFirst, Visit&& visit) {
  const qsizetype size = text.size();
  for (qsizetype at = 0; at < size; ++at) {
    if (text[at] != mark) continue;
    if (at > 0 && (isWordChar(text[at - 1]) || text[at - 1] == mark)) continue;
    if (!blankFirst && at + 1 < size && isBlank(text[at + 1])) continue;
    qsizetype end = at + 1;
    while (end < size && text[end] != mark && text[end] != u'\n') ++end;
    if (end == at + 1 || end >= size || text[end] != mark) continue;
    if (end + 1 < size && isWordChar(text[end + 1])) continue;
    if (!visit(Match{at, end + 1, at + 1, end})) return;
    at = end;
  }
}

// Inline code: "`", anything but "`" (line ends too), "`".
template <class Visit>
void scanInlineCode(QStringView text, Visit&& visit) {
  NextFinder ticks(text, u"`");
  for (qsizetype at = 0;;) {
    const qsizetype open = ticks.from(at);
    if (open == kNone) return;
    const qsizetype close = ticks.from(open + 1);
    if (close == kNone) return;
    if (close == open + 1) {
      at = open + 1;
      continue;
    }
    if (!visit(Match{open, close + 1, open + 1, close})) return;
    at = close + 1;
  }
}

// The text with each match replaced by the part it gives.
template <class Scan>
QString keepParts(const QString& text, Scan&& scan) {
  QString out;
  qsizetype copied = 0;
  scan(QStringView(text), [&](const Match& match) {
    if (copied == 0) out.reserve(text.size());
    out += QStringView(text).mid(copied, match.start - copied);
    out += QStringView(text).mid(match.keptStart, match.keptEnd - match.keptStart);
    copied = match.end;
    return true;
  });
  if (copied == 0) return text;
  out += QStringView(text).mid(copied);
  return out;
}

template <class Scan>
bool anyMatch(QStringView text, Scan&& scan) {
  bool found = false;
  scan(text, [&](const Match&) {
    found = true;
    return false;
  });
  return found;
}

QString unifiedLineBreaks(const QString& text) {
  const qsizetype first = text.indexOf(u'\r');
  if (first < 0) return text;
  const qsizetype size = text.size();
  const QChar* c = text.constData();
  QString out(size, Qt::Uninitialized);
  QChar* o = std::copy(c, c + first, out.data());
  for (qsizetype i = first; i < size; ++i) {
    if (c[i] != u'\r') {
      *o++ = c[i];
      continue;
    }
    *o++ = u'\n';
    if (i + 1 < size && c[i + 1] == u'\n') ++i;
  }
  out.truncate(o - out.constData());
  return out;
}

// Whether some line starts with `mark` and has blanks then something after it (the blanks may cross
// line ends): a heading, quote, list or numbered item with content.
bool anyLineWithContentAfter(QStringView text, BlockMark mark) {
  const qsizetype size = text.size();
  for (qsizetype at = 0; at < size; ++at) {
    if (!isLineStart(text, at)) continue;
    qsizetype markEnd = kNone;
    switch (mark) {
      case BlockMark::heading: {
        qsizetype hashes = at;
        while (hashes < size && text[hashes] == u'#') ++hashes;
        if (hashes > at && hashes - at <= 6) markEnd = hashes;
        break;
      }
      case BlockMark::quote:
        if (text[at] == u'>') markEnd = at + 1;
        break;
      case BlockMark::listItem:
        if (text[at] == u'-' || text[at] == u'*' || text[at] == u'+') markEnd = at + 1;
        break;
      case BlockMark::numberedItem: {
        qsizetype digits = at;
        while (digits < size && isDigit(text[digits])) ++digits;
        if (digits > at && digits < size && text[digits] == u'.') markEnd = digits + 1;
        break;
      }
      case BlockMark::rule:
        return blockMarkEnd(text, at, mark) != kNone;
    }
    if (markEnd == kNone) continue;
    const qsizetype contentAt = blanksEnd(text, markEnd);
    if (contentAt > markEnd && contentAt < size) return true;
  }
  return false;
}

bool anyRule(QStringView text) {
  return anyMatch(text, [](QStringView t, auto&& visit) { scanBlockMarks(t, BlockMark::rule, visit); });
}

// Whether some line starts with "|" and has another "|" after at least one character.
bool anyTableRow(QStringView text) {
  const qsizetype size = text.size();
  for (qsizetype at = 0; at < size; ++at) {
    if (!isLineStart(text, at) || text[at] != u'|') continue;
    qsizetype i = at + 1;
    while (i < size && text[i] != u'\n') {
      if (text[i] == u'|' && i > at + 1) return true;
      ++i;
    }
    at = i;  // the loop steps past the line end
  }
  return false;
}

// "<span", blanks, "style=" in any case.
bool anyStyledSpanOpening(QStringView text) {
  const qsizetype size = text.size();
  for (qsizetype at = text.indexOf(u'<'); at != kNone && at < size; at = text.indexOf(u'<', at + 1)) {
    if (!startsAt(text, at + 1, u"span", Qt::CaseInsensitive)) continue;
    const qsizetype name = blanksEnd(text, at + 5);
    if (name > at + 5 && startsAt(text, name, u"style=", Qt::CaseInsensitive)) return true;
  }
  return false;
}

// Trailing blanks (spaces and tabs) of every line go; three or more line ends in a row become two.
QString withoutTrailingBlanksAndEmptyRuns(const QString& text) {
  const qsizetype size = text.size();
  const QChar* c = text.constData();
  QString out(size, Qt::Uninitialized);
  QChar* o = out.data();
  for (qsizetype i = 0; i < size;) {
    if (c[i] == u' ' || c[i] == u'\t') {
      qsizetype end = i;
      while (end < size && (c[end] == u' ' || c[end] == u'\t')) ++end;
      if (end >= size || c[end] != u'\n') o = std::copy(c + i, c + end, o);
      i = end;
    } else if (c[i] == u'\n') {
      qsizetype end = i;
      while (end < size && c[end] == u'\n') ++end;
      // Blanks between the line ends go with the lines they end.
      qsizetype breaks = end - i;
      while (end < size && (c[end] == u' ' || c[end] == u'\t' || c[end] == u'\n')) {
        qsizetype blanks = end;
        while (blanks < size && (c[blanks] == u' ' || c[blanks] == u'\t')) ++blanks;
        if (blanks >= size || c[blanks] != u'\n') break;
        while (blanks < size && c[blanks] == u'\n') {
          ++breaks;
          ++blanks;
        }
        end = blanks;
      }
      o = std::fill_n(o, std::min<qsizetype>(breaks, 2), QChar(u'\n'));
      i = end;
    } else {
      qsizetype end = i + 1;
      while (end < size && c[end] != u' ' && c[end] != u'\t' && c[end] != u'\n') ++end;
      o = std::copy(c + i, c + end, o);
      i = end;
    }
  }
  out.truncate(o - out.constData());
  return out;
}

bool looksLikeMarkdown(const QString& text) {
  const QString unified = unifiedLineBreaks(text);
  if (unified.trimmed().isEmpty()) return false;
  const QStringView t(unified);
  return anyMatch(t, [](QStringView s,
                        auto&& visit) { scanAlignmentMarks(s, true, Qt::CaseInsensitive, visit); }) ||
         anyLineWithContentAfter(t, BlockMark::heading) || t.contains(u"```") ||
         anyMatch(t, [](QStringView s, auto&& visit) { scanLinks(s, true, visit); }) ||
         anyMatch(t, [](QStringView s, auto&& visit) { scanLinks(s, false, visit); }) ||
         anyStyledSpanOpening(t) ||
         anyMatch(t, [](QStringView s, auto&& visit) { scanDoubledMarks(s, u'*', visit); }) ||
         anyMatch(t, [](QStringView s, auto&& visit) { scanDoubledMarks(s, u'_', visit); }) ||
         anyMatch(t, [](QStringView s, auto&& visit) { scanSingleMarks(s, u'*', false, visit); }) ||
         anyLineWithContentAfter(t, BlockMark::quote) || anyLineWithContentAfter(t, BlockMark::listItem) ||
         anyLineWithContentAfter(t, BlockMark::numberedItem) || anyRule(t) ||
         anyMatch(t, [](QStringView s, auto&& visit) { scanInlineCode(s, visit); }) || anyTableRow(t);
}

QString stripMarkdown(const QString& text) {
  // 1. One kind of line break.
  QString out = unifiedLineBreaks(text);
  // 2. Alignment block markers.
  out = keepParts(out,
                  [](QStringView s, auto&& visit) { scanAlignmentMarks(s, true, Qt::CaseSensitive, visit); });
  out = keepParts(
      out, [](QStringView s, auto&& visit) { scanAlignmentMarks(s, false, Qt::CaseSensitive, visit); });
  // 3. Code fences give their content.
  out = keepParts(out, [](QStringView s, auto&& visit) { scanCodeFences(s, visit); });
  // 4. Images give their alt text, links their text.
  out = keepParts(out, [](QStringView s, auto&& visit) { scanLinks(s, true, visit); });
  out = keepParts(out, [](QStringView s, auto&& visit) { scanLinks(s, false, visit); });
  // 5. Styled spans give their content.
  out = keepParts(out, [](QStringView s, auto&& visit) { scanStyledSpans(s, visit); });
  // 6. Any other tag goes.
  out = keepParts(out, [](QStringView s, auto&& visit) { scanTags(s, visit); });
  // 7. Block marks at line starts.
  for (BlockMark mark : {BlockMark::heading, BlockMark::quote, BlockMark::listItem, BlockMark::numberedItem,
                         BlockMark::rule}) {
    out = keepParts(out, [mark](QStringView s, auto&& visit) { scanBlockMarks(s, mark, visit); });
  }
  // 8. Inline emphasis and code give their content.
  out = keepParts(out, [](QStringView s, auto&& visit) { scanDoubledMarks(s, u'*', visit); });
  out = keepParts(out, [](QStringView s, auto&& visit) { scanDoubledMarks(s, u'_', visit); });
  out = keepParts(out, [](QStringView s, auto&& visit) { scanSingleMarks(s, u'*', true, visit); });
  out = keepParts(out, [](QStringView s, auto&& visit) { scanSingleMarks(s, u'_', true, visit); });
  out = keepParts(out, [](QStringView s, auto&& visit) { scanDoubledMarks(s, u'~', visit); });
  out = keepParts(out, [](QStringView s, auto&& visit) { scanInlineCode(s, visit); });
  // 9. Table bars become spaces.
  out.replace(u'|', u' ');
  // 10. No trailing blanks, at most one empty line in a row.
  out = withoutTrailingBlanksAndEmptyRuns(out);
  // 11. Trimmed.
  return out.trimmed();
}

}  // namespace
}  // namespace notification_markdown

bool looksLikeNotificationMarkdown(const QString& text) {
  return notification_markdown::looksLikeMarkdown(text);
}

QString stripNotificationMarkdown(const QString& text) {
  return notification_markdown::stripMarkdown(text);
}

QString notificationPlainText(const QString& text) {
  if (text.isEmpty()) return text;
  // Only a few lines of it are ever shown: the start a label can show is cleaned, not the whole. Taking
  // marks out can join what they kept apart (runs of combining marks around an emphasis), so the clean
  // text is held to the same bounds.
  const QString shown = shownOutsideText(text, kShownTextBound);
  if (!looksLikeNotificationMarkdown(shown)) return shown;
  return shownOutsideText(stripNotificationMarkdown(shown), kShownTextBound);
}

QString notificationTitleLine(const QString& title) {
  return shownOneLine(notificationPlainText(title));
}
