// The net for shown text that skipped the bounded place: it passes everything that place gives (a false
// alarm would fail sweep rows that are sound), in every kind it bounds, and catches the hostile text
// itself in each kind of widget it reads, naming the widget; a widget marked with a kind is held to that
// kind's bound, an unmarked one to the strictest, which no text of the program's own reaches.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helpers/services/localizations/translator.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/plain_tooltip.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "support/hostile_answers.h"
#include "support/hostile_texts.h"
#include "support/shown_text_net.h"
#include "support/text_fit.h"
#include "support/ui_test_support.h"

namespace {

struct HostileText {
  const char* name;
  QString text;
  const char* bound;  // the bound it passes, as the net names it
};

std::vector<HostileText> hostileTexts() {
  const auto of = [](const std::string& utf8) { return QString::fromStdString(utf8); };
  return {
      {"a long line", of(test::unbrokenLine(64 * 1024)), "characters"},
      {"short lines", of(test::manyShortLines(4000)), "lines"},
      {"bidirectional controls", of(test::bidiOverrides(2000)), "bidirectional controls"},
      {"combining marks", of(test::combiningMarks(2000)), "combining marks on one character"},
      {"mixed", of(test::shapedText(test::HostileShape::mixedText, 256 * 1024)), "characters"},
      {"a text document", of(test::hostileTextDocument(256 * 1024)), "characters"},
  };
}

TEST(ShownTextNet, WhatTheBoundedPlaceGivesPassesAndTheTextItselfDoesNot) {
  QLabel rich;
  rich.setTextFormat(Qt::RichText);
  for (const HostileText& hostile : hostileTexts()) {
    SCOPED_TRACE(hostile.name);
    const std::optional<QString> over = test::shownTextOverBound(hostile.text);
    ASSERT_TRUE(over.has_value());
    EXPECT_TRUE(over->contains(QLatin1String(hostile.bound))) << over->toStdString();
    const QString shown[] = {shownOutsideText(hostile.text), boundedLabelText(hostile.text),
                             boundedLabelText(hostile.text, 1), shownOneLine(hostile.text),
                             shownOutsideText(hostile.text, kShownValueBound)};
    for (const QString& text : shown) {
      const std::optional<QString> passed = test::shownTextOverBound(text);
      EXPECT_FALSE(passed.has_value()) << passed.value_or(QString()).toStdString();
    }
  }
}

// A window of the widgets the net reads, each given the text by `fill`.
struct WidgetCase {
  const char* name;
  const char* part;   // the part of the widget the net names
  const char* bound;  // the bound it passes: its own text unmarked, a message's; other parts the largest
  std::function<QWidget*(const QString&)> make;
};

constexpr const char* kOwnTextLines = "lines (bound 8)";
constexpr const char* kAnyTextLines = "lines (bound 200)";

std::vector<WidgetCase> widgetCases() {
  return {
      {"label", "text", kOwnTextLines,
       [](const QString& text) {
         auto* label = new QLabel;
         label->setTextFormat(Qt::PlainText);
         label->setText(text);
         return label;
       }},
      {"rich label", "text", kOwnTextLines,
       [](const QString& text) {
         QString html = text.toHtmlEscaped();
         html.replace(u'\n', QStringLiteral("<br>"));
         return new QLabel(QStringLiteral("<b>") + html + QStringLiteral("</b>"));
       }},
      {"tooltip", "tooltip", kAnyTextLines,
       [](const QString& text) {
         auto* widget = new QWidget;
         widget->setToolTip(text);
         return widget;
       }},
      {"line edit", "text", kOwnTextLines, [](const QString& text) { return new QLineEdit(text); }},
      {"placeholder", "placeholder", kAnyTextLines,
       [](const QString& text) {
         auto* edit = new QLineEdit;
         edit->setPlaceholderText(text);
         return edit;
       }},
      {"combo box item", "item 1", kOwnTextLines,
       [](const QString& text) {
         auto* combo = new QComboBox;
         combo->addItems({QStringLiteral("first"), text});
         return combo;
       }},
      {"group box", "title", kOwnTextLines, [](const QString& text) { return new QGroupBox(text); }},
      {"button", "text", kOwnTextLines, [](const QString& text) { return new QPushButton(text); }},
      {"tab", "tab 0", kAnyTextLines,
       [](const QString& text) {
         auto* tabs = new QTabBar;
         tabs->addTab(text);
         return tabs;
       }},
      {"list row", "row 0, column 0", kAnyTextLines,
       [](const QString& text) {
         auto* list = new QListWidget;
         list->addItem(text);
         return list;
       }},
      {"table row's tooltip", "row 1, column 0's tooltip", kAnyTextLines,
       [](const QString& text) {
         auto* model = new QStandardItemModel(2, 1);
         model->setData(model->index(1, 0), QStringLiteral("second"));
         model->setData(model->index(1, 0), text, Qt::ToolTipRole);
         auto* table = new QTableView;
         model->setParent(table);
         table->setModel(model);
         return table;
       }},
  };
}

TEST(ShownTextNet, EachWidgetHoldingTheTextIsNamedWithItsParents) {
  test::resetAppearance();
  const QString hostile = QString::fromStdString(test::manyShortLines(4000));
  for (const WidgetCase& kind : widgetCases()) {
    SCOPED_TRACE(kind.name);
    QWidget window;
    window.setObjectName(QStringLiteral("netWindow"));
    auto* box = new QWidget(&window);
    box->setObjectName(QStringLiteral("netBox"));
    auto* layout = new QVBoxLayout(box);
    QWidget* held = kind.make(hostile);
    held->setObjectName(QStringLiteral("held"));
    layout->addWidget(held);
    // The same widget hidden, as the pages left behind wait for their deletion: not shown, not read.
    QWidget* hidden = kind.make(hostile);
    hidden->setObjectName(QStringLiteral("hidden"));
    layout->addWidget(hidden);
    hidden->hide();
    // And shown with the text as the bounded place gives it, marked with the kind it gave it as.
    QWidget* bounded = kind.make(boundedLabelText(hostile));
    bounded->setObjectName(QStringLiteral("bounded"));
    markShownKind(bounded, ShownTextKind::text);
    layout->addWidget(bounded);
    test::showWindow(&window, QSize(600, 400));

    const std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches({&window});
    ASSERT_EQ(breaches.size(), 1u) << test::describeBreaches(breaches);
    const test::ShownTextBreach& breach = breaches.front();
    EXPECT_TRUE(breach.widget.endsWith(QStringLiteral(" held"))) << breach.widget.toStdString();
    EXPECT_EQ(breach.widget.section(u' ', 0, 0), QLatin1String(held->metaObject()->className()));
    EXPECT_EQ(breach.parents, QStringLiteral("netBox < netWindow"));
    EXPECT_EQ(breach.part, QLatin1String(kind.part));
    EXPECT_TRUE(breach.over.contains(QLatin1String(kind.bound))) << breach.over.toStdString();
    EXPECT_TRUE(breach.start.startsWith(QStringLiteral("x\\"))) << breach.start.toStdString();
  }
}

// The window shown at `size`: without a breach when `over` is none, else with one that passes `over`,
// given back.
std::optional<test::ShownTextBreach> breachOfShown(QWidget* window, QSize size, const char* over) {
  test::showWindow(window, size);
  const std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches({window});
  if (!over) {
    EXPECT_TRUE(breaches.empty()) << test::describeBreaches(breaches);
    return std::nullopt;
  }
  EXPECT_EQ(breaches.size(), 1u) << test::describeBreaches(breaches);
  if (breaches.size() != 1) return std::nullopt;
  EXPECT_EQ(breaches.front().over, QLatin1String(over));
  return breaches.front();
}

// A widget's own text is held to the bound of the kind the bounded place marked it with: one value's
// thousand characters and twenty lines, a message's six hundred and eight, a text of its own's ten
// thousand and two hundred; an unmarked widget to the strictest, a message's, and every tooltip to the
// largest. An unmarked label of 9,000 characters passed as within the largest bound.
TEST(ShownTextNet, AMarkedWidgetIsHeldToItsKindsBound) {
  test::resetAppearance();
  const QString nineThousand(9000, u'v');
  const QString thirtyLines = QStringLiteral("line\n").repeated(29) + QStringLiteral("line");
  const QString sevenHundred(700, u'm');
  const struct {
    const char* name;
    std::optional<ShownTextKind> kind;
    QString text;
    bool tooltip;      // the text is the widget's tooltip, not its own text
    const char* over;  // the bound passed, or none
    const char* heldAs;
  } cases[] = {
      {"a value past its characters", ShownTextKind::value, nineThousand, false,
       "9,000 characters (bound 1,000)", "one value"},
      {"a value past its lines", ShownTextKind::value, thirtyLines, false, "30 lines (bound 20)",
       "one value"},
      {"a message past its characters", ShownTextKind::message, sevenHundred, false,
       "700 characters (bound 600)", "a message"},
      {"a value within a message's bound", ShownTextKind::value, sevenHundred, false, nullptr, nullptr},
      {"a text of its own within its bound", ShownTextKind::text, nineThousand, false, nullptr, nullptr},
      {"an unmarked label past a message's characters", std::nullopt, nineThousand, false,
       "9,000 characters (bound 600)", "unmarked"},
      {"an unmarked label past a message's lines", std::nullopt, thirtyLines, false, "30 lines (bound 8)",
       "unmarked"},
      {"an unmarked label within a message's bound", std::nullopt, QString(600, u'u'), false, nullptr,
       nullptr},
      {"a value's tooltip, read as any tooltip", ShownTextKind::value, nineThousand, true, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("held"));
    label->setTextFormat(Qt::PlainText);
    if (c.kind) markShownKind(label, *c.kind);
    if (c.tooltip) {
      label->setText(QStringLiteral("short"));
      label->setToolTip(c.text);
    } else {
      label->setText(c.text);
    }
    layout->addWidget(label);
    if (const std::optional<test::ShownTextBreach> breach = breachOfShown(&window, QSize(400, 300), c.over)) {
      EXPECT_EQ(breach->widget, QStringLiteral("QLabel held"));
      EXPECT_EQ(breach->heldAs, QLatin1String(c.heldAs));
    }
  }
}

// Every widget whose own text the net reads is caught holding a name of 9,000 characters it was given
// raw, never having passed through the bounded place: a label, a button, an edit, a combo box, a group
// box, a window's title. Each passed as within the largest bound a widget may hold. The longest text of
// the program's own passes in each.
TEST(ShownTextNet, AWidgetNeverMarkedIsHeldToTheStrictestKind) {
  test::resetAppearance();
  const QString name = QString(8988, u'r') + QStringLiteral("@example.com");
  QString longestOwn;
  for (const QString& own : test::interfaceTexts())
    if (own.size() > longestOwn.size()) longestOwn = own;
  const struct {
    const char* name;
    const char* part;
    std::function<void(QWidget* window, QVBoxLayout* layout, const QString& text)> show;
  } cases[] = {
      {"label", "text",
       [](QWidget*, QVBoxLayout* layout, const QString& text) {
         auto* label = new QLabel;
         label->setTextFormat(Qt::PlainText);
         label->setText(text);
         layout->addWidget(label);
       }},
      {"button", "text",
       [](QWidget*, QVBoxLayout* layout, const QString& text) { layout->addWidget(new QPushButton(text)); }},
      {"read-only line edit", "text",
       [](QWidget*, QVBoxLayout* layout, const QString& text) {
         auto* edit = new QLineEdit(text);
         edit->setReadOnly(true);
         layout->addWidget(edit);
       }},
      {"combo box", "current text",
       [](QWidget*, QVBoxLayout* layout, const QString& text) {
         auto* combo = new QComboBox;
         combo->addItem(text);
         layout->addWidget(combo);
       }},
      {"group box", "title",
       [](QWidget*, QVBoxLayout* layout, const QString& text) { layout->addWidget(new QGroupBox(text)); }},
      {"window", "window title",
       [](QWidget* window, QVBoxLayout*, const QString& text) { window->setWindowTitle(text); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString* const texts[] = {&name, &longestOwn};
    for (const QString* text : texts) {
      QWidget window;
      auto* layout = new QVBoxLayout(&window);
      c.show(&window, layout, *text);
      test::showWindow(&window, QSize(400, 300));
      std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches({&window});
      if (text == &longestOwn) {
        EXPECT_TRUE(breaches.empty()) << test::describeBreaches(breaches);
        continue;
      }
      // A combo box reads its one item as its current text too.
      std::erase_if(breaches, [](const test::ShownTextBreach& b) { return b.part == u"item 0"; });
      ASSERT_EQ(breaches.size(), 1u) << test::describeBreaches(breaches);
      EXPECT_EQ(breaches.front().part, QLatin1String(c.part));
      EXPECT_EQ(breaches.front().heldAs, QStringLiteral("unmarked"));
      EXPECT_EQ(breaches.front().over, QStringLiteral("9,000 characters (bound 600)"));
    }
  }
}

// The net holds a widget never marked to a message's bound because no text of the program's own comes
// near it: every translation, message and event text, in each language, is within it.
TEST(ShownTextNet, EveryTextOfTheProgramsOwnIsWithinTheStrictestKind) {
  const QStringList own = test::interfaceTexts();
  ASSERT_GT(own.size(), 1000);
  for (const QString& text : own) {
    const std::optional<QString> over = test::shownTextOverBound(text, kShownMessageBound);
    EXPECT_FALSE(over.has_value()) << over.value_or(QString()).toStdString() << ": "
                                   << text.left(80).toStdString();
  }
}

// A text edit or browser the bounded place fills (its view of a long text, a field filled from outside)
// shows a text of any length within that view's bounds; one it never filled is held, its whole text, to
// the strictest kind as any widget: a name of 9,000 characters or a line of 64 KB given raw is named, a
// text of the program's own passes.
TEST(ShownTextNet, ATextEditTheBoundedPlaceNeverFilledIsHeldToTheStrictestKind) {
  test::resetAppearance();
  const QString name = QString(8988, u'r') + QStringLiteral("@example.com");
  const QString longLine = QString::fromStdString(test::unbrokenLine(64 * 1024));
  const QString shortLines = QString::fromStdString(test::manyShortLines(64 * 1024));
  const QString document = QString::fromStdString(test::hostileTextDocument(1 << 20));
  const QString own = tr_(QStringLiteral("outside_text_too_long"));
  const auto raw = [](auto* edit, const QString& text) {
    edit->setPlainText(text);
    return edit;
  };
  const auto filled = [](const QString& text) {
    auto* field = new QPlainTextEdit;
    setOutsideText(field, text);
    return field;
  };
  const struct {
    const char* name;
    std::function<QWidget*()> make;
    const char* over;  // the bound passed, or none
  } cases[] = {
      {"a plain text edit given a name raw", [&] { return raw(new QPlainTextEdit, name); },
       "9,000 characters (bound 600)"},
      {"a browser given a long line raw", [&] { return raw(new QTextBrowser, longLine); },
       "65,536 characters (bound 600)"},
      {"a text edit of the program's own text", [&] { return raw(new QTextEdit, own); }, nullptr},
      {"the bounded view of a hostile document",
       [&] { return new OutsideTextView(document, OutsideTextView::Options{}); }, nullptr},
      {"the outside-text field given a long line", [&] { return filled(longLine); }, nullptr},
      {"the outside-text field given many short lines", [&] { return filled(shortLines); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QWidget* shown = c.make();
    shown->setObjectName(QStringLiteral("held"));
    layout->addWidget(shown);
    if (const std::optional<test::ShownTextBreach> breach = breachOfShown(&window, QSize(600, 400), c.over)) {
      EXPECT_TRUE(breach->widget.endsWith(QStringLiteral(" held")));
      EXPECT_EQ(breach->part, QStringLiteral("text"));
      EXPECT_EQ(breach->heldAs, QStringLiteral("unmarked"));
    }
  }
}

// Whatever the text, what the bounded place gives a widget as a kind passes the net as that kind: the
// setters of a label's text and line, the kit's labels and texts of each kind, a one-line value label.
TEST(ShownTextNet, WhatTheBoundedPlaceGivesEachKindPassesAsThatKind) {
  test::resetAppearance();
  const ShownTextKind kinds[] = {ShownTextKind::text, ShownTextKind::value, ShownTextKind::message};
  for (const HostileText& hostile : hostileTexts()) {
    SCOPED_TRACE(hostile.name);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (const ShownTextKind kind : kinds) {
      auto* label = new QLabel;
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      setShownText(label, hostile.text, kind);
      layout->addWidget(label);
      MyTextOptions options;
      options.kind = kind;
      auto* data = new DataLabel(hostile.text, MyTextType::bodySmall, options);
      data->setWordWrap(true);
      layout->addWidget(data);
      options.literal = true;
      layout->addWidget(new MyText(hostile.text, MyTextType::bodySmall, options));
      layout->addWidget(new MeasuredLabel(kind, hostile.text));
    }
    auto* line = new QLabel;
    setShownLine(line, hostile.text, 300);
    layout->addWidget(line);
    layout->addWidget(new ElidedDataLabel(hostile.text, MyTextType::bodySmall, {}));
    test::showWindow(&window, QSize(600, 400));
    const std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches({&window});
    EXPECT_TRUE(breaches.empty()) << test::describeBreaches(breaches);
  }
}

// A window's title is its own text, held as any widget's never marked; a tooltip of the bounded place to
// the largest bound, as it lays it out.
TEST(ShownTextNet, AWindowTitleAndAPlainToolTipAreReadAsShown) {
  QWidget window;
  window.setWindowTitle(QString::fromStdString(test::unbrokenLine(20000)));
  // A tooltip of the bounded place is rich text whose escapes and breaks the tooltip lays out as the
  // bounded text itself.
  auto* tipped = new QWidget(&window);
  setPlainToolTip(tipped, QString::fromStdString(test::manyShortLines(4000)) + QStringLiteral("<&>"));
  test::showWindow(&window, QSize(300, 200));
  const std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches({&window});
  ASSERT_EQ(breaches.size(), 1u) << test::describeBreaches(breaches);
  EXPECT_EQ(breaches.front().part, QStringLiteral("window title"));
  EXPECT_EQ(breaches.front().over, QStringLiteral("20,000 characters (bound 600)"));
}

}  // namespace
