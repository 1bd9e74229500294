#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QTextDocument>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/task_attempt.h"

class QPlainTextEdit;
struct BuiltMarkdownText;
class QVBoxLayout;

// The offsets of the "[" of every task check box of a text, in text order: a list item line ("-",
// "+", "*", "1." or "1)", whitespace, then "[ ]", "[x]" or "[X]"), also inside quotes.
QList<int> markdownTaskListMarkerPositions(const QString& text);

// The text with the check box of the given task (zero-based) flipped; nothing when there is none.
std::optional<QString> toggleMarkdownTaskList(const QString& text, int index);

// Whether a link of a rendered text may be opened: an absolute http, https or mailto address.
bool isSafeBroadcastMarkdownLink(const QString& address);

// Whether a segment's markdown stays within what the parser handles in bounded time (its length and
// its brackets); a text beyond is shown as its plain source.
bool markdownFitsRenderer(const QString& segmentText);
// Whether a text of this length is beyond what the renderer takes in any segment: it shows it as its
// source.
bool markdownBeyondRendererLength(qsizetype length);

// The document of one rendered segment: it never loads anything a text names (images, style sheets),
// and counts the attempts.
class MarkdownSegmentDocument : public QTextDocument {
  Q_OBJECT
 public:
  using QTextDocument::QTextDocument;

  static int resourceRequests();

  // The largest number of an item of a numbered list in it (the view draws those numbers); none without
  // one. A list's numbers go on from its start ("2994."), which may be 0.
  std::optional<int> widestItemNumber() const { return _widestItemNumber; }
  void noteItemNumber(int number) {
    _widestItemNumber = std::max(_widestItemNumber.value_or(number), number);
  }

 protected:
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  std::optional<int> _widestItemNumber;
};

// One alignment segment drawn as a read-only, selectable document whose height follows its content;
// a wide table or code line scrolls it sideways.
class MarkdownSegmentView : public QTextBrowser {
  Q_OBJECT
 public:
  struct Options {
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    int firstTaskIndex = 0;  // the tasks of the whole text before this segment
    std::function<void(int)> onToggleTask;
    // For the parts of a long text: a view lays out its document only once it is first drawn (comes
    // into sight), with a height estimated from its size until then.
    bool layOutWhenSeen = false;
  };
  using Documents = std::vector<std::unique_ptr<MarkdownSegmentDocument>>;
  // The views of one segment's built documents (see BroadcastMarkdownBody): one, or for a long text
  // several, each drawing a part of it in turn (cut between blocks of the top level); none when the parser
  // was not given the text (the caps) or gave up on it (the build budget), for the owner to show it as its
  // source.
  static QList<MarkdownSegmentView*> create(const Options& options, Documents documents,
                                            QWidget* parent = nullptr);

  // Whether the view draws the text as markdown (every view create() gives does).
  bool rendered() const { return _rendered; }
  Qt::Alignment segmentAlignment() const { return _options.alignment; }

  // The task index of a check box block, or -1 when it is disabled or not a box.
  static int taskIndexOf(const QTextBlock& block);
  // The number a block of a numbered list is drawn with, counted over the whole list from its start; none
  // for any other block (a bullet, a check box).
  static std::optional<int> itemNumberOf(const QTextBlock& block);
  // Clicks a check box at a point of the viewport, as a press of the mouse does; true when it was one.
  bool clickMarkerAt(const QPointF& viewportPos);
  // Whether the view holds its document back until it is first drawn (see Options::layOutWhenSeen).
  bool waitsToBeSeen() const { return _unseen != nullptr; }
  // A view waiting to be seen takes the height `before` was laid out at when their documents are alike
  // (a text edited elsewhere), rather than its estimate.
  void startAsLaidOut(const MarkdownSegmentView& before);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  MarkdownSegmentView(Options options, MarkdownSegmentDocument* document, bool rendered, QWidget* parent);
  void adopt(MarkdownSegmentDocument* document);
  void adoptSeen();
  int estimatedHeight() const;
  void fitHeight();
  void drawItemNumbers(const QRect& exposed);
  void openLink(const QUrl& url);

  Options _options;
  bool _rendered = false;
  // The built document of a view not drawn yet (layOutWhenSeen), its size for the estimate.
  MarkdownSegmentDocument* _unseen = nullptr;
  int _unseenChars = 0;
  int _unseenBlocks = 0;
  QSize _laidOut;  // see startAsLaidOut
};

// Draws a markdown text of the client's dialect: alignment segments top to bottom, 8 px apart, each a
// selectable document built from the markdown parser's events. Check boxes call onToggleTask with
// their index over the whole text; without a callback they are disabled. Links open only when safe;
// nothing a text names is fetched. A long text is built off the interface thread, a busy sign showing
// meanwhile, and its parts are laid out as they come into sight.
class BroadcastMarkdownBody : public QWidget {
  Q_OBJECT
 public:
  explicit BroadcastMarkdownBody(const QString& text, std::function<void(int)> onToggleTask = {},
                                 QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return _text; }
  // The drawn segments in order: MarkdownSegmentViews (a long segment takes several), or a plain view
  // of a text beyond the caps.
  QList<QWidget*> segmentWidgets() const { return _segments; }
  // Whether a long text is still being built: its segments (those of the text before, or a busy sign)
  // are replaced when it is done.
  bool building() const { return _building; }

 private:
  void rebuild();
  QCoro::Task<> buildInBackground(QString text, int generation);
  void addSegment(QWidget* view);
  void clearSegments();
  void showBuilt(BuiltMarkdownText& built, bool layOutWhenSeen);
  void showBuiltAside(Attempt<std::shared_ptr<BuiltMarkdownText>> outcome);

  QString _text;
  int _generation = 0;
  bool _building = false;
  std::function<void(int)> _onToggleTask;
  QVBoxLayout* _layout;
  QList<QWidget*> _segments;
};
