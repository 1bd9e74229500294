/*
 * Builds and runs three modal dialogs over user accounts: one collects a new account's data and
 * returns it, one edits an account and its avatar, one sets a password. A coroutine fills a shared
 * state struct, wires widgets to it and waits for the dialog to close. Widget callbacks hold weak
 * pointers to the state, and a running action holds it strongly across its waits. Where the
 * controller does the saving, its notifications lead to repaint(), which sets handlers and busy
 * marks from the current state. After a wait, the dialog pointer is tested again before use.
 */
#include "helpers/widgets/administration/member_list_dialogs.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include "controller/apps/admin/member_list_controller.h"
#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/pick_gallery_image.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/user_avatar.h"
#include "widgets/zenmor_text_field.h"

namespace {

using org_form::FormTextField;

constexpr int kRolesMaxHeight = 196;
constexpr int kSideBySideFrom = 560;
constexpr int kChipSize = 36;
constexpr int kPasswordWidth = 260;

// A two-part row that puts its parts side by side from a width on, one above the other below it.
class AdaptiveRow : public QWidget {
 public:
  AdaptiveRow(int sideBySideFrom, int gapSide, int gapStacked)
      : _from(sideBySideFrom), _gapSide(gapSide), _gapStacked(gapStacked) {
    _box = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _box->setContentsMargins(0, 0, 0, 0);
    _box->setSpacing(gapSide);
  }
  QBoxLayout* box() const { return _box; }
  bool isSideBySide() const { return _box->direction() == QBoxLayout::LeftToRight; }

 protected:
  // The bound is inclusive and uses the row's own width, not the dialog's. In the edit dialog
  // (560, 24, 20) a row 560 wide stands side by side with a gap of 24, and one 559 wide is stacked
  // with a gap of 20.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const bool side = event->size().width() >= _from;
    _box->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _box->setSpacing(side ? _gapSide : _gapStacked);
  }

 private:
  QBoxLayout* _box;
  int _from;
  int _gapSide;
  int _gapStacked;
};

FormTextField* identityField(const char* labelKey, const QString& name, const QString& text, bool email) {
  org_form::FieldOptions options;
  options.label = QString::fromLatin1(labelKey);
  options.hint = tr_(options.label);
  options.emailKeyboard = email;
  auto* field = new FormTextField(AdminTheme::theme().contentTheme, options);
  field->setObjectName(name);
  field->setText(text);
  return field;
}

MyText* sectionLabel(const char* key) {
  MyTextOptions options;
  options.fontWeight = 600;
  return new MyText(tr_(QString::fromLatin1(key)), MyTextType::bodyMedium, options);
}

// ----- Create

struct CreateState {
  QPointer<AppModalDialog> dialog;
  QPointer<MemberListController> controller;
  QPointer<FormTextField> name;
  QPointer<FormTextField> email;
  QSet<int> chosen;
  bool submitting = false;
};

// Closes the dialog with the collected input when the identity check passes. `submitting` is set
// after the check, so a refused name or e-mail can be tried again, while a second Enter or click
// after a pass does nothing. The flag is not reset, because the dialog is on its way out by then.
void submitCreate(const std::shared_ptr<CreateState>& s) {
  if (s->submitting || !s->dialog || !s->controller) return;
  const std::optional<MemberListController::CheckedIdentity> identity =
      MemberListController::checkIdentity(s->name->text(), s->email->text());
  if (!identity) return;
  s->submitting = true;
  // The result travels as a std::any, and showCreateUserDialog looks for exactly this type:
  // closing with another type would read there as a cancel.
  s->dialog->closeWith(
      CreateUserInput{MemberListController::aclFromBits(s->chosen), identity->email, identity->name});
}

// ----- Edit

