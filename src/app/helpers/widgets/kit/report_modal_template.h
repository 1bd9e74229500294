#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

#include "helpers/widgets/kit/modal_ime_geometry.h"

struct ReportModalOptions {
  QString title;
  double initialWidth = 800;
  double initialHeight = 560;
  double minWidth = 480;
  double minHeight = 420;
  // On a screen narrower than 600 the window fills it; when off, a phone-sized screen gets a compact
  // floating dialog instead.
  bool fillPhoneScreen = true;
};

// The width of a window whose title bar shows `title` whole on a desktop (its margins and the maximise
// and close buttons beside the title).
double reportModalWidthForTitle(const QString& title);

// Where the report window stands, in logical pixels from the safe origin, and the rules that move,
// resize, maximise and fit it to the room the window's metrics give.
class ReportModalLayout {
 public:
  // The terms every rule reads, evaluated afresh from the metrics.
  struct Terms {
    bool phoneView = false;     // the window's shorter side is below 600
    bool compactPhone = false;  // flag off on a phone-sized screen
    bool fillsPhone = false;    // safe width below 600 with the flag on
    QSizeF safe;                // W x H
    QPointF origin;             // the context's left and top padding
    double margin = 8;          // m
    double maxWidth = 0;        // max(0, W - 2m)
    double maxHeight = 0;       // max(0, H - 2m)
    QMarginsF compactInsets;    // the compact dialog's outer insets
    bool desktop() const { return !compactPhone && safe.width() >= 600; }
  };

  explicit ReportModalLayout(const ReportModalOptions& options) : _options(options) {}

  Terms terms(const ModalMetrics& metrics) const;

  // The first placement: centred at the preferred size, or filling a phone screen maximised.
  void place(const ModalMetrics& metrics);
  // Brings the window inside the room again (every build after the first placement).
  void fit(const ModalMetrics& metrics);
  void drag(const QPointF& delta, const ModalMetrics& metrics);
  void toggleMaximize(const ModalMetrics& metrics);
  void resizeLeft(double dx, const ModalMetrics& metrics);
  void resizeRight(double dx, const ModalMetrics& metrics);
  void resizeBottom(double dy, const ModalMetrics& metrics);
  void resizeCorner(const QPointF& delta, const ModalMetrics& metrics);

  bool initialised() const { return _initialised; }
  bool maximised() const { return _maximised; }
  QPointF position() const { return _position; }
  QSizeF size() const { return _size; }

 private:
  ReportModalOptions _options;
  QPointF _position;
  QSizeF _size;
  bool _maximised = false;
  std::optional<QRectF> _beforeMaximise;
  bool _initialised = false;
};

// The frame of the application's large dialogs (report results, stock operations, documents, the issue
// card, the markdown editor, pickers): a window inside the main window, opened centred at a preferred
// size, that can be dragged by its title bar, resized from its left, right and bottom edges and its
// bottom-right corner, maximised and restored, and closed. On phone-sized screens it fills the screen
// or, when asked, becomes a compact floating dialog.
//
// It is the content of an AppModalDialog: the body decides the dialog's result; the close button
// closes it with none.
class ReportModalTemplate : public QWidget {
  Q_OBJECT
 public:
  explicit ReportModalTemplate(QWidget* child, const ReportModalOptions& options, QWidget* parent = nullptr);

  QWidget* child() const { return _child; }
  QString title() const { return _options.title; }
  // A dialog whose content arrives later names itself then.
  void setTitle(const QString& title);
  // The window itself (the card), its title bar, buttons and body.
  QWidget* window() const { return _window; }
  QWidget* titleBar() const { return _titleBar; }
  QWidget* maximizeButton() const { return _maximize; }
  QWidget* closeButton() const { return _close; }
  QWidget* body() const { return _body; }
  const ReportModalLayout& layoutState() const { return _layout; }
  ReportModalLayout::Terms currentTerms() const;

  void toggleMaximize();

 signals:
  // The close button was used (the enclosing dialog, if any, has been rejected).
  void closeRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class ReportModalGrip;

  ModalMetrics metrics() const;
  void relayout();
  void applyChrome(const ReportModalLayout::Terms& terms);
  void closeFromButton();

  ReportModalOptions _options;
  ReportModalLayout _layout;
  QWidget* _window = nullptr;
  QWidget* _titleBar = nullptr;
  QWidget* _title = nullptr;
  QWidget* _maximize = nullptr;
  QWidget* _maximizeGap = nullptr;
  QWidget* _close = nullptr;
  QWidget* _body = nullptr;
  QWidget* _grips[4] = {};
  QPointer<QWidget> _child;
  std::optional<QPointF> _dragFrom;
};
