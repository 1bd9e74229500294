#include "shown_text_net.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <sstream>
#include <typeinfo>

#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/my_text.h"

namespace test {
namespace {

// The rows of a view read at most (a view shows some dozens), the items of a combo box (its popup and
// its width are made from all of them), the columns of a row.
constexpr int kMaxRowsRead = 500;
constexpr int kMaxItemsRead = 2000;
constexpr int kMaxColumnsRead = 64;
// The start of a text a breach quotes.
constexpr qsizetype kQuotedStart = 48;

QString counted(qsizetype n) {
  return QLocale(QLocale::English).toString(qlonglong(n));
}

QString over(qsizetype n, const char* what, qsizetype bound) {
  return counted(n) + u' ' + QLatin1String(what) + QStringLiteral(" (bound ") + counted(bound) + u')';
}

// The text a widget lays out when it takes the text for rich text: what its document holds.
QString asLaidOut(const QString& text, bool rich) {
  if (!rich) return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

QString quotedStart(const QString& text) {
  QString quoted;
  for (qsizetype at = 0; at < text.size() && at < kQuotedStart; ++at) {
    const QChar c = text.at(at);
    if (c == u'\n') {
      quoted += QStringLiteral("\\n");
    } else if (c.unicode() < 0x20 || c.isMark() || c.category() == QChar::Other_Format ||
               c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph) {
      quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    } else {
      quoted += c;
    }
  }
  if (text.size() > kQuotedStart) quoted += QChar(0x2026);
  return quoted;
}

QString widgetName(const QWidget* widget) {
  const QString name = widget->objectName();
  return QString::fromLatin1(widget->metaObject()->className()) + (name.isEmpty() ? QString() : u' ' + name);
}

QString parentNames(const QWidget* widget) {
  QStringList names;
  for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
    if (!parent->objectName().isEmpty()) names.append(parent->objectName());
  return names.join(QStringLiteral(" < "));
}

// Whether the view's rows are laid out by Qt's own delegate, which lays out the display text whole.
bool qtLaysOutDisplayText(const QAbstractItemView* view, const QModelIndex& index) {
  const QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
  return delegate &&
         (typeid(*delegate) == typeid(QStyledItemDelegate) || typeid(*delegate) == typeid(QItemDelegate));
}

// The bound a text is held to and how a breach names it.
struct HeldAs {
  ShownBound bound = kShownTextBound;
  QString name = QStringLiteral("any shown text");
};

// The kind a widget's own text was bounded as, by the mark the bounded place gave it. A widget the
// bounded place never marked holds a text that never passed through it: it is held to the strictest
// kind's bound, a message's, which every text of the program's own keeps within (the longest is some
// two hundred characters on one line), so that only a text from outside passes it.
HeldAs heldAs(const QWidget* widget) {
  const std::optional<ShownTextKind> kind = markedShownKind(widget);
  if (!kind) return {kShownMessageBound, QStringLiteral("unmarked")};
  switch (*kind) {
    case ShownTextKind::value:
      return {kShownValueBound, QStringLiteral("one value")};
    case ShownTextKind::message:
      return {kShownMessageBound, QStringLiteral("a message")};
    case ShownTextKind::text:
      break;
  }
  return {kShownTextBound, QStringLiteral("a text of its own")};
}

class Net {
 public:
  void check(const QWidget* widget, const QString& part, const QString& text, bool rich = false,
             const HeldAs& held = {}) {
    if (text.isEmpty()) return;
    const QString shown = asLaidOut(text, rich);
    if (const std::optional<QString> passed = shownTextOverBound(shown, held.bound))
      breaches.push_back(
          {widgetName(widget), parentNames(widget), part, *passed, held.name, quotedStart(shown)});
  }

  void checkValue(const QWidget* widget, const QString& part, const QVariant& value) {
    if (value.typeId() == QMetaType::QString) check(widget, part, value.toString());
  }

  void widget(QWidget* widget) {
    // The widget's own text, held to the bound of the kind it is marked with.
    const HeldAs own = heldAs(widget);
    const QString text = QStringLiteral("text");
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      const bool rich = label->textFormat() == Qt::RichText ||
                        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
      check(widget, text, label->text(), rich, own);
    }
    if (auto* shown = qobject_cast<MyText*>(widget)) check(widget, text, shown->displayText(), false, own);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      check(widget, text, button->text(), false, own);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      check(widget, text, edit->text(), false, own);
      check(widget, QStringLiteral("placeholder"), edit->placeholderText());
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      check(widget, QStringLiteral("current text"), combo->currentText(), false, own);
      for (int i = 0; i < combo->count() && i < kMaxItemsRead; ++i)
        check(widget, QStringLiteral("item %1").arg(i), combo->itemText(i), false, own);
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget))
      check(widget, QStringLiteral("title"), group->title(), false, own);
    if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) {
        check(widget, QStringLiteral("tab %1").arg(i), tabs->tabText(i));
        checkToolTip(widget, QStringLiteral("tab %1's tooltip").arg(i), tabs->tabToolTip(i));
      }
    }
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
      for (const QAction* action : menu->actions()) {
        if (!action->isVisible()) continue;
        check(widget, QStringLiteral("entry"), action->text());
        checkToolTip(widget, QStringLiteral("entry's tooltip"), action->toolTip());
      }
    }
    if (auto* header = qobject_cast<QHeaderView*>(widget)) {
      headerSections(header);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
      visibleRows(view);
    }
    checkToolTip(widget, QStringLiteral("tooltip"), widget->toolTip());
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) document(widget, edit->document(), own);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) document(widget, edit->document(), own);
    if (widget->isWindow()) check(widget, QStringLiteral("window title"), widget->windowTitle(), false, own);
  }

  std::vector<ShownTextBreach> breaches;

 private:
  // A text edit or browser the bounded place filled (its view of a long text, the markdown's segments,
  // a field filled from outside) shows a text of any length and lays out only the paragraphs in sight,
  // within that view's own bounds: it carries the mark, and its whole text is not a kind's. One never
  // marked is held, as any widget, to the strictest kind.
  void document(const QWidget* widget, const QTextDocument* document, const HeldAs& own) {
    if (markedShownKind(widget)) return;
    check(widget, QStringLiteral("text"), document->toPlainText(), false, own);
  }

  void checkToolTip(const QWidget* widget, const QString& part, const QString& text) {
    check(widget, part, text, Qt::mightBeRichText(text));
  }

  void headerSections(const QHeaderView* header) {
    const QAbstractItemModel* model = header->model();
    if (!model) return;
    for (int section = 0; section < header->count() && section < kMaxColumnsRead; ++section) {
      if (header->isSectionHidden(section)) continue;
      checkValue(header, QStringLiteral("section %1").arg(section),
                 model->headerData(section, header->orientation(), Qt::DisplayRole));
      const QVariant tip = model->headerData(section, header->orientation(), Qt::ToolTipRole);
      if (tip.typeId() == QMetaType::QString)
        checkToolTip(header, QStringLiteral("section %1's tooltip").arg(section), tip.toString());
    }
  }

  // The rows in sight, from the first the viewport shows down to the last.
  void visibleRows(const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    if (!model) return;
    const QModelIndex root = view->rootIndex();
    const QRect area = view->viewport()->rect();
    QModelIndex index = view->indexAt(QPoint(1, 1));
    if (!index.isValid() && model->rowCount(root) > 0) index = model->index(0, 0, root);
    if (index.isValid()) index = index.sibling(index.row(), 0);
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const int columns = std::min(model->columnCount(root), kMaxColumnsRead);
    for (int read = 0; index.isValid() && read < kMaxRowsRead; ++read) {
      QRect row;
      for (int column = 0; column < columns; ++column)
        row |= view->visualRect(index.sibling(index.row(), column));
      if (row.isValid() && row.top() > area.bottom()) break;
      for (int column = 0; column < columns && row.intersects(area); ++column) {
        const QModelIndex cell = index.sibling(index.row(), column);
        if (!view->visualRect(cell).intersects(area)) continue;
        const QString part = QStringLiteral("row %1, column %2").arg(index.row()).arg(column);
        if (qtLaysOutDisplayText(view, cell)) checkValue(view, part, cell.data(Qt::DisplayRole));
        const QVariant tip = cell.data(Qt::ToolTipRole);
        if (tip.typeId() == QMetaType::QString)
          checkToolTip(view, part + QStringLiteral("'s tooltip"), tip.toString());
      }
      index = tree ? tree->indexBelow(index) : index.sibling(index.row() + 1, 0);
    }
  }
};

}  // namespace

