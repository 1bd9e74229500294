#include "helpers/utils/shown_name.h"

#include <gtest/gtest.h>

namespace {

const QChar kMark(0xFFFD);

// Every character that could hide or reorder what follows it is shown as a mark of its own, one for
// one, so that names that differ only in such characters still differ on screen; the rest stays as it
// is, whatever its script.
TEST(ShownNameTest, HiddenCharactersAreShownAsMarksOfTheirOwn) {
  const QString tag = QString::fromUcs4(U"\U000E0041");  // a tag character, outside the basic plane
  struct Case {
    const char* name;
    QString stored;
    QString shown;
  } cases[] = {
      {"plain", u"Акт сверки (2).pdf"_qs, u"Акт сверки (2).pdf"_qs},
      {"a picture outside the basic plane", u"план 🚚.png"_qs, u"план 🚚.png"_qs},
      {"an override", u"invoice\u202Efdp.exe"_qs, u"invoice"_qs + kMark + u"fdp.exe"_qs},
      {"embeddings and their end", u"a\u202A\u202Bb\u202Cc"_qs,
       u"a"_qs + kMark + kMark + u"b"_qs + kMark + u"c"_qs},
      {"isolates", u"a\u2066\u2067\u2068b\u2069"_qs, u"a"_qs + kMark + kMark + kMark + u"b"_qs + kMark},
      {"marks of direction", u"a\u200E\u200F\u061Cb"_qs, u"a"_qs + kMark + kMark + kMark + u"b"_qs},
      {"zero-width characters and the byte-order mark", u"a\u200B\u200C\u200D\uFEFFb"_qs,
       u"a"_qs + kMark + kMark + kMark + kMark + u"b"_qs},
      {"an escape sequence", u"a\u001B[2Jb"_qs, u"a"_qs + kMark + u"[2Jb"_qs},
      {"bell, backspace, tab, line feed and carriage return", u"a\u0007\u0008\u0009\u000A\u000Db"_qs,
       u"a"_qs + QString(5, kMark) + u"b"_qs},
      {"NUL and DEL", QString::fromUtf16(u"a\u0000b\u007Fc", 5), u"a"_qs + kMark + u"b"_qs + kMark + u"c"_qs},
      {"a control of the second set", u"a\u0085b"_qs, u"a"_qs + kMark + u"b"_qs},
      {"line and paragraph separators", u"a\u2028b\u2029c"_qs, u"a"_qs + kMark + u"b"_qs + kMark + u"c"_qs},
      {"a tag character", u"a"_qs + tag + u"b"_qs, u"a"_qs + kMark + u"b"_qs},
      {"a lone half of a pair", u"a"_qs + QChar(0xD800) + u"b"_qs + QChar(0xDC00),
       u"a"_qs + kMark + u"b"_qs + kMark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plainShownName(c.stored), c.shown);
    EXPECT_EQ(shownNameLine(c.stored), c.shown) << "one line within the bound";
  }
}

// A line of a list holds what its bound shows, however the name is made: a name of hidden characters
// beyond the bound ends with the cut mark as any long name does, and an ordinary long name is cut as
// before.
TEST(ShownNameTest, ALineOfAListEndsWithTheCutMarkPastItsBound) {
  const QString tags = QString::fromUcs4(U"\U000E0041").repeated(3000);
  const QString line = shownNameLine(u"a"_qs + tags);
  EXPECT_EQ(line.size(), kShownValueBound.length);
  EXPECT_TRUE(line.endsWith(kShownCutMark));
  EXPECT_EQ(line.left(2), u"a"_qs + kMark);
  const QString letters = QString(5000, u'x') + u".pdf"_qs;
  EXPECT_EQ(shownNameLine(letters), shownOneLine(letters));
}

}  // namespace
