/*
 * Shows the signed-in user's profile in a modal dialog, with two smaller dialogs opened from it:
 * one confirms the e-mail address by code, the other sets or changes the password. The
 * ProfileController holds the state; the widgets subscribe to it and copy its fields and busy
 * flags into themselves on each notification. A press goes the other way: it checks the matching
 * busy flag, launches a controller coroutine, and closes the dialog when that coroutine returns
 * true. The session's picture comes from AuthService instead, so the body listens to that as well.
 * Dialogs and controllers are held through QPointer, because either can be destroyed while a
 * coroutine is suspended.
 */
#include "view/apps/users/profile_screen.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>

#include <memory>

#include "controller/apps/users/profile_controller.h"
#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/outside_picture.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "view/auth/auth_page_parts.h"
#include "view/layouts/shell_actions.h"
#include "view/layouts/shell_icons.h"
#include "widgets/zenmor_text_field.h"

namespace {

// The preferred, least and greatest width handed to the modal's frame. The body has its own
// breakpoints below, measured on its actual width.
constexpr int kModalWidth = 720;
constexpr int kModalMinWidth = 640;
constexpr int kModalMaxWidth = 760;
constexpr int kModalMinHeight = 520;
constexpr int kWideBody = 560;      // from here the avatar stands left of the fields
constexpr int kSideBySide = 360;    // from here Save and Cancel share a row
constexpr int kAvatarColumn = 168;  // the avatar's column in the wide layout
// Side of the square avatar buttons, used for both width and height.
constexpr int kAvatarButton = 36;
// Shared by the fields and buttons of the two small dialogs, so their edges line up; in a frame
// 320 wide this leaves 60 for the space around them.
constexpr int kSmallFieldWidth = 260;

// Hands the key itself to MyText, whereas the button helpers below translate with tr_ first and
// pass finished text.
MyText* profileLabel(const QString& key, MyTextType type = MyTextType::labelLarge, int weight = 600) {
  MyTextOptions options;
  options.fontWeight = weight;
  return new MyText(key, type, options);
}

// A width of nullopt leaves the size to the layout, as the profile's Save needs for sharing a row;
// the small dialogs pass a fixed width.
FormPrimaryButton* primaryButton(const QString& key, const QString& name, std::optional<int> width) {
  FormPrimaryButtonOptions options;
  options.width = width;
  auto* button = new FormPrimaryButton(buttonLabel(tr_(key), AppTheme::theme().onPrimary), options);
  button->setObjectName(name);
  return button;
}

FormOutlinedButton* outlinedButton(const QString& key, const QString& name, std::optional<int> width) {
  FormOutlinedButtonOptions options;
  options.width = width;
  auto* button = new FormOutlinedButton(buttonLabel(tr_(key), AppTheme::primaryColor()), options);
  button->setObjectName(name);
  return button;
}

FormTextActionButton* textButton(const QString& key, const QString& name, const QColor& color) {
  auto* button = new FormTextActionButton(buttonLabel(tr_(key), color));
  button->setObjectName(name);
  return button;
}

// The session's picture (decoded) in a circle, or the user icon when there is none.
QPixmap avatarPixmap(const QImage& picture, int radius, qreal ratio) {
  // Radius and size are in logical pixels, the pixmap in device pixels: radius 64 at ratio 1.5
  // gives size 128 and a pixmap 192 pixels wide. The pixmap's ratio stays at 1 while painting, so
  // every coordinate below has to be multiplied by ratio by hand.
  const int size = radius * 2;
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, size * ratio, size * ratio));
  // The faint disc goes down first, so it shows behind the icon and through transparent parts of a
  // picture.
  painter.fillPath(circle, QColor(0x1E, 0x88, 0xE5, 28));
  if (!picture.isNull()) {
    painter.setClipPath(circle);
    // Expanding scales until the shorter side fills the circle, so no gap is left: a 200x100
    // picture for a 128 circle becomes 256x128.
    const QImage cover =
        picture.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Centres the scaled picture; the offset is negative on the longer side. With 256 over 128 it
    // is -64, and the clip cuts 64 pixels from each end.
    painter.drawImage(QPointF((size * ratio - cover.width()) / 2, (size * ratio - cover.height()) / 2),
                      cover);
  } else {
    // The icon is sized from the radius and truncated: 64 gives 49, which the next step places at
    // (128 - 49) / 2 = 39.5 logical pixels from the edge.
    const int icon = int(radius * 0.78);
    const QPixmap glyph =
        shellIconPixmap(ShellIcon::user, AdminTheme::theme().contentTheme.onBackground, icon, ratio);
    const qreal at = (size - icon) / 2.0 * ratio;
    // Target and source are both given in pixels, so the glyph's own device pixel ratio has no say
    // in the drawn size.
    painter.drawPixmap(QRectF(at, at, icon * ratio, icon * ratio), glyph, QRectF(glyph.rect()));
  }
  // Painting has to end before the pixmap is changed and returned.
  painter.end();
  // Set last: from here the 192-pixel pixmap counts as 128 logical pixels. Set before painting, it
  // would make the painter scale coordinates that already include the ratio.
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

