#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <optional>

#include "helpers/widgets/kit/modal_ime_geometry.h"

class QScrollArea;
class QHBoxLayout;

struct FormModalOptions {
  std::optional<QString> title;
  QWidget* headerAction = nullptr;  // shown only with a title
  double maxWidth = 600;
  double minWidth = 320;
  std::optional<double> width;  // preferred width; minWidth when absent
  double minHeight = 0;
  double maxHeightFactor = 0.9;
};

// The card width at which a desktop title bar shows the whole title, its close icon and margins beside
// it: a form whose title is longer than its usual width takes this one, up to its maximum.
double formModalWidthForTitle(const QString& title);

// Where and how large the card is drawn in a window of given metrics.
struct FormModalGeometry {
  bool phone = false;
  bool mobile = false;
  bool floating = false;  // phone or mobile: placed by the dialog, not draggable
  double margin = 28;     // outer margin m
  double spacing = 24;    // inner spacing s
  QSizeF safeSize;
  double cardWidth = 0;
  double minCardWidth = 0;
  double maxCardHeight = 0;
  double minCardHeight = 0;
  QMarginsF floatingInsets;  // the floating dialog's outer insets

  static FormModalGeometry compute(const ModalMetrics& metrics, const FormModalOptions& options);
};

// The frame of every form dialog: a surface-coloured card with a title bar (title, optional header
// action, close icon) and a scrolling body. In a desktop-sized window the card is centred and can be
// dragged by its title bar within the window; in a narrow or phone-sized window it floats. The close
// icon closes the enclosing dialog with no result.
class FormModalTemplate : public QWidget {
  Q_OBJECT
 public:
  explicit FormModalTemplate(QWidget* child, const FormModalOptions& options = {}, QWidget* parent = nullptr);

  QWidget* child() const { return _child; }
  QWidget* card() const { return _card; }
  QWidget* header() const { return _header; }
  QWidget* closeIcon() const { return _closeIcon; }
  QWidget* titleLabel() const { return _title; }
  QScrollArea* bodyScroll() const { return _scroll; }
  QWidget* body() const { return _body; }
  const FormModalOptions& options() const { return _options; }

  QPointF dragOffset() const { return _dragOffset; }
  FormModalGeometry currentGeometry() const;

  // Moves the card by a drag of the title bar (ignored in a narrow window), keeping it in the safe area.
  void dragBy(const QPointF& delta);

 signals:
  // The close icon was used (the enclosing dialog, if any, has been rejected).
  void closeRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void relayout();
  QPointF clampOffset(const QPointF& offset) const;
  void closeFromIcon();

  FormModalOptions _options;
  QWidget* _card = nullptr;
  QWidget* _header = nullptr;
  QWidget* _title = nullptr;
  QWidget* _closeIcon = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _body = nullptr;
  QPointer<QWidget> _child;
  QPointF _dragOffset;
  std::optional<QPointF> _dragFrom;
  bool _relayoutQueued = false;
};