struct EditState {
  QPointer<AppModalDialog> dialog;
  QPointer<MemberListController> controller;
  User user;
  QPointer<FormTextField> name;
  QPointer<FormTextField> email;
  QSet<int> chosen;
  // Bytes of the picture loaded or uploaded in this dialog; an empty optional while loading, after
  // a failed load and after a delete.
  std::optional<QByteArray> avatarBytes;
  bool isAvatarLoading = false;
  // The picture is handed to the circle when these two differ. They start at 0 and -1, so the
  // first repaint sets it; after that a change of avatarBytes or isAvatarLoading needs
  // ++avatarVersion before repaint(), or the circle keeps the old picture.
  int avatarVersion = 0;
  int shownAvatarVersion = -1;
  QPointer<FormSubmitScope> scope;
  QPointer<UserAvatarCircle> circle;
  QPointer<FormOutlinedButton> uploadChip;
  QPointer<FormOutlinedButton> deleteChip;
  QPointer<FormTextActionButton> passwordButton;
  QPointer<org_form::SaveCancelButtons> buttons;
  // These handlers are stored in the state they act on, so they capture it weakly; a shared
  // pointer inside them would be a cycle that keeps the state alive for good.
  std::function<void()> save;
  std::function<void()> upload;
  std::function<void()> removeAvatar;
  std::function<void()> password;
  bool saving = false;

  bool busy() const { return controller && controller->isUserBusy(user.id); }
  // The controller's present copy of the account, so that an avatar change made there is seen
  // here; the opening copy stands in when the controller is gone or no longer finds the id.
  User current() const { return controller ? controller->findItem(user.id).value_or(user) : user; }
  // True for bytes at hand, or for an account with an avatar whose load has ended. So the delete
  // chip stays hidden during the load, yet appears after a failed load, when there are no bytes
  // but the account still has its picture.
  bool hasAvatar() const {
    return (avatarBytes && !avatarBytes->isEmpty()) || (current().hasAvatar() && !isAvatarLoading);
  }

  // Brings the widgets in line with the state and may run as often as needed. While the account is
  // busy the handlers become empty functions, so neither Enter nor a click starts a second action;
  // the next idle repaint puts them back. Called through followController and by the save and
  // avatar actions when they leave the dialog open.
  void repaint() {
    const bool isBusy = busy();
    if (scope) scope->setOnSubmit(isBusy ? std::function<void()>() : save);
    if (buttons) buttons->setForDialog(dialog, save, isBusy || saving);
    if (passwordButton) {
      passwordButton->setOnPressed(isBusy ? std::function<void()>() : password);
      passwordButton->setLoading(isBusy);
    }
    if (circle && shownAvatarVersion != avatarVersion) {
      shownAvatarVersion = avatarVersion;
      circle->setPicture(avatarBytes, isAvatarLoading);
    }
    const bool has = hasAvatar();
    if (uploadChip) {
      uploadChip->setToolTip(
          tr_(has ? QStringLiteral("profile_avatar_change") : QStringLiteral("profile_avatar_upload")));
      uploadChip->setOnPressed(isBusy ? std::function<void()>() : upload);
      uploadChip->setLoading(isBusy);
    }
    if (deleteChip) {
      deleteChip->setVisible(has);
      deleteChip->setOnPressed(isBusy ? std::function<void()>() : removeAvatar);
      deleteChip->setLoading(isBusy);
    }
  }
};

FormOutlinedButton* avatarChip(const QString& name, const QByteArray& glyph, const QColor& color,
                               const QString& tooltipKey) {
  auto* icon = new QLabel;
  icon->setPixmap(strokeIcon(glyph, color, 18).pixmap(18, 18));
  FormOutlinedButtonOptions options;
  options.width = kChipSize;
  options.height = kChipSize;
  options.color = color;
  options.padding = QMargins(0, 0, 0, 0);
  auto* chip = new FormOutlinedButton(icon, options);
  chip->setObjectName(name);
  chip->setToolTip(tr_(tooltipKey));
  chip->setToolTipDuration(-1);
  return chip;
}