// The button's label is a bare QLabel without a pixmap; setAvatarButtonIcon finds it again through
// button->label() and fills it, so the icon can be swapped without rebuilding the button.
FormOutlinedButton* avatarButton(const QString& name, const QColor& color) {
  FormOutlinedButtonOptions options;
  options.width = kAvatarButton;
  options.height = kAvatarButton;
  options.color = color;
  options.padding = QMargins(0, 0, 0, 0);
  auto* icon = new QLabel;
  icon->setAlignment(Qt::AlignCenter);
  auto* button = new FormOutlinedButton(icon, options);
  button->setObjectName(name);
  return button;
}

void setAvatarButtonIcon(FormOutlinedButton* button, const QByteArray& glyph, const QColor& color) {
  // The cast makes this do nothing for a button whose label is not a QLabel.
  if (auto* icon = qobject_cast<QLabel*>(button->label()))
    icon->setPixmap(strokeIconPixmap(glyph, color, 18, button->devicePixelRatioF()));
}

// The pointers are taken by value, so the coroutine frame keeps its own copies across the
// suspension.
QCoro::Task<> saveAndClose(QPointer<ProfileController> controller, QPointer<AppModalDialog> dialog) {
  if (!controller) co_return;
  auto save = controller->saveProfileAndCloseDialogOnResult();
  const bool done = co_await std::move(save);
  // The dialog may have gone during the save, hence the second check. A false result leaves it
  // open with the user's input still in place.
  if (done && dialog) dialog->accept();
}

// Asks for a code to be sent and opens the code dialog on success. It stays suspended until that
// dialog is closed.
QCoro::Task<> verifyThenAskCode(QPointer<ProfileController> controller, QPointer<AppModalDialog> dialog) {
  if (!controller) co_return;
  auto request = controller->requestEmailVerificationCode();
  const bool sent = co_await std::move(request);
  // Both pointers are checked again after the await, since the user can close the profile while
  // the request runs.
  if (!sent || !dialog || !controller) co_return;
  auto ask = showProfileEmailCodeDialog(dialog, controller);
  co_await std::move(ask);
}

// The delete confirmation: confirming blocks the account; on success the confirmation and the profile
// close (the sign-in page is already the only page).
void confirmDeleteAccount(QPointer<AppModalDialog> modal, QPointer<ProfileController> controller) {
  if (!modal || !controller) return;
  auto onConfirm = [modal, controller](QDialog* confirmDialog) -> QCoro::Task<> {
    // Guards the confirmation across the await below, where the raw pointer could be left
    // dangling.
    const QPointer<QDialog> confirm(confirmDialog);
    // A second press while the block is running ends here, so one request runs at a time.
    if (!controller || controller->isBlocking) co_return;
    auto block = controller->blockCurrentUserAndLogout();
    const bool done = co_await std::move(block);
    if (!done) co_return;
    // The confirmation closes before the profile it was opened over. Each is checked on its own,
    // as either may already be gone.
    if (confirm) confirm->accept();
    if (modal) modal->reject();
  };
  // The confirmation follows the controller through the predicate, which reads isBlocking afresh
  // at each call and answers false once the controller is gone.
  auto ask = showReactiveDeleteConfirmDialog(
      modal, controller, [controller] { return controller && controller->isBlocking; }, onConfirm,
      tr_(QStringLiteral("profile_delete_title")), tr_(QStringLiteral("profile_delete_warning")),
      tr_(QStringLiteral("profile_delete_title")));
  launchIn(modal, std::move(ask), QStringLiteral("profile delete confirmation"));
}

