#pragma once

// The frame of the administrators' list screens (organisations, units): the page header with its
// refresh button, the selection toolbar ("Selected - N" and the screen's buttons), the table area, a
// horizontal page gap that follows the window width, and the floating button at the bottom right with
// the space below the table that it needs. The frame clears the top bar's actions when it opens and
// when it goes.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QWidget>

#include <QAbstractButton>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

#include "controller/paged_list_controller.h"

class MyController;
class MyText;
class PagedTableBox;
class QHBoxLayout;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

class AdminListScreenFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPageSpacing = 24;

  // `titleKey` is the header's translation key; `floatingButton` (may be null) goes to the bottom right
  // as the page frame places it, 44 px from the right and 56 from the bottom: a round button in its
  // holder (list_screen::floatingButtonHolder), or a speed dial that keeps those distances itself.
  AdminListScreenFrame(const QString& titleKey, QWidget* floatingButton, QWidget* parent = nullptr);
  ~AdminListScreenFrame() override;

  // The logical window width quantised to steps of 20 (halves away from zero): the page spacing from
  // 1200 on, half of it below.
  static int pageGapFor(double logicalWidth);

  QToolButton* headerRefresh() const { return _refresh; }
  MyText* selectedText() const { return _selected; }
  QWidget* toolbar() const { return _toolbar; }
  QWidget* page() const { return _page; }
  int pageGap() const { return _pageGap; }

  // A toolbar icon button after the selection count, `gapBefore` px after the previous item.
  QToolButton* addToolbarButton(const QString& name, const QString& tooltipKey, int gapBefore);
  void setTable(QWidget* table);
  // A count badge between the header's title and its refresh button.
  void setHeaderBadge(QWidget* badge);
  // Lists without a selection: the toolbar and its gap go.
  void removeToolbar();
  // A part between the toolbar and the table (a filter row), followed by the page spacing.
  void addAboveTable(QWidget* part);
  // "Selected - N".
  void setSelectedCount(qsizetype count);
  // The button's icon in `color` when enabled, else the content colour at alpha 60.
  static void paintIcon(QToolButton* button, const QByteArray& glyph, const QColor& color, bool enabled);
  void paintRefresh(bool enabled);

  // Puts the table in its area and binds the frame to the list controller: the header refresh runs
  // `reload` while nothing runs; the table and the toolbar repaint on their update ids.
  template <typename Item, typename Key>
  void bind(PagedListController<Item, Key>* controller, PagedTableBox* table, std::function<void()> reload,
            std::function<void()> rebuildToolbar) {
    const QPointer<PagedListController<Item, Key>> c(controller);
    bindRefresh([c, reload] {
      if (c && !c->isLoading && c->busyIds.isEmpty()) reload();
    });
    bindParts(controller, controller->updateIds(), table, std::move(rebuildToolbar));
  }
  // The toolbar's own part as the controller stands (refresh, count); whether the selection buttons act:
  // a selection and no operation in flight.
  template <typename Item, typename Key>
  bool paintToolbar(const PagedListController<Item, Key>& controller) {
    const bool idle = controller.busyIds.isEmpty();
    paintRefresh(!controller.isLoading && idle);
    setSelectedCount(controller.selectedIds.size());
    return idle && !controller.selectedIds.isEmpty();
  }

  // The delete confirmation of one item or of the selection, repainted with the controller's dialogs
  // id: `removal` runs when confirmed, and the confirmation closes when it answers true.
  void confirmDelete(MyController* controller, const QString& dialogsId, std::function<bool()> isBusy,
                     std::function<QCoro::Task<bool>()> removal, const QString& title,
                     const QString& message);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void recomputeScreenMetrics();
  void applyPageGap(int gap);
  void bindRefresh(std::function<void()> onClick);
  void bindParts(MyController* controller, const PagedListIds& ids, PagedTableBox* table,
                 std::function<void()> rebuildToolbar);

  QWidget* _page = nullptr;
  QVBoxLayout* _column = nullptr;
  QToolButton* _refresh = nullptr;
  QWidget* _toolbar = nullptr;
  QHBoxLayout* _toolbarRow = nullptr;
  QHBoxLayout* _headerTrailing = nullptr;
  QSpacerItem* _toolbarGap = nullptr;
  MyText* _selected = nullptr;
  QWidget* _tableArea = nullptr;
  int _pageGap = 0;
  int _pendingGap = -1;
};

// A round floating button with a white stroke icon on the primary colour (56 px, or 40 px when small),
// faded while disabled.
class ListScreenFab : public QAbstractButton {
  Q_OBJECT
 public:
  ListScreenFab(const QString& name, const QByteArray& glyph, bool small = false, QWidget* parent = nullptr);

  void setGlyph(const QByteArray& glyph);
  // Turns the icon by this angle (radians) around its centre.
  void setIconTurn(double radians);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QByteArray _glyph;
  bool _small;
  double _turn = 0;
};

// The bulk delete of a list screen: runs `remove` while the controller has a selection and no operation
// in flight; true when it ran (whatever its outcome), so that its confirmation closes.
template <typename Item, typename Key>
QCoro::Task<bool> deleteSelectionWhenIdle(QPointer<PagedListController<Item, Key>> controller,
                                          std::function<QCoro::Task<>()> remove) {
  if (!controller || controller->selectedIds.isEmpty() || !controller->busyIds.isEmpty()) co_return false;
  auto removal = remove();
  co_await std::move(removal);
  co_return true;
}
