#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

#include "domain/entities/workspace.h"

class OutsidePicture;
class QPainter;

// A member's round avatar as the members table and the member card draw it: a circle on the accent
// blue at alpha 24, clipped to the circle the picture when there is one, else a turning spinner while
// it loads (`spinnerSize` wide, `stroke` thick), else a user icon `iconSize` wide.
struct MemberAvatarLook {
  QImage picture;
  bool loading = false;
  double spinnerSize = 12;
  double stroke = 1.5;
  double iconSize = 12;
};
void paintMemberAvatar(QPainter& painter, const QPointF& centre, double radius, const MemberAvatarLook& look);

// The body of the member card: the avatar beside the fields from 560 px of width, above them below.
class WsMemberCardBody : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideFrom = 560;

  explicit WsMemberCardBody(WorkspaceMember member, QWidget* parent = nullptr);

  const WorkspaceMember& member() const { return _member; }
  bool isAvatarLoading() const { return _loading; }
  bool hasPicture() const { return !_picture.isNull(); }
  bool isWide() const { return _wide; }
  static constexpr double kWideAvatarRadius = 64;
  double avatarRadius() const { return _wide ? kWideAvatarRadius : 56; }

  // The download's outcome: the bytes (none or empty: no picture), decoded off the interface thread;
  // the avatar shows as loading until then.
  void setAvatar(const QByteArray& bytes);
  void setAvatarLoading(bool loading);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(bool wide);
  void showDecodedAvatar();

  WorkspaceMember _member;
  OutsidePicture* _decoder = nullptr;
  QImage _picture;
  bool _loading = false;
  bool _wide = true;
  bool _arranged = false;
  QWidget* _avatar = nullptr;
  QWidget* _fields = nullptr;
  QWidget* _row = nullptr;
};

// Downloads a member's picture (avatar id, user id); empty bytes for none.
using MemberAvatarLoader = std::function<QCoro::Task<QByteArray>(QString avatarId, QString userId)>;

// The read-only card of one member: avatar, name, e-mail, roles, online state and a close button. The
// avatar is downloaded through `loadAvatar` when the card opens; a result arriving after it closed is
// dropped. Completes when the card has closed.
QCoro::Task<> showWsMemberCardDialog(QWidget* parent, WorkspaceMember member, MemberAvatarLoader loadAvatar);