// The modal's content: built once, brought up to date on every repaint of the controller.
class ProfileBody : public QWidget {
 public:
  // Builds every widget before subscribing, because refresh uses the members without null checks.
  // The builders put in no profile data; refresh does that.
  ProfileBody(ProfileController* controller, AppModalDialog* dialog) : _c(controller), _dialog(dialog) {
    setObjectName(QStringLiteral("profileBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(16);
    auto* title = profileLabel(QStringLiteral("account_detail"), MyTextType::titleLarge, 700);
    title->setObjectName(QStringLiteral("profileTitle"));
    column->addWidget(title);
    _spinner = new BusySpinner(32, 3);
    _spinner->setObjectName(QStringLiteral("profileLoading"));
    // Spinner and content sit in the same column, and refresh shows exactly one of them, depending
    // on isLoading.
    column->addWidget(_spinner, 0, Qt::AlignHCenter);
    _content = new QWidget;
    _split = new QBoxLayout(QBoxLayout::LeftToRight, _content);
    _split->setContentsMargins(0, 0, 0, 0);
    _split->setSpacing(20);
    _split->addWidget(buildAvatarBlock(), 0, Qt::AlignTop | Qt::AlignHCenter);
    _split->addWidget(buildFields(), 1);
    column->addWidget(_content);
    column->addStretch(1);

    controller->subscribe(this, QString(), [this] { refresh(); });
    // The avatar's bytes live in the session, not in the controller, so a change there needs its
    // own repaint.
    connect(&AuthService::instance().userInfoVersion(), &ObservableInt::changed, this, [this] { refresh(); });
    // Fills the widgets from the current state, without waiting for a first notification.
    refresh();
  }

  QLineEdit* nameField() const { return _name; }
  // Reached from the Save button and from the submit scope around the modal. The flags are tested
  // here because the scope's path does not pass through the button; during loading the name field
  // may not hold the profile's name yet.
  void submit() {
    if (!_c || _c->isLoading || _c->isSaving) return;
    _c->launch(saveAndClose(_c, _dialog));
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Uses the width from the event and runs on every resize, so the layout switches as soon as a
    // breakpoint is crossed.
    applyWidth(event->size().width());
  }

 private:
  QWidget* buildAvatarBlock() {
    _avatarBlock = new QWidget;
    auto* column = new QVBoxLayout(_avatarBlock);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    _avatar = new QLabel;
    _avatar->setObjectName(QStringLiteral("profileAvatar"));
    _avatar->setAlignment(Qt::AlignCenter);
    _picture = new OutsidePicture(this);
    // Decoding finishes later than the request made in paintAvatar, so the finished picture
    // triggers another paint.
    connect(_picture, &OutsidePicture::decoded, this, [this] { paintAvatar(); });
    column->addWidget(_avatar, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    _upload = avatarButton(QStringLiteral("profileAvatarUpload"), AppTheme::primaryColor());
    _upload->setOnPressed([this] {
      // Upload and delete test the same isAvatarBusy flag, so neither starts while the other is
      // running.
      if (_c && !_c->isAvatarBusy) _c->launch(discard(_c->pickAndUploadAvatar(_dialog)));
    });
    _removeAvatar = avatarButton(QStringLiteral("profileAvatarDelete"), formDestructiveColor());
    _removeAvatar->setToolTip(tr_(QStringLiteral("profile_avatar_delete")));
    // This icon and tooltip never change and are set once here; those of the upload button depend
    // on whether there is an avatar and are set in refresh.
    setAvatarButtonIcon(_removeAvatar, stroke_glyph::kTrash, formDestructiveColor());
    _removeAvatar->setOnPressed([this] {
      if (_c && !_c->isAvatarBusy) _c->launch(discard(_c->deleteAvatar()));
    });
    row->addStretch(1);
    row->addWidget(_upload);
    row->addWidget(_removeAvatar);
    row->addStretch(1);
    column->addLayout(row);
    return _avatarBlock;
  }

  QWidget* buildFields() {
    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const ContentTheme theme = AdminTheme::theme().contentTheme;

    // The name.
    org_form::FieldOptions nameOptions;
    nameOptions.label = QStringLiteral("name");
    nameOptions.hint = tr_(QStringLiteral("name"));
    auto* nameField = new org_form::FormTextField(theme, nameOptions);
    _name = nameField->edit();
    _name->setObjectName(QStringLiteral("profileNameField"));
    // textEdited fires for the user's typing and not for text set by code, so the value refresh
    // writes into the field does not come back as an edit.
    connect(_name, &QLineEdit::textEdited, this, [this] {
      if (_c) _c->nameText = outsideFieldText(_name);
    });
    column->addWidget(nameField);
    column->addSpacing(8);

    // The e-mail block.
    column->addWidget(profileLabel(QStringLiteral("email_address")));
    auto* emailFrame = new QFrame;
    emailFrame->setObjectName(QStringLiteral("profileEmailRow"));
    // The id selector keeps the border on this frame; a plain declaration would be inherited by
    // the labels and the button inside. HexArgb keeps the colour's alpha.
    emailFrame->setStyleSheet(QStringLiteral("#profileEmailRow{border:1px solid %1;border-radius:8px;}")
                                  .arg(theme.border.name(QColor::HexArgb)));
    auto* emailRow = new QHBoxLayout(emailFrame);
    emailRow->setContentsMargins(12, 6, 8, 6);
    MyTextOptions emailOptions;
    emailOptions.kind = ShownTextKind::value;
    _email = new DataLabel(QString(), MyTextType::bodyMedium, emailOptions);
    _email->setObjectName(QStringLiteral("profileEmail"));
    emailRow->addWidget(_email, 1);
    _verified = new QLabel(tr_(QStringLiteral("profile_email_verified")));
    _verified->setObjectName(QStringLiteral("profileEmailVerified"));
    _verified->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:6px;padding:3px 8px;"
                                            "font-weight:600;")
                                 .arg(palette::kGreen800.name(), QStringLiteral("rgba(46,125,50,0.12)")));
    emailRow->addWidget(_verified);
    // Shares its place with the verified badge: refresh shows one or the other by emailVerified.
    _verify = textButton(QStringLiteral("profile_verify"), QStringLiteral("profileVerifyButton"),
                         AppTheme::primaryColor());
    _verify->setOnPressed([this] {
      if (_c && !_c->isSendingCode) _c->launch(verifyThenAskCode(_c, _dialog));
    });
    emailRow->addWidget(_verify);
    column->addWidget(emailFrame);
    column->addSpacing(8);

    // The access rights.
    column->addWidget(profileLabel(QStringLiteral("profile_access_rights")));
    auto* rightsFrame = new QFrame;
    rightsFrame->setObjectName(QStringLiteral("profileRights"));
    rightsFrame->setStyleSheet(QStringLiteral("#profileRights{border:1px solid %1;border-radius:8px;}")
                                   .arg(theme.border.name(QColor::HexArgb)));
    auto* rightsColumn = new QVBoxLayout(rightsFrame);
    rightsColumn->setContentsMargins(12, 8, 4, 8);
    MyTextOptions muted;
    muted.muted = true;
    _rightsEmpty = new MyText(QStringLiteral("profile_access_rights_empty"), MyTextType::bodyMedium, muted);
    _rightsEmpty->setObjectName(QStringLiteral("profileRightsEmpty"));
    rightsColumn->addWidget(_rightsEmpty);
    _rightsScroll = new QScrollArea;
    _rightsScroll->setObjectName(QStringLiteral("profileRightsList"));
    // Lets the list take the viewport's width, which the word-wrapped descriptions need to break
    // their lines.
    _rightsScroll->setWidgetResizable(true);
    _rightsScroll->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the viewport equally wide for short and long lists, so the
    // lines do not wrap differently when the list grows.
    _rightsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _rightsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _rightsScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // The viewport is a widget of its own, which the QScrollArea rule above does not match.
    _rightsScroll->viewport()->setStyleSheet(QStringLiteral("background:transparent;"));
    rightsColumn->addWidget(_rightsScroll);
    column->addWidget(rightsFrame);

    // The password.
    _password = textButton(QStringLiteral("profile_change_password"), QStringLiteral("profilePasswordButton"),
                           AppTheme::primaryColor());
    _password->setOnPressed([this] {
      if (!_c || _c->isChangingPassword) return;
      launchIn(_dialog, showProfilePasswordDialog(_dialog, _c), QStringLiteral("profile password dialog"));
    });
    column->addWidget(_password, 0, Qt::AlignLeft);
    column->addSpacing(8);

    // Save and Cancel.
    auto* buttons = new QWidget;
    _buttons = new QBoxLayout(QBoxLayout::LeftToRight, buttons);
    _buttons->setContentsMargins(0, 0, 0, 0);
    _buttons->setSpacing(12);
    _save = primaryButton(QStringLiteral("save"), QStringLiteral("profileSaveButton"), std::nullopt);
    _cancel = outlinedButton(QStringLiteral("cancel"), QStringLiteral("profileCancelButton"), std::nullopt);
    // Equal stretch and no fixed widths give Save and Cancel half the row each.
    _buttons->addWidget(_save, 1);
    _buttons->addWidget(_cancel, 1);
    column->addWidget(buttons);

    // Deleting the account.
    _delete = textButton(QStringLiteral("profile_delete_title"), QStringLiteral("profileDeleteButton"),
                         formDestructiveColor());
    _delete->setOnPressed([this] { confirmDeleteAccount(_dialog, _c); });
    column->addWidget(_delete, 0, Qt::AlignRight);
    return fields;
  }

  // Picks the layout from the body's width. At 600 the avatar stands left in its 168 column with
  // radius 64; at 400 it moves above the fields with radius 56 while the buttons stay side by
  // side; at 300 the buttons are stacked too.
  void applyWidth(int width) {
    const bool wide = width >= kWideBody;
    _split->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked, the block spans the full width so that the avatar is centred over the fields. The
    // max keeps a negative width from reaching setFixedWidth.
    _avatarBlock->setFixedWidth(wide ? kAvatarColumn : std::max(0, width));
    _radius = wide ? 64 : 56;
    _buttons->setDirection(width >= kSideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const QWidget* host = window();
    // The height of the rights list follows the top-level window's width, not the body's: 140 from
    // 600 on, else 90.
    _rightsScroll->setFixedHeight(host && host->width() >= 600 ? 140 : 90);
    paintAvatar();
  }

  // The picture is decoded once, off the interface thread, at the larger circle's size; a change of
  // width only scales it.
  void paintAvatar() {
    const qreal ratio = devicePixelRatioF();
    // 128 is the diameter of the larger circle, radius 64, so the same decoded image also serves
    // radius 56.
    _picture->request(AuthService::instance().avatarBytes(), QSize(128, 128) * ratio,
                      Qt::KeepAspectRatioByExpanding);
    // With no image to show, avatarPixmap draws the user icon; the decoded signal then brings a
    // further call.
    _avatar->setPixmap(avatarPixmap(_picture->image(), _radius, ratio));
  }

  // Rebuilds the list of rights when its content has changed. The signature joins all names and
  // descriptions with separator characters, so that "ab" with "c" and "a" with "bc" give different
  // results.
  void rebuildRights() {
    QString signature;
    for (const ProfileAclItem& item : _c->aclItems)
      signature += item.name + u'\x1f' + item.description + u'\x1e';
    // Unchanged rights keep their widgets, and with them the scroll position, through the many
    // refreshes that concern something else. The widget() test lets the first call through for an
    // empty list, whose signature equals the initial empty string.
    if (signature == _rightsSignature && _rightsScroll->widget()) return;
    _rightsSignature = signature;
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("profileRightsLines"));
    list->setStyleSheet(QStringLiteral("#profileRightsLines{background:transparent;}"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(6);
    MyTextOptions muted;
    muted.muted = true;
    muted.kind = ShownTextKind::value;
    for (qsizetype i = 0; i < _c->aclItems.size(); ++i) {
      const ProfileAclItem& item = _c->aclItems.at(i);
      // Dividers go between items, so none stands above the first: three rights get two.
      if (i > 0) {
        auto* divider = new QFrame;
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background:%1;")
                                   .arg(AdminTheme::theme().contentTheme.border.name(QColor::HexArgb)));
        column->addWidget(divider);
      }
      // A right's name and its line of description: two values of the list.
      MyTextOptions bold;
      bold.fontWeight = 600;
      bold.kind = ShownTextKind::value;
      auto* name = new DataLabel(item.name, MyTextType::bodyMedium, bold);
      name->setObjectName(QStringLiteral("profileRightName"));
      column->addWidget(name);
      // A blank or whitespace-only description is shown as a dash.
      const QString description =
          item.description.trimmed().isEmpty() ? QStringLiteral("-") : item.description;
      auto* text = new DataLabel(description, MyTextType::bodySmall, muted);
      text->setWordWrap(true);
      column->addWidget(text);
    }
    // The list is stretched to fill the viewport; this takes up the spare height so that a few
    // rights stay at the top.
    column->addStretch(1);
    // QScrollArea deletes the widget it held before, so the old list needs no clean-up here.
    _rightsScroll->setWidget(list);
  }

  // Copies the controller's whole state into the widgets. It runs on every notification, so each
  // step must be harmless when nothing has changed.
  void refresh() {
    if (!_c) return;
    const ProfileController& c = *_c;
    _spinner->setVisible(c.isLoading);
    _content->setVisible(!c.isLoading);
    // Writes when the texts differ. While the user types, nameText already equals the field;
    // setting it again would move the cursor to the end.
    if (outsideFieldText(_name) != c.nameText) setOutsideText(_name, c.nameText);
    setShownText(_email, c.email, ShownTextKind::value);
    _verified->setVisible(c.emailVerified);
    _verify->setVisible(!c.emailVerified);
    _verify->setLoading(c.isSendingCode);
    _rightsEmpty->setVisible(c.aclItems.isEmpty());
    _rightsScroll->setVisible(!c.aclItems.isEmpty());
    rebuildRights();
    if (auto* text = qobject_cast<MyText*>(_password->label()))
      text->setText(tr_(c.hasPassword ? QStringLiteral("profile_change_password")
                                      : QStringLiteral("profile_set_password")));
    _password->setLoading(c.isChangingPassword);
    // Copied to a local so that the Cancel handler holds the dialog's guarded pointer and not this
    // body.
    const QPointer<AppModalDialog> dialog = _dialog;
    _save->setOnPressed([this] { submit(); });
    _save->setLoading(c.isSaving);
    // During a save Cancel gets an empty handler, so it cannot close the dialog under the running
    // request; the refresh after the save puts the real one back.
    _cancel->setOnPressed(c.isSaving ? std::function<void()>() : [dialog] {
      if (dialog) dialog->reject();
    });
    _delete->setLoading(c.isBlocking);
    const bool hasAvatar = c.hasAvatar();
    _upload->setToolTip(
        tr_(hasAvatar ? QStringLiteral("profile_avatar_change") : QStringLiteral("profile_avatar_upload")));
    setAvatarButtonIcon(_upload, hasAvatar ? stroke_glyph::kEdit : stroke_glyph::kUpload,
                        AppTheme::primaryColor());
    _upload->setLoading(c.isAvatarBusy);
    _removeAvatar->setVisible(hasAvatar);
    _removeAvatar->setLoading(c.isAvatarBusy);
    // The avatar bytes may be what changed, and hasAvatar alone would not show a replaced picture.
    paintAvatar();
  }

  QPointer<ProfileController> _c;
  QPointer<AppModalDialog> _dialog;
  // The widgets below belong to this body's widget tree. The constructor sets the pointers once
  // and they are not replaced afterwards.
  BusySpinner* _spinner = nullptr;
  QWidget* _content = nullptr;
  QBoxLayout* _split = nullptr;
  QWidget* _avatarBlock = nullptr;
  QLabel* _avatar = nullptr;
  OutsidePicture* _picture = nullptr;
  // Starts at the wide layout's value, because the constructor's refresh paints before the first
  // resize has set it.
  int _radius = 64;
  FormOutlinedButton* _upload = nullptr;
  FormOutlinedButton* _removeAvatar = nullptr;
  QLineEdit* _name = nullptr;
  DataLabel* _email = nullptr;
  QLabel* _verified = nullptr;
  FormTextActionButton* _verify = nullptr;
  MyText* _rightsEmpty = nullptr;
  QScrollArea* _rightsScroll = nullptr;
  // Describes the rights now on show; rebuildRights compares against it.
  QString _rightsSignature;
  FormTextActionButton* _password = nullptr;
  QBoxLayout* _buttons = nullptr;
  FormPrimaryButton* _save = nullptr;
  FormOutlinedButton* _cancel = nullptr;
  FormTextActionButton* _delete = nullptr;
};

// The frame of the two small dialogs: a column of centred parts 260 wide, OK over Cancel.
struct SmallDialog {
  AppModalDialog* dialog = nullptr;
  QVBoxLayout* column = nullptr;
  // OK, Cancel and the body have no parent until finishSmallDialog places them, so every dialog
  // that is begun has to be finished.
  FormPrimaryButton* ok = nullptr;
  FormOutlinedButton* cancel = nullptr;
  QWidget* body = nullptr;
};

// First half of building a small dialog: the caller adds its own parts to the column, then calls
// finishSmallDialog. Object names grow from the given one: "profileCodeDialog" gives
// "profileCodeDialogTitle", "profileCodeDialogOk" and "profileCodeDialogCancel".
SmallDialog smallDialog(QWidget* parent, const QString& objectName, const QString& titleKey) {
  SmallDialog d;
  d.dialog = new AppModalDialog(parent);
  d.dialog->setObjectName(objectName);
  d.body = new QWidget;
  d.column = new QVBoxLayout(d.body);
  d.column->setContentsMargins(0, 0, 0, 8);
  d.column->setSpacing(10);
  auto* title = profileLabel(titleKey, MyTextType::titleMedium, 700);
  title->setObjectName(objectName + QStringLiteral("Title"));
  d.column->addWidget(title, 0, Qt::AlignHCenter);
  d.ok = primaryButton(QStringLiteral("ok"), objectName + QStringLiteral("Ok"), kSmallFieldWidth);
  d.cancel =
      outlinedButton(QStringLiteral("cancel"), objectName + QStringLiteral("Cancel"), kSmallFieldWidth);
  return d;
}

// Second half: appends the buttons, so it has to come after the caller's fields, or those would
// end up below OK and Cancel.
void finishSmallDialog(SmallDialog& d, double minHeight, std::function<void()> submit) {
  d.column->addSpacing(8);
  d.column->addWidget(d.ok, 0, Qt::AlignHCenter);
  d.column->addWidget(d.cancel, 0, Qt::AlignHCenter);
  FormModalOptions frame;
  frame.width = 320;
  frame.minWidth = 320;
  frame.maxWidth = 360;
  frame.minHeight = minHeight;
  // The scope receives the same submit as the OK button, so both ways of confirming run the same
  // checks.
  d.dialog->setContent(new FormSubmitScope(new FormModalTemplate(d.body, frame), std::move(submit)));
}

}  // namespace

QCoro::Task<> ProfileScreen::showModal(QWidget* parent) {
  // Over the whole window: the modal outlives a change of the page under it.
  QWidget* host = parent ? parent->window() : nullptr;
  auto* dialog = new AppModalDialog(host);
  dialog->setObjectName(QStringLiteral("profileDialog"));
  // The dialog is the controller's parent, so the controller is destroyed along with it.
  auto* controller = new ProfileController(dialog);
  auto* body = new ProfileBody(controller, dialog);
  FormModalOptions frame;
  frame.width = kModalWidth;
  frame.minWidth = kModalMinWidth;
  frame.maxWidth = kModalMaxWidth;
  frame.minHeight = kModalMinHeight;
  // The scope's handler can outlive the body during teardown, so it holds a guarded pointer.
  const QPointer<ProfileBody> submitTarget(body);
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), [submitTarget] {
    if (submitTarget) submitTarget->submit();
  }));
  // Launched, not awaited: the modal opens at once and the body fills in when the controller
  // notifies it.
  controller->launch(controller->loadProfile());
  co_await runModalDialog(dialog);
}

