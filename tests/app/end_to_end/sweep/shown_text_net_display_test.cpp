// The net for shown text that skipped the bounded place: it passes everything that place gives (a false
// alarm would fail sweep rows that are sound), in every kind it bounds, and catches the hostile text
// itself in each kind of widget it reads, naming the widget; a widget marked with a kind is held to that
// kind's bound, an unmarked one to the largest.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helpers/utils/bounded_text.h"
#include "helpers/utils/plain_tooltip.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/hostile_answers.h"
#include "support/hostile_texts.h"
#include "support/shown_text_net.h"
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
  const char* part;  // the part of the widget the net names
  std::function<QWidget*(const QString&)> make;
};

std::vector<WidgetCase> widgetCases() {
  return {
      {"label", "text",
       [](const QString& text) {
         auto* label = new QLabel;
         label->setTextFormat(Qt::PlainText);
         label->setText(text);
         return label;
       }},
      {"rich label", "text",
       [](const QString& text) {
         QString html = text.toHtmlEscaped();
         html.replace(u'\n', QStringLiteral("<br>"));
         return new QLabel(QStringLiteral("<b>") + html + QStringLiteral("</b>"));
       }},
      {"tooltip", "tooltip",
       [](const QString& text) {
         auto* widget = new QWidget;
         widget->setToolTip(text);
         return widget;
       }},
      {"line edit", "text", [](const QString& text) { return new QLineEdit(text); }},
      {"placeholder", "placeholder",
       [](const QString& text) {
         auto* edit = new QLineEdit;
         edit->setPlaceholderText(text);
         return edit;
       }},
      {"combo box item", "item 1",
       [](const QString& text) {
         auto* combo = new QComboBox;
         combo->addItems({QStringLiteral("first"), text});
         return combo;
       }},
      {"group box", "title", [](const QString& text) { return new QGroupBox(text); }},
      {"tab", "tab 0",
       [](const QString& text) {
         auto* tabs = new QTabBar;
         tabs->addTab(text);
         return tabs;
       }},
      {"list row", "row 0, column 0",
       [](const QString& text) {
         auto* list = new QListWidget;
         list->addItem(text);
         return list;
       }},
      {"table row's tooltip", "row 1, column 0's tooltip",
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
    // And shown with the text as the bounded place gives it.
    QWidget* bounded = kind.make(boundedLabelText(hostile));
    bounded->setObjectName(QStringLiteral("bounded"));
    layout->addWidget(bounded);
    test::showWindow(&window, QSize(600, 400));

    const std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches({&window});
    ASSERT_EQ(breaches.size(), 1u) << test::describeBreaches(breaches);
    const test::ShownTextBreach& breach = breaches.front();
    EXPECT_TRUE(breach.widget.endsWith(QStringLiteral(" held"))) << breach.widget.toStdString();
    EXPECT_EQ(breach.widget.section(u' ', 0, 0), QLatin1String(held->metaObject()->className()));
    EXPECT_EQ(breach.parents, QStringLiteral("netBox < netWindow"));
    EXPECT_EQ(breach.part, QLatin1String(kind.part));
    EXPECT_TRUE(breach.over.contains(QStringLiteral("lines (bound 200)"))) << breach.over.toStdString();
    EXPECT_TRUE(breach.start.startsWith(QStringLiteral("x\\"))) << breach.start.toStdString();
  }
}

// A widget's own text is held to the bound of the kind the bounded place marked it with: one value's
// thousand characters and twenty lines, a message's six hundred and eight, a text of its own's ten
// thousand and two hundred; an unmarked widget and every tooltip to the largest.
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
      {"an unmarked label within the largest bound", std::nullopt, nineThousand, false, nullptr, nullptr},
      {"an unmarked label past it", std::nullopt, nineThousand + nineThousand, false,
       "18,000 characters (bound 10,000)", "unmarked"},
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
    test::showWindow(&window, QSize(400, 300));
    const std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches({&window});
    if (!c.over) {
      EXPECT_TRUE(breaches.empty()) << test::describeBreaches(breaches);
      continue;
    }
    ASSERT_EQ(breaches.size(), 1u) << test::describeBreaches(breaches);
    EXPECT_EQ(breaches.front().widget, QStringLiteral("QLabel held"));
    EXPECT_EQ(breaches.front().over, QLatin1String(c.over));
    EXPECT_EQ(breaches.front().heldAs, QLatin1String(c.heldAs));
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
  EXPECT_EQ(breaches.front().over, QStringLiteral("20,000 characters (bound 10,000)"));
}

}  // namespace
