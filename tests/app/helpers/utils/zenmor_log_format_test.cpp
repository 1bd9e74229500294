/*
 * Pins how a log text is recognised by the marker on its first line, cut into runs of colour and
 * weight, and painted alike whether as a whole or line by line. The highlighting tests put the
 * marker before a body, since a text without a known one is not highlighted. They first check that
 * the runs joined together give back the text, then look up the run at a probe by its position,
 * which is only meaningful when the first check holds. The last test covers adding the marker to
 * log files that lack it.
 */
#include "helpers/utils/zenmor_log_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/network_debug_log_store.h"

namespace {

// Expected colours are read from the fields of this palette, so changing a shade does not break
// the tests.
const ZenmorLogPalette kPalette = ZenmorLogPalette::withTextColor(QColor(0x11, 0x22, 0x33));
// The marker ends with its own line feed, so a body appended to it starts on the second line.
const QString kMarker = QString::fromUtf8(kZenmorLogMarkerLine);

// Equality with the source text means that no character was lost, added or moved, line ends
// included.
QString concatenated(const QList<ZenmorLogRun>& runs) {
  QString text;
  for (const ZenmorLogRun& run : runs) text += run.text;
  return text;
}

// The run holding the first character of `needle` at or after `from`.
ZenmorLogRun runAt(const QList<ZenmorLogRun>& runs, const QString& text, const QString& needle,
                   qsizetype from = 0) {
  // A missing needle gives -1, which no run can contain, so the loop falls through to the failure
  // below.
  const qsizetype at = text.indexOf(needle, from);
  qsizetype pos = 0;
  for (const ZenmorLogRun& run : runs) {
    // The range is half open: with runs of 17 and 4 characters, position 17 belongs to the second.
    // An empty run never matches.
    if (at >= pos && at < pos + run.text.size()) return run;
    pos += run.text.size();
  }
  // ADD_FAILURE records the failure and goes on; the ASSERT macros cannot be used here, as they
  // return from the function without a value.
  ADD_FAILURE() << "no run for " << needle.toStdString();
  return {};
}

// A day of the support log as the program writes it: entries separated by a blank line.
QString realLog() {
  const QDateTime at(QDate(2026, 12, 13), QTime(9, 5, 7, 250));
  // The bodies hold what could mislead the highlighter: a "{" inside a string, a signed number
  // with an exponent, a plain-text error with a stack frame, an empty body and a message of
  // several lines.
  const QList<NetworkLogEntry> entries{
      {at, NetworkLogType::request, "gRPC", "POST", "/zenmor.Auth/Login",
       "{\n  \"email\": \"a@b.ru\",\n  \"password\": \"***\",\n  \"meta\": {\"tags\": [\"x\", \"{\"], \"n\": "
       "-1.5e+3}\n}",
       std::nullopt, false},
      {at, NetworkLogType::response, "gRPC", "POST", "/zenmor.Auth/Login", "{\n  \"ok\": true\n}", "OK",
       false},
      {at, NetworkLogType::error, "gRPC", "POST", "/zenmor.Stocks/List",
       "ApiException: denied\n#0 stack frame", "7", true},
      {at, NetworkLogType::response, "gRPC", "POST", "/zenmor.Stocks/List", "", "UNAUTHENTICATED", true},
      {at, NetworkLogType::ui, "UI", "snackbar", "", "Сохранено\nДокумент загружен", std::nullopt, false},
  };
  QString text = kMarker;
  // Entries go through the program's own formatter, so a change of its layout shows up in these
  // tests.
  for (const NetworkLogEntry& entry : entries) text += NetworkDebugLogStore::formatEntry(entry) + "\n\n";
  return text;
}

TEST(ZenmorLogFormatTest, TheRunsOfARealSupportLogGiveBackItsText) {
  const QString text = realLog();
  // Without this the text would come back as a single plain run and every probe below would fail
  // for the same reason.
  ASSERT_TRUE(isZenmorHighlightableLog(text));
  const QList<ZenmorLogRun> runs = highlightZenmorLog(text, kPalette);
  EXPECT_EQ(concatenated(runs), text);

  const ZenmorLogRun marker = runAt(runs, text, "{zenmor=");
  EXPECT_EQ(marker.color, kPalette.marker);
  EXPECT_EQ(marker.weight, 700);
  EXPECT_EQ(runAt(runs, text, "REQ ").color, kPalette.req);
  EXPECT_EQ(runAt(runs, text, "RES ").color, kPalette.res);
  EXPECT_EQ(runAt(runs, text, "ERR ").color, kPalette.err);
  EXPECT_EQ(runAt(runs, text, "MSG ").weight, 700);
  EXPECT_EQ(runAt(runs, text, "gRPC POST").color, kPalette.call);
  EXPECT_EQ(runAt(runs, text, "\"email\"").color, kPalette.jsonKey);
  EXPECT_EQ(runAt(runs, text, "\"a@b.ru\"").color, kPalette.jsonString);
  // The sign, the fraction and a "+" exponent stay in one run; a "-" exponent is split off, as the
  // test of JSON lines shows.
  EXPECT_EQ(runAt(runs, text, "-1.5e+3").text, QStringLiteral("-1.5e+3"));
  EXPECT_EQ(runAt(runs, text, "true").color, kPalette.jsonLiteral);
  // The string "{" inside the body does not leave the depth open: the error's text is plain.
  EXPECT_EQ(runAt(runs, text, "ApiException").color, kPalette.text);
  const ZenmorLogRun status = runAt(runs, text, "[UNAUTHENTICATED]");
  EXPECT_EQ(status.color, kPalette.fail);
  EXPECT_EQ(status.weight, 700);
  EXPECT_EQ(runAt(runs, text, "[OK]").color, kPalette.call);
}

TEST(ZenmorLogFormatTest, OnlyAKnownMarkerAtTheVeryStartMakesATextHighlightable) {
  struct Case {
    QString text;
    std::optional<QString> version;
    bool highlightable;
  };
  // One byte-order mark may precede the marker, but not a space or a line feed. The version is
  // read even when it is unknown, so "2.0" is parsed and still not highlightable. An empty version
  // or another letter case is no marker at all.
  const Case cases[] = {
      {kMarker + "REQ x", QStringLiteral("1.5.3"), true},
      {QChar(0xFEFF) + kMarker, QStringLiteral("1.5.3"), true},
      {QStringLiteral("{zenmor=\"2.0\"}\nREQ x"), QStringLiteral("2.0"), false},
      {QStringLiteral("\n") + kMarker, std::nullopt, false},
      {QStringLiteral(" ") + kMarker, std::nullopt, false},
      {QStringLiteral("{zenmor=\"\"}"), std::nullopt, false},
      {QStringLiteral("{Zenmor=\"1.5.3\"}"), std::nullopt, false},
      {QString(), std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(parseZenmorLogMarker(c.text), c.version);
    EXPECT_EQ(isZenmorHighlightableLog(c.text), c.highlightable);
  }
  const QString other = QStringLiteral("{zenmor=\"2.0\"}\nREQ 01.01.2026\n{\"a\": 1}");
  // With an unknown version the whole text, marker line included, is one run in the text colour
  // with no weight.
  EXPECT_EQ(highlightZenmorLog(other, kPalette), QList<ZenmorLogRun>({{other, kPalette.text, std::nullopt}}));
}

TEST(ZenmorLogFormatTest, StatusesArePaintedByLineKindAndFailure) {
  struct Case {
    const char* label;
    QString body;  // after the marker line
    QString status;
    QColor color;
    std::optional<int> weight;
  };
  // An entry line makes the highlighter expect the call line next, which is what the cases
  // starting with it depend on.
  const QString entry = QStringLiteral("REQ 13.12.2026 09:05:07.250000000\n");
  // The same [OK] is painted as part of the call on a call line and muted elsewhere. Failures
  // stand out on both kinds of line. A code has to be a whole number, so 2040 is not taken for a
  // 404 or the like, though spaces around it are allowed, and the words count in any letter case.
  const Case cases[] = {
      {"call line, unauthenticated", entry + "gRPC POST /zenmor.Auth/Me [UNAUTHENTICATED]",
       "[UNAUTHENTICATED]", kPalette.fail, 700},
      {"call line, OK", entry + "gRPC POST /zenmor.Auth/Me [OK]  ", "[OK]", kPalette.call, 600},
      {"a blank line ends the wait for the call line", entry + "\ngRPC POST /zenmor.Auth/Me [OK]", "[OK]",
       kPalette.muted, 500},
      {"other line, 404", "text [404 Not Found]", "[404 Not Found]", kPalette.fail, 700},
      {"other line, 2040 is no code", "text [2040]", "[2040]", kPalette.muted, 500},
      {"other line, 503", "text [ 503 ]", "[ 503 ]", kPalette.fail, 700},
      {"other line, permission denied", "text [Permission DENIED]", "[Permission DENIED]", kPalette.fail,
       700},
      {"other line, invalid argument", "text [invalid_argument]", "[invalid_argument]", kPalette.fail, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString text = kMarker + c.body;
    const QList<ZenmorLogRun> runs = highlightZenmorLog(text, kPalette);
    EXPECT_EQ(concatenated(runs), text);
    const ZenmorLogRun run = runAt(runs, text, c.status);
    EXPECT_EQ(run.color, c.color);
    EXPECT_EQ(run.weight, c.weight);
  }
}

TEST(ZenmorLogFormatTest, JsonLinesFollowTheDepthOutsideStrings) {
  struct Case {
    const char* label;
    QString body;
    QString probe;  // a token on the line in question
    QColor color;
  };
  // Each probe shows the depth reached on its line: "7 apples" is painted as a number inside a
  // body and as plain text outside. For "}", "}", "{" the depth goes 0, 0, 1, so the 7 is a
  // number; if it could fall below zero it would go -1, -2, -1 and the 7 would be text.
  const Case cases[] = {
      {"inside a body every line is JSON", "{\n  7 apples\n}", "7", kPalette.jsonNumber},
      {"a lone } closes the body", "{\n  \"a\": 1\n}\n7 apples", "7", kPalette.text},
      {"a { inside a string opens nothing", "{\"a\": \"{\"}\n7 apples", "7", kPalette.text},
      {"an unterminated string runs to the end of its line", "\"{\n7 apples", "7", kPalette.text},
      {"depth never goes below 0", "}\n}\n{\n7 apples", "7", kPalette.jsonNumber},
      {"true and a comma is JSON at depth 0", "true,", "true", kPalette.jsonLiteral},
      {"true alone is text", "true", "true", kPalette.text},
      {"TRUE] counts in any letter case", "TRUE]", "]", kPalette.jsonPunctuation},
      {"nullable is no literal", "[nullable]", "nullable", kPalette.text},
      {"a number", "[1e-5]", "1e", kPalette.jsonNumber},
      {"an entry line resets the depth", "{\nREQ 13.12.2026\ncall\n7 apples", "7", kPalette.text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString text = kMarker + c.body;
    const QList<ZenmorLogRun> runs = highlightZenmorLog(text, kPalette);
    EXPECT_EQ(concatenated(runs), text);
    // The search starts after the marker, so a probe cannot match within it.
    EXPECT_EQ(runAt(runs, text, c.probe, kMarker.size()).color, c.color);
  }
  // 1e-5 is the number 1e and then the number -5.
  const QString text = kMarker + "[1e-5]";
  EXPECT_EQ(runAt(highlightZenmorLog(text, kPalette), text, "-5").text, QStringLiteral("-5"));
}

// The colour and weight of every character of the text as the runs paint it.
struct Paint {
  QColor color;
  std::optional<int> weight;
  // Both members count, so a run without a weight differs from one with any weight set.
  bool operator==(const Paint&) const = default;
};
// One element for each UTF-16 unit, so an index here is also a position in the text.
std::vector<Paint> paintOfRuns(const QList<ZenmorLogRun>& runs) {
  std::vector<Paint> paint;
  for (const ZenmorLogRun& run : runs)
    paint.insert(paint.end(), size_t(run.text.size()), {run.color, run.weight});
  return paint;
}

TEST(ZenmorLogFormatTest, LinesPaintedOneByOneMatchTheWholeText) {
  // Besides real entries these cover CRLF line ends with a lone CR at the very end, a JSON array
  // running over lines, an unknown version, no marker, and an empty text.
  const QString texts[] = {
      realLog(),
      kMarker +
          "REQ 13.12.2026 09:05:07\ngRPC POST /zenmor.Auth/Me [OK]\n{\n  \"a\": [1, \"}\",\n    true]\n}\n"
          "\nRES 13.12.2026\n\ngRPC POST /x [denied]\ntext [404 Not Found]\n",
      kMarker + "{\n  7 apples\n}\n}\n}\n{\n7 apples\n\"{\n7 apples\ntrue,\nTRUE]\n[nullable]\n[1e-5]",
      kMarker + "REQ a\r\ncall [OK]\r\n{\r\n  \"k\": \"v\"\r\n}\r\nlast [500]\r",
      QStringLiteral("{zenmor=\"2.0\"}\nREQ 01.01.2026\n{\"a\": 1}\n"),
      QStringLiteral("no marker at all\n\n[503]"),
      kMarker,
      QString(),
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    const std::vector<Paint> whole = paintOfRuns(highlightZenmorLog(text, kPalette));
    const ZenmorLogLines lines(text, kPalette);
    // A text that ends with a line feed has an empty last line, so the marker alone makes two
    // lines and an empty text makes one.
    ASSERT_EQ(lines.lineCount(), text.count(u'\n') + 1);
    // From the last line back, as a view scrolled to the end paints them: no line needs the one before.
    for (qsizetype line = lines.lineCount() - 1; line >= 0; --line) {
      const qsizetype start = lines.lineStart(line);
      qsizetype covered = 0;
      for (const ZenmorLogSpan& span : lines.spans(line)) {
        // Each span has to start where the one before it ended, which rules out gaps and overlaps.
        EXPECT_EQ(span.start, covered) << "line " << line;
        for (qsizetype i = 0; i < span.length; ++i) {
          // Spans count from the start of their line while the runs cover the whole text, so the
          // line's start is added.
          const size_t at = size_t(start + span.start + i);
          // This has to stop the test, because the next line indexes the vector with it.
          ASSERT_LT(at, whole.size());
          EXPECT_EQ((Paint{span.color, span.weight}), whole[at]) << "character " << at;
        }
        covered = span.start + span.length;
      }
      // Together with the check of each start, this shows that the spans cover the line to its
      // end, without its line feed.
      EXPECT_EQ(covered, lines.lineLength(line)) << "line " << line;
      EXPECT_EQ(lines.lineAt(start), line);
      EXPECT_EQ(lines.lineAt(start + lines.lineLength(line)), line) << "the LF belongs to the line it ends";
    }
  }
}

TEST(ZenmorLogFormatTest, OnlyLogFilesWithoutAMarkerArePrefixed) {
  // The extension counts in any letter case. A marker of another version, or one behind a
  // byte-order mark, is left alone, so no file ends up with two.
  const QList<ZenmorLogEntry> entries{
      {QByteArray("REQ x\n"), QStringLiteral("support_20261213_09.LOG")},
      {QByteArray("app_version: 1.8.0\n"), QStringLiteral("client-info.txt")},
      {QByteArray("{zenmor=\"0.9\"}\nold\n"), QStringLiteral("support_20261213_10.log")},
      {QByteArray("\xEF\xBB\xBF{zenmor=\"1.5.3\"}\n"), QStringLiteral("support_20261213_11.log")},
      {QByteArray(), QStringLiteral("empty.log")},
  };
  const QList<ZenmorLogEntry> prefixed = prefixZenmorLogEntries(entries);
  ASSERT_EQ(prefixed.size(), entries.size());
  EXPECT_EQ(prefixed[0].bytes, QByteArray(kZenmorLogMarkerLine) + "REQ x\n");
  // 16 characters and the line feed.
  EXPECT_EQ(QByteArray(kZenmorLogMarkerLine).size(), 17);
  for (int i : {1, 2, 3}) EXPECT_EQ(prefixed[i].bytes, entries[i].bytes) << i;
  // An empty log still gets the marker, which is then its whole content.
  EXPECT_EQ(prefixed[4].bytes, QByteArray(kZenmorLogMarkerLine));
  for (qsizetype i = 0; i < entries.size(); ++i) EXPECT_EQ(prefixed[i].name, entries[i].name);
}

}  // namespace
