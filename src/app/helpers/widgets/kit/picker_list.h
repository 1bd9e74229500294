#pragma once

// The list of the picker dialogs (organisations, products, units, sub-records): rows drawn by a
// delegate over a model, never one widget per row, and the paged form that loads 20 rows at a time as
// the user scrolls to the end, behind a debounced filter.

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <optional>

class BusySpinner;
class FormModalTemplate;
class MyText;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
struct Unit;

// The search or filter field of the pickers: a search icon in front, the text, and at its end a
// spinner while busy, a clear button while the field holds text (both, when `clearWhileBusy`), and an
// optional trailing element such as a counter.
class PickerSearchField : public QWidget {
  Q_OBJECT
 public:
  PickerSearchField(const QString& hint, int spinnerSize, bool clearWhileBusy, QWidget* parent = nullptr);

  QLineEdit* edit() const { return _edit; }
  BusySpinner* spinner() const { return _spinner; }
  QToolButton* clearButton() const { return _clear; }
  void setBusy(bool busy);
  void setTrailing(QWidget* trailing);

 signals:
  void textChanged(const QString& text);
  void cleared();

 private:
  void updateEnd();

  QLineEdit* _edit;
  BusySpinner* _spinner;
  QToolButton* _clear;
  bool _busy = false;
  bool _clearWhileBusy;
};

// Runs an action once its input has been quiet for a while (400 ms unless told): every run replaces
// the pending one.
class Debounce {
 public:
  explicit Debounce(int delayMs = 400);
  ~Debounce();
  Debounce(const Debounce&) = delete;
  Debounce& operator=(const Debounce&) = delete;

  void run(std::function<void()> action);
  void cancel();
  bool isPending() const;

 private:
  QTimer* _timer;
  std::function<void()> _action;
};

// Qt tells every move of a scroll but not its end. Here a scroll has ended once the position has not
// changed for 100 ms; every list of the pickers uses this one rule.
class ScrollEndWatcher : public QObject {
  Q_OBJECT
 public:
  static constexpr int kQuietMs = 100;
  explicit ScrollEndWatcher(QAbstractScrollArea* area);

 signals:
  void scrolled();
  void scrollEnded();

 private:
  QTimer _quiet;
};

// A list whose rows a delegate draws: no frame, no selection, no editing, no focus, scrolled by the
// pixel, without a horizontal scroll bar, and drawn over its parent's background.
void setUpDelegateListView(QListView* view);
// A page of the stack with a spinner in its middle, and a page of a centred muted text (a key).
BusySpinner* addCentredSpinnerPage(QStackedWidget* area, int diameter, qreal strokeWidth,
                                   const QString& name);
MyText* addCentredMutedText(QStackedWidget* area, const QString& key, const QString& name);

// The frame of the search pickers: a form modal 440 wide (at most 600) with the given title.
FormModalTemplate* pickerDialogFrame(QWidget* body, const QString& title, double minHeight);

enum class PickerIcon { none, organisation, product, unit };

// One row of a picker list. The subtitle may hold a line break for a second line; the mark, when
// present, is a line of its own in the accent colour with a marker in front.
struct PickerRow {
  QString title;
  QString subtitle;
  std::optional<QString> mark;
  PickerIcon icon = PickerIcon::none;
  QColor accent;        // the icon and the mark; the accent blue when invalid
  bool enabled = true;  // a disabled row is drawn faded, without hover, and ignores clicks
  std::any item;        // the caller's item behind the row
};

// A unit as a picker row: its name over its base unit ("м (метр)", no parentheses without a full
// name) and its precision.
PickerRow unitPickerRow(const Unit& unit);

class PickerListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { RowRole = Qt::UserRole + 1, MoreRole };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void setRows(QList<PickerRow> rows);
  void appendRows(const QList<PickerRow>& rows);
  const QList<PickerRow>& rows() const { return _rows; }
  // One more row after the items, holding a spinner: more pages exist.
  void setShowsMore(bool shows);
  bool showsMore() const { return _showsMore; }
  bool isMoreRow(const QModelIndex& index) const { return _showsMore && index.row() == _rows.size(); }

 private:
  QList<PickerRow> _rows;
  bool _showsMore = false;
};

class PickerListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  // Material list heights: a title alone, with one subtitle line, with two lines or a mark.
  static constexpr int kOneLine = 56;
  static constexpr int kTwoLine = 72;
  static constexpr int kThreeLine = 88;
  static constexpr int kMoreRow = 48;

  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  static int rowHeight(const PickerRow& row);
  // The spinner of the "more" row turns with this angle.
  void setSpinnerAngle(int angle) { _angle = angle; }

 private:
  int _angle = 0;
};

// The view of a picker list: hover follows the mouse, a click on an enabled row reports it.
class PickerListView : public QListView {
  Q_OBJECT
 public:
  explicit PickerListView(QWidget* parent = nullptr);
  PickerListModel* pickerModel() const { return _model; }
  PickerListDelegate* pickerDelegate() const { return _delegate; }
  // The rectangle of a loaded row in viewport coordinates.
  QRect rowRect(int row) const { return visualRect(_model->index(row)); }

 signals:
  void rowActivated(int row);

 private:
  PickerListModel* _model;
  PickerListDelegate* _delegate;
  QTimer _spin;
};

struct PickerPage {
  QList<PickerRow> rows;
  qint64 page = 1;
  qint64 total = 0;
  qint64 totalPages = 0;
};
// Loads one page (from 1) of at most `limit` rows; `search` is absent for no filter.
using PickerPageFetch =
    std::function<QCoro::Task<PickerPage>(int page, int limit, std::optional<QString> search)>;

// The paged list with its states: a spinner until the first load has finished, then the list when the
// total is not 0, else "no_data". Pages of 20; the next page is loaded at the end of a scroll that
// stops within 100 px of the end. One load runs at a time: a new filter or a reload asked for during a
// load waits and runs as soon as that load ends, so the list always ends on the latest filter; a scroll
// that ends during a load is looked at again once the load has ended. A failed load keeps the rows (none
// after a reload) and leaves the list usable.
class PagedPickerList : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPageSize = 20;
  static constexpr int kCounterRowExtent = 72;  // the row height the counter assumes
  static constexpr int kLoadMoreDistance = 100;

  explicit PagedPickerList(PickerPageFetch fetch, QWidget* parent = nullptr);
  ~PagedPickerList() override;

  // Schedules the first load (page 1, no filter) after the current turn of the event loop.
  void start();
  // The filter field changed: after 400 ms of quiet its trimmed text becomes the query and the list
  // loads again from page 1.
  void setFilter(const QString& text);
  // The clear button: the query becomes empty at once, without waiting.
  void clearFilter();
  // Loads again from page 1 with the current query.
  void reload();
  // Stops the pending filter; a load still running ends without showing anything.
  void stop();

  PickerListView* view() const { return _view; }
  const QList<PickerRow>& rows() const { return _view->pickerModel()->rows(); }
  bool isLoading() const { return _loading; }
  bool isLoaded() const { return _loaded; }
  int page() const { return _page; }
  qint64 totalPages() const { return _totalPages; }
  qint64 total() const { return _total; }
  QString query() const { return _query; }
  int lastVisible() const { return _lastVisible; }
  MyText* noDataText() const { return _noData; }
  BusySpinner* firstLoadSpinner() const { return _spinner; }

 signals:
  // Loading, counter or total changed.
  void stateChanged();
  void rowActivated(int row);

 private:
  void requestReset(const QString& query);
  QCoro::Task<> loadPage(int page, QString search, bool reset);
  void afterLoad();
  void updateLastVisible();
  void onScrollEnded();
  void updateArea();

  PickerPageFetch _fetch;
  Debounce _debounce;
  QStackedWidget* _area;
  BusySpinner* _spinner;
  PickerListView* _view;
  MyText* _noData;
  int _page = 1;
  qint64 _totalPages = 1;
  qint64 _total = 0;
  bool _loading = false;
  QString _query;
  bool _started = false;
  bool _loaded = false;
  bool _stopped = false;
  int _lastVisible = 0;
  std::optional<QString> _pendingReset;
  bool _pendingMore = false;
};