// Saves the form through the controller and closes the dialog on success. The state comes by
// value, so the coroutine's own copy of the shared pointer keeps it alive across the wait.
// `saving` is set before the request starts, which turns away a second submit, and is cleared
// before repaint() so that a failed save gives the buttons back.
QCoro::Task<> submitEdit(std::shared_ptr<EditState> s) {
  if (s->saving || s->busy() || !s->controller || !s->dialog) co_return;
  s->saving = true;
  const qint64 acl = s->controller->editedAcl(s->user, s->chosen);
  auto update =
      s->controller->updateUserData(acl, s->email->text().trimmed(), s->name->text().trimmed(), s->user);
  const bool saved = co_await std::move(update);
  s->saving = false;
  if (!s->dialog) co_return;
  if (saved) {
    s->dialog->accept();
    co_return;
  }
  s->repaint();
}

// Lets the user pick an image, uploads it and shows the picked bytes without loading them again.
// The dialog and the controller are tested after the wait for the picker, because either may be
// gone by then. An exception from the picker is reported and ends the action like a pick of
// nothing; a refused upload leaves the old picture.
QCoro::Task<> pickAndUpload(std::shared_ptr<EditState> s) {
  if (s->busy() || !s->dialog || !s->controller) co_return;
  std::optional<PickedFilePair> picked;
  bool failed = false;
  try {
    auto pick = pickGalleryImageBytes(s->dialog);
    picked = co_await std::move(pick);
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception(),
                                                          QStringLiteral("user.upload_avatar.read_failed"));
    failed = true;
  }
  if (failed || !picked || !s->controller || !s->dialog) co_return;
  auto upload = s->controller->uploadUserAvatar(picked->bytes, picked->filename, s->user.id);
  const bool uploaded = co_await std::move(upload);
  if (!uploaded || !s->dialog) co_return;
  s->avatarBytes = picked->bytes;
  s->isAvatarLoading = false;
  ++s->avatarVersion;
  s->repaint();
}

// Asks the controller to delete the avatar and, on success, clears the bytes so the circle is
// repainted without a picture. A failed delete leaves the state as it was.
QCoro::Task<> deleteAvatar(std::shared_ptr<EditState> s) {
  if (s->busy() || !s->controller) co_return;
  auto remove = s->controller->deleteUserAvatar(s->user.id);
  const bool deleted = co_await std::move(remove);
  if (!deleted || !s->dialog) co_return;
  s->avatarBytes = std::nullopt;
  s->isAvatarLoading = false;
  ++s->avatarVersion;
  s->repaint();
}

// ----- Password

struct PasswordState {
  QPointer<AppModalDialog> dialog;
  QPointer<MemberListController> controller;
  User user;
  QPointer<ZenmorTextField> field;
  QPointer<FormSubmitScope> scope;
  QPointer<FormPrimaryButton> ok;
  QPointer<FormOutlinedButton> cancel;
  std::function<void()> submit;
  // Has to agree with the obscureText option and the icon the field is created with, because a tap
  // on the icon flips this value and applies the result.
  bool obscure = true;

  bool busy() const { return controller && controller->isUserBusy(user.id); }
  // Cancel loses its handler together with OK while the account is busy, so the dialog's buttons
  // cannot close it in the middle of a change.
  void repaint() {
    const bool isBusy = busy();
    if (scope) scope->setOnSubmit(isBusy ? std::function<void()>() : submit);
    if (ok) {
      ok->setOnPressed(isBusy ? std::function<void()>() : submit);
      ok->setLoading(isBusy);
    }
    if (cancel) {
      const QPointer<AppModalDialog> target = dialog;
      cancel->setOnPressed(isBusy ? std::function<void()>() : std::function<void()>([target] {
        if (target) target->reject();
      }));
    }
  }
};

// Sends the text as typed, without the trimming that name and e-mail get. A failed change leaves
// the dialog open with the text in place.
QCoro::Task<> submitPassword(std::shared_ptr<PasswordState> s) {
  if (s->busy() || !s->controller || !s->field) co_return;
  auto change = s->controller->changePasswordAdmin(s->field->text(), s->user.id);
  const bool changed = co_await std::move(change);
  if (changed && s->dialog) s->dialog->accept();
}