QCoro::Task<> showProfileEmailCodeDialog(QWidget* parent, ProfileController* controllerArgument) {
  // Turned into a guarded pointer before the first suspension, since the controller may be
  // destroyed while this dialog is open.
  const QPointer<ProfileController> controller(controllerArgument);
  if (!controller) co_return;
  SmallDialog d =
      smallDialog(parent, QStringLiteral("profileCodeDialog"), QStringLiteral("profile_verify_email_title"));
  MyTextOptions centred;
  centred.textAlign = Qt::AlignHCenter;
  auto* sent = new MyText(QStringLiteral("profile_verify_email_code_sent"), MyTextType::bodyMedium, centred);
  d.column->addWidget(sent);
  auto* code = new QLineEdit;
  code->setObjectName(QStringLiteral("profileCodeField"));
  code->setFixedWidth(kSmallFieldWidth);
  code->setMinimumHeight(40);
  code->setAlignment(Qt::AlignCenter);
  code->setPlaceholderText(tr_(QStringLiteral("profile_enter_verification_code")));
  code->setInputMethodHints(Qt::ImhDigitsOnly);
  // The input hint above merely advises on-screen keyboards and rejects nothing, so the
  // restriction itself comes from this filter.
  org_form::attachDigitsFilter(code, 6);
  d.column->addWidget(code, 0, Qt::AlignHCenter);
  const QPointer<AppModalDialog> dialog = d.dialog;
  const QPointer<QLineEdit> field = code;
  const auto submit = [controller, dialog, field] {
    if (!controller || !field || controller->isVerifyingCode) return;
    // The coroutine lambda captures nothing and takes its data as parameters: these are copied
    // into the coroutine frame, while captures would stay in the lambda, which is destroyed when
    // submit returns.
    auto confirm = [](QPointer<ProfileController> c, QPointer<AppModalDialog> dlg,
                      QString text) -> QCoro::Task<> {
      auto run = c->confirmEmailCode(text);
      const bool done = co_await std::move(run);
      // A code that is not accepted leaves the dialog open for another try.
      if (done && dlg) dlg->accept();
    };
    controller->launch(confirm(controller, dialog, field->text().trimmed()));
  };
  d.ok->setOnPressed(submit);
  // Brings the two buttons in line with isVerifyingCode. Cancel loses its handler while the check
  // runs and gets it back afterwards.
  const auto repaint = [controller, dialog, ok = QPointer<FormPrimaryButton>(d.ok),
                        cancel = QPointer<FormOutlinedButton>(d.cancel)] {
    if (!controller || !ok || !cancel) return;
    ok->setLoading(controller->isVerifyingCode);
    cancel->setOnPressed(controller->isVerifyingCode ? std::function<void()>() : [dialog] {
      if (dialog) dialog->reject();
    });
  };
  controller->subscribe(d.body, QString(), repaint);
  // Gives Cancel its handler for the first time; without this call it would have none until the
  // controller notifies.
  repaint();
  finishSmallDialog(d, 300, submit);
  // Comes after finishSmallDialog, which places the field inside the dialog.
  code->setFocus();
  co_await runModalDialog(d.dialog);
}

