#pragma once

#include <QColor>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

class ObservableInt;
class QVariantAnimation;
class InboxCountMark;

// The red count mark of the inbox, the bell, the left bar and the issue list header: the count (up to
// "99+") in a small round mark that pulses and sends out three rings when the count grows.

// Opaque red, for the mark and its rings.
inline const QColor kInboxBadgeColor{0xDC, 0x35, 0x45};

// "" below 1, the number up to 99, "99+" from 100.
QString inboxCountBadgeLabel(int count);

// The scale of the mark at animation value t (0 to 1): up to 1.28 at t = 0.28 on an ease-out curve,
// then back to 1; 1 outside (0, 1).
double inboxBadgePulse(double t);

// One ring of the ripple at animation progress p, over the 36 x 36 area.
struct InboxRippleRing {
  double radius = 0;
  double lineWidth = 0;
  double opacity = 0;
};
// The rings that are drawn at progress p: up to three, the second and third starting later.
QList<InboxRippleRing> inboxRippleRings(double progress);

// The mark without its source: a count, the ripple's progress, an optional icon it decorates.
//  - below 1: the icon alone (or nothing);
//  - overlay: the mark over the icon's top-right corner (top edge 14 above the icon, right edge 14
//    beyond it), outside the icon's box;
//  - beside: the icon and the mark side by side;
//  - compact: the 36 x 36 mark takes 16 x 16 of layout and overflows it.
// The mark is drawn on a layer of the window, so nothing around the badge clips it.
class InboxCountBadge : public QWidget {
  Q_OBJECT
 public:
  InboxCountBadge(QWidget* icon, bool overlay, bool compact, QWidget* parent = nullptr);
  ~InboxCountBadge() override;

  void setCount(int count);
  int count() const { return _count; }
  void setProgress(double progress);
  double progress() const { return _progress; }
  QString label() const { return inboxCountBadgeLabel(_count); }
  bool markShown() const;
  // The mark's layer and where it lies in window coordinates (tests, screenshots).
  QWidget* markLayer() const;
  QWidget* icon() const { return _icon; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void relayout();
  void placeMark();
  void watchAncestors();
  // Places the mark again after a change of the badge or (`fromAncestor`) of one of its ancestors.
  void follow(QEvent::Type type, bool fromAncestor);

  QPointer<QWidget> _icon;
  bool _overlay;
  bool _compact;
  int _count = 0;
  double _progress = 0;
  QPointer<InboxCountMark> _mark;
  QList<QPointer<QWidget>> _watched;
};

// The badge over an observable count: it shows the source's value and, when the value grows, plays
// the ripple (1100 ms) after the current frame, from the start also while one runs. The value a host
// shows first never ripples.
class InboxCountBadgeHost : public QWidget {
  Q_OBJECT
 public:
  static constexpr int rippleMs = 1100;

  InboxCountBadgeHost(ObservableInt* count, QWidget* icon = nullptr, bool overlay = false,
                      bool compact = false, QWidget* parent = nullptr);
  ~InboxCountBadgeHost() override;

  // Another source: its value is taken without a ripple.
  void setCountSource(ObservableInt* count);

  int count() const { return _count; }
  InboxCountBadge* badge() const { return _badge; }
  QVariantAnimation* ripple() const { return _ripple; }
  bool isRippling() const;
  // How many ripples started since creation.
  int rippleStarts() const { return _rippleStarts; }

 private:
  void onCountChanged(int value);

  QPointer<ObservableInt> _source;
  QMetaObject::Connection _listener;
  int _count = 0;
  InboxCountBadge* _badge;
  QVariantAnimation* _ripple;
  int _rippleStarts = 0;
};

// The unread count beside a page title: a red pill 22 high (22, 28 or 32 wide for one digit, two digits
// and "99+") with white bold 11-point text, hidden below 1. Follows its source.
class InboxUnreadPill : public QWidget {
  Q_OBJECT
 public:
  explicit InboxUnreadPill(ObservableInt* count, QWidget* parent = nullptr);

  QString label() const { return inboxCountBadgeLabel(_count); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void take(int count);

  QPointer<ObservableInt> _source;
  int _count = 0;
};