MyText* buttonText(const char* key, const QColor& color) {
  return buttonLabel(tr_(QString::fromLatin1(key)), color);
}

struct FrameSize {
  double minWidth;
  double width;
  double maxWidth;
  double minHeight;
};

// The dialog's frame around `body`, with Enter running `submit`.
FormSubmitScope* setFrame(AppModalDialog* dialog, QWidget* body, const QString& title, FrameSize size,
                          std::function<void()> submit) {
  FormModalOptions frame;
  frame.title = title;
  frame.minWidth = size.minWidth;
  frame.width = size.width;
  frame.maxWidth = size.maxWidth;
  frame.minHeight = size.minHeight;
  auto* scope = new FormSubmitScope(new FormModalTemplate(body, frame), std::move(submit));
  dialog->setContent(scope);
  return scope;
}

// The dialog repaints with the controller's dialogs part while it is open, and once now.
template <typename State>
void followController(MemberListController* controller, AppModalDialog* dialog,
                      const std::shared_ptr<State>& state) {
  const std::weak_ptr<State> weak = state;
  controller->subscribe(dialog, MemberListController::dialogsId, [weak] {
    if (auto alive = weak.lock()) alive->repaint();
  });
  // The first repaint attaches the handlers: the chips, the buttons and the password action are
  // created without them. Hence followController is called after the state's widget pointers are
  // set.
  state->repaint();
}

}  // namespace

QCoro::Task<std::optional<CreateUserInput>> showCreateUserDialog(
    QWidget* parent, MemberListController* controller, std::shared_ptr<ScrollPosition> rolesScroll) {
  auto s = std::make_shared<CreateState>();
  s->controller = controller;
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("createUserDialog"));
  s->dialog = dialog;
  const std::weak_ptr<CreateState> weak = s;
  const auto submit = [weak] {
    if (auto state = weak.lock()) submitCreate(state);
  };
  // Without a controller the list is empty and the box gets just its empty text; submitCreate then
  // returns early, so the dialog can be cancelled but not saved.
  const QList<AclRole> roles = controller ? controller->aclRoles() : QList<AclRole>();
  for (const AclRole& role : roles)
    if (role.bit == 0) s->chosen.insert(0);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(12);
  s->name = identityField("name", QStringLiteral("createUserName"), QString(), false);
  column->addWidget(s->name);
  s->email = identityField("email_address", QStringLiteral("createUserEmail"), QString(), true);
  column->addWidget(s->email);
  column->addWidget(sectionLabel("admin_role"));
  column->addWidget(new AclRolesSelectorBox(
      roles, s->chosen,
      [weak](QSet<int> bits) {
        if (auto state = weak.lock()) state->chosen = std::move(bits);
      },
      tr_(QStringLiteral("no_data")), std::move(rolesScroll), kRolesMaxHeight));
  auto* buttons = new org_form::SaveCancelButtons(AdminTheme::theme().contentTheme,
                                                  org_form::SaveCancelButtons::Shape::adaptive);
  buttons->setForDialog(dialog, submit, false);
  column->addWidget(buttons);
  column->addStretch(1);

  setFrame(dialog, body, tr_(QStringLiteral("admin_create_user_title")), {420, 420, 500, 420}, submit);
  s->name->edit()->setFocus();

  const std::any result = co_await runModalDialog(dialog);
  // The pointer form of any_cast gives null for an empty or different result, so closing without
  // saving becomes nullopt instead of an exception.
  if (const auto* input = std::any_cast<CreateUserInput>(&result)) co_return *input;
  co_return std::nullopt;
}