QCoro::Task<> showProfilePasswordDialog(QWidget* parent, ProfileController* controllerArgument) {
  const QPointer<ProfileController> controller(controllerArgument);
  if (!controller) co_return;
  // Read once, so the title and the set of fields stay fixed while the dialog is open.
  const bool hasPassword = controller->hasPassword;
  SmallDialog d = smallDialog(
      parent, QStringLiteral("profilePasswordDialog"),
      hasPassword ? QStringLiteral("profile_change_password") : QStringLiteral("profile_set_password"));
  // Adds a caption and a field to the column at each call, so the order of the calls is the order
  // on screen. It captures d by reference and is used during building alone.
  const auto passwordField = [&d](const QString& key, const QString& name) {
    d.column->addWidget(profileLabel(key, MyTextType::labelMedium, 600), 0, Qt::AlignHCenter);
    ZenmorTextFieldOptions options;
    options.obscureText = true;
    options.suffixIcon = passwordVisibilityIcon(true);
    auto* field = new ZenmorTextField(tr_(key), options);
    field->setObjectName(name);
    field->setFixedWidth(kSmallFieldWidth);
    const QPointer<ZenmorTextField> self(field);
    // Starts as true to match obscureText and the first icon; the toggle below changes all three
    // together.
    auto obscured = std::make_shared<bool>(true);
    // Each field shows or hides its own text.
    QObject::connect(field->suffixAction(), &QAction::triggered, field, [self, obscured] {
      if (!self) return;
      *obscured = !*obscured;
      self->setObscureText(*obscured);
      self->suffixAction()->setIcon(passwordVisibilityIcon(*obscured));
    });
    d.column->addWidget(field, 0, Qt::AlignHCenter);
    return field;
  };
  // An account without a password has nothing to confirm, so there is no old field and the pointer
  // stays null.
  ZenmorTextField* old = hasPassword ? passwordField(QStringLiteral("profile_old_password"),
                                                     QStringLiteral("profileOldPassword"))
                                     : nullptr;
  ZenmorTextField* fresh =
      passwordField(QStringLiteral("profile_new_password"), QStringLiteral("profileNewPassword"));
  ZenmorTextField* confirmation =
      passwordField(QStringLiteral("profile_confirm_password"), QStringLiteral("profileConfirmPassword"));
  const QPointer<AppModalDialog> dialog = d.dialog;
  const QPointer<ZenmorTextField> oldField(old), newField(fresh), confirmField(confirmation);
  const auto submit = [controller, dialog, oldField, newField, confirmField] {
    // oldField is left out of this check because null is a normal value for it; an empty old
    // password is then passed on.
    if (!controller || !newField || !confirmField || controller->isChangingPassword) return;
    auto change = [](QPointer<ProfileController> c, QPointer<AppModalDialog> dlg, QString oldText,
                     QString newText, QString confirmText) -> QCoro::Task<> {
      auto run = c->changePassword(oldText, newText, confirmText);
      const bool done = co_await std::move(run);
      if (done && dlg) dlg->accept();
    };
    // The texts are read at the moment of the press. New password and confirmation go to the
    // controller as typed, without being compared here.
    controller->launch(change(controller, dialog, oldField ? oldField->text() : QString(), newField->text(),
                              confirmField->text()));
  };
  d.ok->setOnPressed(submit);
  const auto repaint = [controller, dialog, ok = QPointer<FormPrimaryButton>(d.ok),
                        cancel = QPointer<FormOutlinedButton>(d.cancel)] {
    if (!controller || !ok || !cancel) return;
    ok->setLoading(controller->isChangingPassword);
    // As in the code dialog, Cancel does nothing while the change is running.
    cancel->setOnPressed(controller->isChangingPassword ? std::function<void()>() : [dialog] {
      if (dialog) dialog->reject();
    });
  };
  controller->subscribe(d.body, QString(), repaint);
  repaint();
  finishSmallDialog(d, 420, submit);
  (old ? old : fresh)->lineEdit()->setFocus();
  co_await runModalDialog(d.dialog);
}

// Connects the account menu to this screen; until it has run, the menu's showProfile action does
// not lead here.
void installProfileScreen() {
  AccountMenuActions::instance().showProfile = [](QWidget* parent) {
    // The launch is tied to the whole window, not to the widget that was clicked, in keeping with
    // a modal that outlives the page under it.
    launchIn(parent ? parent->window() : nullptr, ProfileScreen::showModal(parent),
             QStringLiteral("profile"));
  };
}
