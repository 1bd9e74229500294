#pragma once

// A net for shown text that skipped the one bounded place (src/app/helpers/utils/bounded_text.h): every
// shown widget's text is read as the widget holds it (what its layout pays for) and held to that
// place's bounds. The largest text a widget may hold is a text of its own's (kShownTextBound: its
// characters, the ellipsis of a cut included, and its lines), with no more bidirectional controls than
// kMaxShownBidiControls and no longer run of combining marks than kMaxShownMarkRun. A text over any of
// them reached the widget without passing through the bounded place: the net names the widget (its
// class, its object name and those of its parents) and the bound it passed, without anyone reading the
// code that filled it.
//
// Read: labels (plain, or rich as the text their document holds), the kit's texts as laid out, buttons
// and tool buttons, line edits' text and placeholder, combo boxes' current text and items, group boxes'
// titles, tabs' texts and tooltips, menus' entries, item views' visible rows (ToolTipRole; DisplayRole
// where Qt's own delegate lays it out: the program's delegates draw their rows through the bounded place
// and hold the whole value for what is copied), header sections, every widget's tooltip and every
// window's title. A label the bounded place holds to a line limit keeps the start its lines can show,
// up to 8,194 characters a line: from two lines on that may pass a text of its own's characters, and
// the net names it as any other.
//
//   const std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches();
//   EXPECT_TRUE(breaches.empty()) << test::describeBreaches(breaches);

#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace test {

// How a text passes the bounds, when it does: "12,345 characters (bound 10,000)".
std::optional<QString> shownTextOverBound(const QString& text);

struct ShownTextBreach {
  QString widget;   // its class and object name: "QLabel adminInboxDeliveryRecipient"
  QString parents;  // the object names of its parents, nearest first, unnamed ones passed over
  QString part;     // which of its texts: "text", "tooltip", "row 3, column 1"...
  QString over;     // the bound it passes
  QString start;    // its first characters, controls written as escapes
};

// The breaches of every shown widget of the windows (every shown top-level widget when none is given).
std::vector<ShownTextBreach> shownTextBreaches(const QList<QWidget*>& windows = {});

// One line a breach, for a failure's message.
std::string describeBreaches(const std::vector<ShownTextBreach>& breaches);

}  // namespace test