QCoro::Task<> showEditUserDialog(QWidget* parent, MemberListController* controller, User user,
                                 std::shared_ptr<ScrollPosition> rolesScroll) {
  if (!controller) co_return;
  auto s = std::make_shared<EditState>();
  s->controller = controller;
  s->user = user;
  s->chosen = controller->listedBitsOf(user);
  s->isAvatarLoading = user.hasAvatar();
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("editUserDialog"));
  s->dialog = dialog;
  const std::weak_ptr<EditState> weak = s;
  s->save = [weak] {
    if (auto state = weak.lock()) launchIn(state->dialog, submitEdit(state), QStringLiteral("user edit"));
  };
  s->upload = [weak] {
    if (auto state = weak.lock())
      launchIn(state->dialog, pickAndUpload(state), QStringLiteral("user avatar upload"));
  };
  s->removeAvatar = [weak] {
    if (auto state = weak.lock())
      launchIn(state->dialog, deleteAvatar(state), QStringLiteral("user avatar delete"));
  };
  s->password = [weak] {
    auto state = weak.lock();
    if (!state || !state->dialog) return;
    launchIn(state->dialog, showAdminChangePasswordDialog(state->dialog, state->controller, state->user),
             QStringLiteral("user password dialog"));
  };

  // The avatar column: the circle and its chips.
  auto* avatarColumn = new QWidget;
  avatarColumn->setObjectName(QStringLiteral("editUserAvatarColumn"));
  avatarColumn->setFixedWidth(168);
  auto* avatarLayout = new QVBoxLayout(avatarColumn);
  avatarLayout->setContentsMargins(0, 0, 0, 0);
  avatarLayout->setSpacing(12);
  s->circle = new UserAvatarCircle(64);
  s->circle->setObjectName(QStringLiteral("editUserAvatar"));
  avatarLayout->addWidget(s->circle, 0, Qt::AlignHCenter);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(8);
  chips->addStretch(1);
  s->uploadChip = avatarChip(QStringLiteral("editUserAvatarUpload"), stroke_glyph::kUpload,
                             AppTheme::primaryColor(), QStringLiteral("profile_avatar_upload"));
  chips->addWidget(s->uploadChip);
  s->deleteChip = avatarChip(QStringLiteral("editUserAvatarDelete"), stroke_glyph::kTrash,
                             formDestructiveColor(), QStringLiteral("profile_avatar_delete"));
  chips->addWidget(s->deleteChip);
  chips->addStretch(1);
  avatarLayout->addLayout(chips);
  avatarLayout->addStretch(1);

  // The form column.
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  s->name = identityField("name", QStringLiteral("editUserName"), user.name, false);
  column->addWidget(s->name);
  s->email = identityField("email_address", QStringLiteral("editUserEmail"), user.email, true);
  column->addWidget(s->email);
  column->addWidget(sectionLabel("admin_role"));
  column->addWidget(new AclRolesSelectorBox(
      controller->aclRoles(), s->chosen,
      [weak](QSet<int> bits) {
        if (auto state = weak.lock()) state->chosen = std::move(bits);
      },
      tr_(QStringLiteral("no_data")), std::move(rolesScroll), kRolesMaxHeight));
  column->addWidget(org_form::buildReadonlyDateField(QStringLiteral("admin_created"), user.createdAt));
  column->addWidget(org_form::buildReadonlyDateField(QStringLiteral("admin_verified"), user.vemailAt));
  column->addWidget(org_form::buildReadonlyDateField(QStringLiteral("admin_updated"), user.updatedAt));
  column->addWidget(org_form::buildReadonlyDateField(QStringLiteral("admin_status_blocked"), user.blockedAt));
  s->passwordButton =
      new FormTextActionButton(buttonText("admin_change_password_title", AppTheme::primaryColor()));
  s->passwordButton->setObjectName(QStringLiteral("editUserPasswordButton"));
  column->addWidget(s->passwordButton, 0, Qt::AlignLeft);
  s->buttons = new org_form::SaveCancelButtons(AdminTheme::theme().contentTheme,
                                               org_form::SaveCancelButtons::Shape::adaptive);
  column->addWidget(s->buttons);

  auto* body = new AdaptiveRow(kSideBySideFrom, 24, 20);
  // The alignment serves both directions: beside the form the avatar column stays at the top,
  // above the form it stays centred. The stretch gives the remaining room to the form.
  body->box()->addWidget(avatarColumn, 0, Qt::AlignTop | Qt::AlignHCenter);
  body->box()->addWidget(form, 1);

  s->scope =
      setFrame(dialog, body, tr_(QStringLiteral("admin_edit_user_title")), {640, 720, 760, 520}, s->save);
  followController(controller, dialog, s);

  // The picture is read after the dialog shows; a failure leaves the user icon.
  if (user.hasAvatar()) {
    auto load = controller->loadUserAvatarBytes(user.id, *user.avatarId);
    launchIn(dialog, std::move(load), QStringLiteral("user avatar"), [weak](std::optional<QByteArray> bytes) {
      auto state = weak.lock();
      if (!state || !state->dialog) return;
      // An empty optional still ends the loading state and raises the version, so the circle stops
      // waiting and the delete chip becomes available.
      state->avatarBytes = bytes;
      state->isAvatarLoading = false;
      ++state->avatarVersion;
      state->repaint();
    });
  }
  s->name->edit()->setFocus();
  // The frame holds `s` until the dialog closes; afterwards the weak handlers find nothing unless
  // a running action still holds it.
  co_await runModalDialog(dialog);
}

