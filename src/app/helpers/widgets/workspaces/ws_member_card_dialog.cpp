/*
 * Paints a member's round avatar and builds the read-only modal card of one member.
 * showWsMemberCardDialog puts a WsMemberCardBody into a dialog, starts the picture's download
 * beside it and waits for the dialog to close. The downloaded bytes enter through setAvatar, pass
 * the decoder and reach the avatar widget in showDecodedAvatar, which also ends the spinner.
 * paintMemberAvatar keeps no state of its own, so the table's name cells draw with it too.
 */
#include "helpers/widgets/workspaces/ws_member_card_dialog.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <cmath>

#include "controller/apps/workspace/ws_members_controller.h"
#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/outside_picture.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"

namespace {

const QByteArray kMemberGlyph =
    QByteArrayLiteral("<circle cx='12' cy='8' r='4'/><path d='M4 21c0-4 4-6 8-6s8 2 8 6'/>");

// The card's avatar circle.
class CardAvatar : public QWidget {
 public:
  // Created without a parent: the layout built in arrange adopts the widget. The radius is read
  // from the body at each paint, so a switch of layout needs no setter here.
  explicit CardAvatar(WsMemberCardBody* body) : _body(body) {
    setObjectName(QStringLiteral("memberCardAvatar"));
    _tick = new QTimer(this);
    // 25 repaints a second. The spinner's angle comes from the clock, so a late tick makes it
    // jump, not turn slower.
    _tick->setInterval(40);
    connect(_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  }
  void setPicture(QImage picture) {
    _picture = std::move(picture);
    update();
  }
  // The timer runs only while loading, so a card at rest asks for no repaints.
  void setLoading(bool loading) {
    _loading = loading;
    if (loading) {
      _tick->start();
    } else {
      _tick->stop();
    }
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const double radius = _body->avatarRadius();
    MemberAvatarLook look;
    look.picture = _picture;
    look.loading = _loading;
    // Both sizes follow the radius: at 64 the spinner is 64 px wide in a circle of 128, and the
    // icon 49.92, rounded to 50 when painted.
    look.spinnerSize = radius;
    look.stroke = 2;
    look.iconSize = radius * 0.78;
    paintMemberAvatar(painter, QPointF(width() / 2.0, height() / 2.0), radius, look);
  }

 private:
  WsMemberCardBody* _body;
  QImage _picture;
  bool _loading = false;
  QTimer* _tick;
};

// A bold label over the value in a tinted, rounded box; "—" for an empty value.
QWidget* readOnlyField(const QString& labelKey, QWidget* value, const QString& name) {
  // Field, box and label start without a parent; each is adopted by the layout it is added to, the
  // field by the caller's.
  auto* field = new QWidget;
  field->setObjectName(name);
  auto* column = new QVBoxLayout(field);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  MyTextOptions labelOptions;
  labelOptions.fontWeight = 700;
  column->addWidget(new MyText(labelKey, MyTextType::bodySmall, labelOptions));
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("memberCardValueBox"));
  QColor tint = AppTheme::primaryColor();
  tint.setAlpha(18);
  // The selector names the box itself; a bare rule would cascade the tint and the rounding to the
  // label inside.
  box->setStyleSheet(
      QStringLiteral("#memberCardValueBox { background: rgba(%1,%2,%3,%4); border-radius: 8px; }")
          .arg(tint.red())
          .arg(tint.green())
          .arg(tint.blue())
          .arg(tint.alpha()));
  auto* inner = new QVBoxLayout(box);
  inner->setContentsMargins(12, 10, 12, 10);
  inner->addWidget(value);
  column->addWidget(box);
  return field;
}

// One value of the card (a name, an address, a role, a date).
QWidget* textValue(const QString& text, const QString& name) {
  MyTextOptions value;
  value.kind = ShownTextKind::value;
  auto* label = new DataLabel(text.isEmpty() ? QStringLiteral("—") : text, MyTextType::bodyMedium, value);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

// Takes its arguments by value, as they must outlive the suspension, and the body as a guarded
// pointer, as the card may be closed meanwhile.
QCoro::Task<> loadCardAvatar(QPointer<WsMemberCardBody> body, MemberAvatarLoader load, QString avatarId,
                             QString userId) {
  QByteArray bytes;
  // Covers a loader that throws when called as well as a download that fails later. Either way
  // empty bytes go on to setAvatar; without that call the spinner would never stop.
  try {
    auto download = load(avatarId, userId);
    bytes = co_await std::move(download);
  } catch (...) {
    bytes.clear();
  }
  // Checked after the wait, since that is when the body can have gone.
  if (!body) co_return;
  body->setAvatar(bytes);
}

}  // namespace

// The picture wins over the loading flag, and the flag over the icon. Pen, brush, clip and hints
// are restored at the end, so a table cell can go on painting with the same painter.
void paintMemberAvatar(QPainter& painter, const QPointF& centre, double radius,
                       const MemberAvatarLook& look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  QColor background = AppTheme::primaryColor();
  background.setAlpha(24);
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawEllipse(circle);
  if (!look.picture.isNull()) {
    // Clipped only after the background is drawn, which therefore shows through transparent parts
    // of the picture.
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    // The picture covers the circle, cut to a centred square.
    const QImage& image = look.picture;
    // A picture of 200 x 120 gives side 120 and a source starting at x 40, y 0: 40 columns are cut
    // on the left and on the right.
    const int side = std::min(image.width(), image.height());
    const QRect source((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    painter.drawImage(circle, image, source);
  } else if (look.loading) {
    const double s = look.spinnerSize;
    // Inset by half the stroke, because the pen straddles the line: with s 64 and stroke 2 the box
    // is 62 wide and the painted ring 64.
    const QRectF box(centre.x() - s / 2 + look.stroke / 2, centre.y() - s / 2 + look.stroke / 2,
                     s - look.stroke, s - look.stroke);
    // One turn a second, taken from the clock: 250 ms into a second gives 90 degrees. Nothing has
    // to be stored between paints.
    const int start = int((QDateTime::currentMSecsSinceEpoch() % 1000) * 360 / 1000);
    painter.setPen(QPen(AppTheme::primaryColor(), look.stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, counter-clockwise; the negated start makes the
    // three-quarter arc turn clockwise.
    painter.drawArc(box, -start * 16, 270 * 16);
  } else {
    const int size = std::max(1, int(std::round(look.iconSize)));
    // The icon is rendered for the target's pixel density, to stay sharp on scaled screens.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap icon = strokeIconPixmap(kMemberGlyph, AppTheme::primaryColor(), size, ratio);
    painter.drawPixmap(QPointF(centre.x() - size / 2.0, centre.y() - size / 2.0), icon);
  }
  painter.restore();
}

// ----- The card's body

WsMemberCardBody::WsMemberCardBody(WorkspaceMember member, QWidget* parent)
    : QWidget(parent), _member(std::move(member)) {
  setObjectName(QStringLiteral("wsMemberCardBody"));
  _avatar = new CardAvatar(this);
  _decoder = new OutsidePicture(this);
  connect(_decoder, &OutsidePicture::decoded, this, &WsMemberCardBody::showDecodedAvatar);

  // Built once and kept; arrange only moves it, with the avatar, between the two layouts.
  _fields = new QWidget;
  auto* fields = new QVBoxLayout(_fields);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(14);
  fields->addWidget(readOnlyField(QStringLiteral("name"),
                                  textValue(_member.name, QStringLiteral("memberCardName")),
                                  QStringLiteral("memberCardNameField")));
  fields->addWidget(readOnlyField(QStringLiteral("email_address"),
                                  textValue(_member.email, QStringLiteral("memberCardEmail")),
                                  QStringLiteral("memberCardEmailField")));
  fields->addWidget(
      readOnlyField(QStringLiteral("ws_role"),
                    textValue(WsMembersController::roleLabel(_member.acl), QStringLiteral("memberCardRole")),
                    QStringLiteral("memberCardRoleField")));
  MyTextOptions statusOptions;
  statusOptions.fontWeight = 600;
  statusOptions.color = _member.online ? palette::kGreen800 : palette::kDangerRed;
  auto* status =
      new MyText(_member.online ? QStringLiteral("ws_status_online") : QStringLiteral("ws_status_offline"),
                 MyTextType::bodyMedium, statusOptions);
  status->setObjectName(QStringLiteral("memberCardStatus"));
  fields->addWidget(readOnlyField(QStringLiteral("status"), status, QStringLiteral("memberCardStatusField")));

  // Holds the avatar and the fields. Its layout is the one arrange replaces, while the outer
  // column with the button stays.
  _row = new QWidget;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_row);
  column->addSpacing(24);
  FormPrimaryButtonOptions closeOptions;
  closeOptions.width = 260;
  MyTextOptions closeText;
  closeText.fontWeight = 600;
  closeText.color = QColor(Qt::white);
  auto* close = new FormPrimaryButton(
      new MyText(tr_(QStringLiteral("ws_member_card_close")), MyTextType::bodyMedium, closeText),
      closeOptions);
  close->setObjectName(QStringLiteral("memberCardClose"));
  // The dialog is looked up when pressed, since the body gets its window only later; in another
  // kind of window the button does nothing.
  close->setOnPressed([this] {
    if (auto* dialog = qobject_cast<AppModalDialog*>(window())) dialog->accept();
  });
  column->addWidget(close, 0, Qt::AlignHCenter);
  // Starts wide; the first resize below kWideFrom switches. _arranged is still false here, which
  // lets the call pass the guard although _wide is already true.
  arrange(true);
}

// Sized for the wide circle even in the narrow layout, so a switch needs no second decoding: at a
// pixel ratio of 1.5 the side is 192.
void WsMemberCardBody::setAvatar(const QByteArray& bytes) {
  // Kept at the size of the larger circle, whatever size the picture states; decoded off the
  // interface thread while the spinner turns.
  const int side = int(std::ceil(2 * kWideAvatarRadius * devicePixelRatioF()));
  _decoder->request(bytes, QSize(side, side), Qt::KeepAspectRatioByExpanding);
  // A request can be over when it returns; its outcome is then shown directly instead of waiting
  // for the signal.
  if (_decoder->isDecoding()) {
    setAvatarLoading(true);
  } else {
    showDecodedAvatar();
  }
}

// Reached from the decoder's signal or straight from setAvatar; running twice does no harm. A null
// image leaves the user icon.
void WsMemberCardBody::showDecodedAvatar() {
  _picture = _decoder->image();
  _loading = false;
  // The header knows the avatar only as a QWidget, as CardAvatar is local to this file; the
  // constructor creates no other kind.
  auto* avatar = static_cast<CardAvatar*>(_avatar);
  avatar->setPicture(_picture);
  avatar->setLoading(false);
}

void WsMemberCardBody::setAvatarLoading(bool loading) {
  _loading = loading;
  static_cast<CardAvatar*>(_avatar)->setLoading(loading);
}

// Rearranges only when the width crosses the limit (559 is narrow, 560 wide), not at each step of
// a resize.
void WsMemberCardBody::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = width() >= kWideFrom;
  if (wide != _wide) arrange(wide);
}

void WsMemberCardBody::arrange(bool wide) {
  if (_arranged && wide == _wide) return;
  _wide = wide;
  _arranged = true;
  // A widget takes a new layout only once the old one is gone. Deleting it leaves the avatar and
  // the fields alive as children of _row; on the first run there is none and nothing happens.
  delete _row->layout();
  // avatarRadius reads _wide, so this has to follow its assignment: 128 when wide, 112 when
  // narrow.
  const int diameter = int(2 * avatarRadius());
  if (wide) {
    auto* row = new QHBoxLayout(_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    // Wider than the circle, which the paint centres: 20 px stay free on each side.
    _avatar->setFixedSize(168, diameter);
    row->addWidget(_avatar, 0, Qt::AlignTop);
    row->addWidget(_fields, 1);
  } else {
    auto* column = new QVBoxLayout(_row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    _avatar->setFixedSize(diameter, diameter);
    column->addWidget(_avatar, 0, Qt::AlignHCenter);
    column->addWidget(_fields);
  }
  _avatar->update();
}

QCoro::Task<> showWsMemberCardDialog(QWidget* parent, WorkspaceMember member, MemberAvatarLoader loadAvatar) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("wsMemberCardDialog"));
  auto* body = new WsMemberCardBody(member);
  FormModalOptions frame;
  frame.title = tr_(QStringLiteral("ws_member_card_title"));
  frame.width = 720;
  frame.minWidth = 640;
  frame.maxWidth = 760;
  frame.minHeight = 420;
  dialog->setContent(new FormModalTemplate(body, frame));
  if (member.avatarId && !member.avatarId->isEmpty() && loadAvatar) {
    // Set before the launch: a download finishing at once would otherwise be followed by a spinner
    // that nothing stops.
    body->setAvatarLoading(true);
    // Launched beside the dialog and not awaited, so the card opens without waiting for the
    // picture.
    launchIn(body,
             loadCardAvatar(QPointer<WsMemberCardBody>(body), loadAvatar, *member.avatarId, member.userId),
             QStringLiteral("member card avatar"));
  }
  co_await runModalDialog(dialog);
}