std::optional<QString> shownTextOverBound(const QString& text, ShownBound bound) {
  const ShownTextMeasure measure = measureShownText(text);
  QStringList passed;
  if (measure.length > bound.length) passed.append(over(measure.length, "characters", bound.length));
  if (measure.lines > bound.lines) passed.append(over(measure.lines, "lines", bound.lines));
  if (measure.bidiControls > kMaxShownBidiControls)
    passed.append(over(measure.bidiControls, "bidirectional controls", kMaxShownBidiControls));
  if (measure.longestMarkRun > kMaxShownMarkRun)
    passed.append(over(measure.longestMarkRun, "combining marks on one character", kMaxShownMarkRun));
  if (passed.isEmpty()) return std::nullopt;
  return passed.join(QStringLiteral(", "));
}

std::vector<ShownTextBreach> shownTextBreaches(const QList<QWidget*>& windows) {
  Net net;
  const QList<QWidget*> roots = windows.isEmpty() ? QApplication::topLevelWidgets() : windows;
  // A window may be a child of another window (a dialog of its own over the main one): each widget once.
  QSet<const QWidget*> read;
  const auto readOnce = [&](QWidget* widget) {
    if (widget->isVisible() && !read.contains(widget)) {
      read.insert(widget);
      net.widget(widget);
    }
  };
  for (QWidget* root : roots) {
    readOnce(root);
    for (QWidget* widget : root->findChildren<QWidget*>()) readOnce(widget);
  }
  return std::move(net.breaches);
}

std::string describeBreaches(const std::vector<ShownTextBreach>& breaches) {
  std::ostringstream out;
  for (const ShownTextBreach& breach : breaches) {
    out << "\n  " << breach.widget.toStdString();
    if (!breach.parents.isEmpty()) out << " (in " << breach.parents.toStdString() << ")";
    out << ", " << breach.part.toStdString() << " held as " << breach.heldAs.toStdString() << ": "
        << breach.over.toStdString() << "; begins \"" << breach.start.toStdString() << "\"";
  }
  return out.str();
}

}  // namespace test