QCoro::Task<> showAdminChangePasswordDialog(QWidget* parent, MemberListController* controller, User user) {
  if (!controller) co_return;
  auto s = std::make_shared<PasswordState>();
  s->controller = controller;
  s->user = user;
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("adminPasswordDialog"));
  s->dialog = dialog;
  const std::weak_ptr<PasswordState> weak = s;
  s->submit = [weak] {
    if (auto state = weak.lock())
      launchIn(state->dialog, submitPassword(state), QStringLiteral("user password"));
  };

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(12);
  column->addWidget(sectionLabel("admin_new_password"), 0, Qt::AlignHCenter);
  ZenmorTextFieldOptions options;
  options.obscureText = true;
  options.autofocus = true;
  options.suffixIcon = strokeIcon(stroke_glyph::kEyeOff, AppTheme::theme().onSurface, 20);
  // The field does not exist yet when this closure is made; it reads state->field at the tap, by
  // which time the field is set below. The flag, the masking and the icon change together: the
  // first tap turns obscure from true to false, unmasks the text and shows kEye.
  options.onSuffixTap = [weak] {
    auto state = weak.lock();
    if (!state || !state->field) return;
    state->obscure = !state->obscure;
    state->field->setObscureText(state->obscure);
    state->field->suffixAction()->setIcon(strokeIcon(
        state->obscure ? stroke_glyph::kEyeOff : stroke_glyph::kEye, AppTheme::theme().onSurface, 20));
  };
  s->field = new ZenmorTextField(tr_(QStringLiteral("admin_new_password")), options);
  s->field->setObjectName(QStringLiteral("adminPasswordField"));
  s->field->lineEdit()->setObjectName(QStringLiteral("adminPasswordInput"));
  s->field->setFixedWidth(kPasswordWidth);
  column->addWidget(s->field, 0, Qt::AlignHCenter);
  s->ok = new FormPrimaryButton(buttonText("ok", Qt::white));
  s->ok->setObjectName(QStringLiteral("adminPasswordOk"));
  s->ok->setFixedWidth(kPasswordWidth);
  column->addWidget(s->ok, 0, Qt::AlignHCenter);
  s->cancel = new FormOutlinedButton(buttonText("cancel", AppTheme::primaryColor()));
  s->cancel->setObjectName(QStringLiteral("adminPasswordCancel"));
  s->cancel->setFixedWidth(kPasswordWidth);
  column->addWidget(s->cancel, 0, Qt::AlignHCenter);
  column->addStretch(1);

  s->scope = setFrame(dialog, body, tr_(QStringLiteral("admin_change_password_title")), {320, 320, 360, 300},
                      s->submit);
  // OK and Cancel have no handlers until the repaint made here, so it comes after both are created
  // and stored.
  followController(controller, dialog, s);
  co_await runModalDialog(dialog);
}
