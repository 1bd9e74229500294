#pragma once

// A net for shown text that skipped the one bounded place (src/app/helpers/utils/bounded_text.h): every
// shown widget's text is read as the widget holds it (what its layout pays for) and held to that
// place's bounds. The bounded place marks a widget with the kind of text it bounded the widget's own
// text as (markedShownKind: a value, a text of its own, a message), and that text is held to its kind's
// bound (shownBoundOf): a label of one value that was set raw with 9,000 characters passes a value's
// thousand and is caught though it is short of a text of its own's ten thousand. A widget the bounded
// place never marked holds a text that never passed through it, and is held to the strictest kind's
// bound, a message's six hundred characters and eight lines: no text of the program's own comes near it
// (a test holds every translation to it), so an unmarked label set raw with 9,000 characters of a name
// is caught as well. Tooltips, tabs, menu entries, rows and header sections, which the bounded place
// bounds one by one and does not mark, are held to the largest bound a widget may hold, a text of its
// own's (kShownTextBound). Each is held to its bound's characters (the ellipsis of a cut included) and
// lines, with no more bidirectional controls than kMaxShownBidiControls and no longer run of combining
// marks than kMaxShownMarkRun. A text edit or browser that the bounded place filled (the bounded view of
// a long text, the markdown's segments, a field filled with setOutsideText) shows a text of any length
// in pieces within that view's own bounds and carries the mark; one never marked is held, its whole
// text, to the strictest kind as any widget. A text over any of them reached the widget without passing
// through the bounded place as its kind: the net names the widget (its class, its object name and those of
// its parents), the bound it passed and the kind it was held as ("unmarked" for a widget never marked),
// without anyone reading the code that filled it.
//
// Read: labels (plain, or rich as the text their document holds), the kit's texts as laid out, buttons
// and tool buttons, line edits' text and placeholder, combo boxes' current text and items, group boxes'
// titles, windows' titles and the text of text edits and browsers (these as the widget's own text, held
// to its kind's bound; a line edit's placeholder to the largest), tabs' texts and tooltips,
// menus' entries, item views' visible rows (ToolTipRole; DisplayRole where Qt's own delegate lays it
// out: the program's delegates draw their rows through the bounded place and hold the whole value for
// what is copied), header sections and every widget's tooltip. A label the bounded place holds to a line
// limit keeps the start its lines can show, up to 8,194 characters a line: from two lines on that may
// pass a text of its own's characters, and the net names it as any other.
//
//   const std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches();
//   EXPECT_TRUE(breaches.empty()) << test::describeBreaches(breaches);

#include <QList>
#include <QString>

#include "helpers/utils/bounded_text.h"

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace test {

// How a text passes the bounds (`bound`'s characters and lines, and the controls and marks any text
// may carry), when it does: "12,345 characters (bound 10,000)".
std::optional<QString> shownTextOverBound(const QString& text, ShownBound bound = kShownTextBound);

struct ShownTextBreach {
  QString widget;   // its class and object name: "QLabel adminInboxDeliveryRecipient"
  QString parents;  // the object names of its parents, nearest first, unnamed ones passed over
  QString part;     // which of its texts: "text", "tooltip", "row 3, column 1"...
  QString over;     // the bound it passes
  QString heldAs;   // the kind it was held as: "one value", "a text of its own", "a message", "unmarked"
                    // (never marked), "any shown text" (a tooltip, a tab, an entry, a row)
  QString start;    // its first characters, controls written as escapes
};

// The breaches of every shown widget of the windows (every shown top-level widget when none is given).
std::vector<ShownTextBreach> shownTextBreaches(const QList<QWidget*>& windows = {});

// One line a breach, for a failure's message.
std::string describeBreaches(const std::vector<ShownTextBreach>& breaches);

}  // namespace test
