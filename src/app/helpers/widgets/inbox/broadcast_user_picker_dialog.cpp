#include "helpers/widgets/inbox/broadcast_user_picker_dialog.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <stdexcept>

#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/inbox/broadcast_dialog_services.h"
#include "helpers/widgets/inbox/broadcast_form_fields.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"

namespace {

MyTextOptions textOptions(std::optional<int> weight, std::optional<QColor> color, bool muted = false) {
  MyTextOptions options;
  options.fontWeight = weight;
  options.color = color;
  options.muted = muted;
  return options;
}

const QByteArray kUserGlyph = "<circle cx='12' cy='8' r='4'/><path d='M4 21c0-4 4-6 8-6s8 2 8 6'/>";
constexpr int kRowHeight = 56;

BroadcastPickedUser pickedUser(const User& user) {
  return BroadcastPickedUser{.id = user.id, .email = user.email, .name = user.name};
}

// The service's user accounts without the blocked ones; the total still counts them.
QCoro::Task<BroadcastUserPickerPage> serviceUsersPage(qint64 page, qint64 limit,
                                                      std::optional<QString> search) {
  const auto& listUsers = BroadcastDialogServices::instance().listUsers;
  if (!listUsers) throw std::runtime_error("user list not available");
  auto asking = listUsers(limit, page, std::move(search));
  const PaginatedUsers users = co_await std::move(asking);
  BroadcastUserPickerPage answer;
  for (const User& user : users.items)
    if (!user.blocked) answer.users.append(pickedUser(user));
  answer.total = users.total;
  answer.totalPages = users.totalPages;
  co_return answer;
}

}  // namespace

// The visible users with their ticks, drawn by one delegate: no widget per row.
class BroadcastUserPickModel : public QAbstractListModel {
 public:
  enum Role { PickedRole = Qt::UserRole + 1, EmailRole, NameRole };

  BroadcastUserPickModel(std::function<bool(const QString&)> isPicked, QObject* parent)
      : QAbstractListModel(parent), _isPicked(std::move(isPicked)) {}

  void setUsers(QList<BroadcastPickedUser> users) {
    beginResetModel();
    _users = std::move(users);
    endResetModel();
  }
  void ticksChanged() {
    if (!_users.isEmpty())
      emit dataChanged(index(0), index(static_cast<int>(_users.size()) - 1), {PickedRole});
  }
  const BroadcastPickedUser& user(int row) const { return _users.at(row); }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(_users.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= _users.size()) return {};
    const BroadcastPickedUser& user = _users.at(index.row());
    switch (role) {
      case Qt::DisplayRole:
        return user.name.isEmpty() ? user.email : user.name;
      case PickedRole:
        return _isPicked(user.id);
      case EmailRole:
        return user.email;
      case NameRole:
        return user.name;
      default:
        return {};
    }
  }

 private:
  std::function<bool(const QString&)> _isPicked;
  QList<BroadcastPickedUser> _users;
};

namespace {

// A check box, the name over the e-mail address (the address alone when there is no name), a user icon.
class UserPickDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), kRowHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ToolkitTheme& theme = AppTheme::theme();
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) {
      QColor hover = theme.onSurface;
      hover.setAlpha(12);
      painter->fillRect(row, hover);
    }
    const bool picked = index.data(BroadcastUserPickModel::PickedRole).toBool();
    const QRect box(row.left() + 12, row.center().y() - 9, 18, 18);
    painter->setPen(QPen(picked ? AppTheme::primaryColor() : theme.onSurface, 2));
    painter->setBrush(picked ? AppTheme::primaryColor() : Qt::transparent);
    painter->drawRoundedRect(box, 2, 2);
    if (picked) {
      painter->setPen(QPen(Qt::white, 2));
      painter->drawPolyline(QPolygon(
          {box.topLeft() + QPoint(4, 9), box.topLeft() + QPoint(8, 13), box.topLeft() + QPoint(14, 5)}));
    }
    const QString name = index.data(BroadcastUserPickModel::NameRole).toString();
    const QString email = index.data(BroadcastUserPickModel::EmailRole).toString();
    const QRect text(box.right() + 16, row.top(), row.width() - box.right() - 60, row.height());
    QFont titleFont = MyText::styleFor(MyTextType::bodyMedium, MyTextOptions()).font;
    painter->setFont(titleFont);
    painter->setPen(theme.onSurface);
    if (name.isEmpty()) {
      painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                        elidedToWidth(painter->fontMetrics(), email, text.width()));
    } else {
      const QRect upper(text.left(), text.top() + 8, text.width(), text.height() / 2 - 8);
      painter->drawText(upper, Qt::AlignBottom | Qt::AlignLeft,
                        elidedToWidth(painter->fontMetrics(), name, text.width()));
      painter->setFont(MyText::styleFor(MyTextType::bodySmall, textOptions({}, {}, true)).font);
      QColor muted = theme.onSurface;
      muted.setAlpha(170);
      painter->setPen(muted);
      const QRect lower(text.left(), text.center().y() + 2, text.width(), text.height() / 2 - 10);
      painter->drawText(lower, Qt::AlignTop | Qt::AlignLeft,
                        elidedToWidth(painter->fontMetrics(), email, text.width()));
    }
    const int icon = 20;
    painter->drawPixmap(
        QPoint(row.right() - 12 - icon, row.center().y() - icon / 2),
        strokeIconPixmap(kUserGlyph, AppTheme::primaryColor(), icon, painter->device()->devicePixelRatioF()));
    painter->restore();
  }
};

}  // namespace

BroadcastUserPickerDialog::BroadcastUserPickerDialog(AppModalDialog* dialog,
                                                     const QList<BroadcastPickedUser>& picked,
                                                     bool allSelectedMeansAll,
                                                     BroadcastUserPageLoader loadPage, QWidget* parent)
    : QWidget(parent),
      _dialog(dialog),
      _allSelectedMeansAll(allSelectedMeansAll),
      _loadPage(std::move(loadPage)),
      _debounce(std::make_unique<Debounce>(kDebounceMs)) {
  // Entries with the same id collapse into one: the first keeps its place, the last gives the value.
  for (const BroadcastPickedUser& user : picked) {
    auto it = std::find_if(_pickedOrder.begin(), _pickedOrder.end(),
                           [&](const BroadcastPickedUser& held) { return held.id == user.id; });
    if (it == _pickedOrder.end())
      _pickedOrder.append(user);
    else
      *it = user;
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  _search = new PickerSearchField(QStringLiteral("search"), 16, false);
  _search->setObjectName(QStringLiteral("broadcastUserSearch"));
  column->addWidget(_search);

  auto* tickRow = new QHBoxLayout;
  tickRow->setSpacing(8);
  _tickAll = new BroadcastLabeledCheckbox(false, QString(), [this](bool) { toggleAllVisible(); });
  _tickAll->setObjectName(QStringLiteral("broadcastUserTickAll"));
  _tickAll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  tickRow->addWidget(_tickAll);
  _selected = new DataLabel(QString(), MyTextType::bodySmall, {});
  _selected->setObjectName(QStringLiteral("broadcastUserSelected"));
  tickRow->addWidget(_selected, 1);
  column->addLayout(tickRow);

  _area = new QStackedWidget;
  _area->setFixedHeight(280);
  _spinnerPage = new QWidget;
  auto* spinnerLayout = new QVBoxLayout(_spinnerPage);
  spinnerLayout->addWidget(new BusySpinner(24, 2), 0, Qt::AlignCenter);
  _area->addWidget(_spinnerPage);
  _empty = new DataLabel(QString(), MyTextType::bodyMedium, textOptions({}, {}, true));
  _empty->setObjectName(QStringLiteral("broadcastUserEmpty"));
  _empty->setAlignment(Qt::AlignCenter);
  _area->addWidget(_empty);
  _list = new QListView;
  _list->setObjectName(QStringLiteral("broadcastUserList"));
  setUpDelegateListView(_list);
  _list->setMouseTracking(true);
  _model = new BroadcastUserPickModel([this](const QString& id) { return isPicked(id); }, _list);
  _list->setModel(_model);
  _list->setItemDelegate(new UserPickDelegate(_list));
  _area->addWidget(_list);
  column->addWidget(_area);
  connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (!index.isValid() || index.row() >= _visible.size()) return;
    const BroadcastPickedUser user = _model->user(index.row());
    toggle(user, !isPicked(user.id));
  });

  auto* ok = new FormPrimaryButton(buttonLabel(tr_(QStringLiteral("ok")), Qt::white));
  ok->setObjectName(QStringLiteral("broadcastUserOk"));
  ok->setOnPressed([this] { confirm(); });
  column->addWidget(ok);
  auto* cancel = new FormOutlinedButton(buttonLabel(tr_(QStringLiteral("cancel")), AppTheme::primaryColor()));
  cancel->setObjectName(QStringLiteral("broadcastUserCancel"));
  cancel->setOnPressed([dialog = _dialog] {
    if (dialog) dialog->reject();
  });
  column->addWidget(cancel);

  connect(_search, &PickerSearchField::textChanged, this, [this](const QString&) {
    repaint();
    onSearch();
  });
  connect(_search, &PickerSearchField::cleared, this, [this] { clearSearch(); });

  repaint();
  load();  // the first load starts at once, without waiting
}

BroadcastUserPickerDialog::~BroadcastUserPickerDialog() {
  _debounce->cancel();
}

QList<BroadcastPickedUser> BroadcastUserPickerDialog::picked() const {
  return _pickedOrder;
}

bool BroadcastUserPickerDialog::isPicked(const QString& id) const {
  return std::any_of(_pickedOrder.begin(), _pickedOrder.end(),
                     [&](const BroadcastPickedUser& user) { return user.id == id; });
}

void BroadcastUserPickerDialog::toggle(const BroadcastPickedUser& user, bool ticked) {
  if (ticked) {
    if (!isPicked(user.id)) _pickedOrder.append(user);
  } else {
    _pickedOrder.removeIf([&](const BroadcastPickedUser& held) { return held.id == user.id; });
  }
  repaint();
}

bool BroadcastUserPickerDialog::allVisibleSelected() const {
  if (_visible.isEmpty()) return false;
  return std::all_of(_visible.begin(), _visible.end(),
                     [this](const BroadcastPickedUser& user) { return isPicked(user.id); });
}

void BroadcastUserPickerDialog::toggleAllVisible() {
  if (_visible.isEmpty()) return;
  if (allVisibleSelected()) {
    for (const BroadcastPickedUser& user : std::as_const(_visible))
      _pickedOrder.removeIf([&](const BroadcastPickedUser& held) { return held.id == user.id; });
  } else {
    for (const BroadcastPickedUser& user : std::as_const(_visible))
      if (!isPicked(user.id)) _pickedOrder.append(user);
  }
  repaint();
}

bool BroadcastUserPickerDialog::pickedEveryone() const {
  if (!_search->edit()->text().trimmed().isEmpty()) return false;
  if (!allVisibleSelected()) return false;
  return _totalPages <= 1 || _pickedOrder.size() >= _total;
}

void BroadcastUserPickerDialog::confirm() {
  if (_closing || !_dialog) return;
  _closing = true;
  if (_allSelectedMeansAll && pickedEveryone()) {
    _dialog->closeWith(QList<BroadcastPickedUser>());
    return;
  }
  _dialog->closeWith(picked());
}

QString BroadcastUserPickerDialog::emptyText() const {
  if (_search->edit()->text().trimmed().isEmpty() && _loadPage)
    return tr_(QStringLiteral("admin_broadcast_no_recipients"));
  return tr_(QStringLiteral("no_data"));
}

QString BroadcastUserPickerDialog::selectedText() const {
  return tr_(QStringLiteral("admin_broadcast_users_selected"),
             {{QStringLiteral("count"), QString::number(_pickedOrder.size())}});
}

void BroadcastUserPickerDialog::onSearch() {
  _debounce->run([this] { load(); });
}

void BroadcastUserPickerDialog::clearSearch() {
  _debounce->cancel();
  repaint();
  load();
}

void BroadcastUserPickerDialog::load() {
  const QString query = _search->edit()->text().trimmed();
  ++_running;
  repaint();
  launchIn(this, loadTask(++_generation, query.isEmpty() ? std::nullopt : std::optional<QString>(query)),
           QStringLiteral("user picker load"));
}

QCoro::Task<> BroadcastUserPickerDialog::loadTask(int generation, std::optional<QString> query) {
  const QPointer<BroadcastUserPickerDialog> self(this);
  std::optional<BroadcastUserPickerPage> answer;
  std::exception_ptr failure;
  try {
    auto asking = _loadPage ? _loadPage(1, kLimit, query) : serviceUsersPage(1, kLimit, query);
    answer = co_await std::move(asking);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;  // closed meanwhile: nothing changes, nothing is shown
  --_running;
  // Only the newest load may change the list: an older search's answer that comes late is dropped.
  if (generation == _generation) {
    if (answer) {
      _visible = answer->users;
      if (!query) {
        _total = answer->total;
        _totalPages = std::max<qint64>(1, answer->totalPages);
      }
      _model->setUsers(_visible);
    } else if (failure) {
      AppTooltipNotifier::instance().showErrorFromException(failure);
    }
  }
  repaint();
}

void BroadcastUserPickerDialog::repaint() {
  _search->setBusy(isLoading());
  _tickAll->setTicked(allVisibleSelected());
  _tickAll->setEnabled(!_visible.isEmpty());
  _selected->setText(selectedText());
  _model->ticksChanged();
  if (_visible.isEmpty()) {
    _empty->setText(emptyText());
    _area->setCurrentWidget(isLoading() ? _spinnerPage : static_cast<QWidget*>(_empty));
  } else {
    _area->setCurrentWidget(_list);
  }
}

QCoro::Task<std::optional<QList<BroadcastPickedUser>>> showBroadcastUserPickerDialog(
    QWidget* parent, QList<BroadcastPickedUser> picked, bool allSelectedMeansAll,
    BroadcastUserPageLoader loadPage) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("broadcastUserPickerDialog"));
  auto* content = new BroadcastUserPickerDialog(dialog, picked, allSelectedMeansAll, std::move(loadPage));
  const QPointer<BroadcastUserPickerDialog> state(content);
  auto* scope = new FormSubmitScope(content, [state] {
    if (state) state->confirm();
  });
  FormModalOptions frame;
  frame.title = tr_(QStringLiteral("admin_broadcast_pick_users"));
  frame.minHeight = 560;
  frame.width = 460;
  frame.maxWidth = 560;
  dialog->setContent(new FormModalTemplate(scope, frame));
  const std::any result = co_await runModalDialog(dialog);
  if (const auto* users = std::any_cast<QList<BroadcastPickedUser>>(&result)) co_return *users;
  co_return std::nullopt;
}

namespace {

QCoro::Task<std::optional<QStringList>> pickPurgeUserIds(QWidget* parent, BroadcastUserPageLoader loadPage) {
  auto asking = showBroadcastUserPickerDialog(parent, {}, false, std::move(loadPage));
  const std::optional<QList<BroadcastPickedUser>> users = co_await std::move(asking);
  if (!users) co_return std::nullopt;
  if (users->isEmpty()) {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("admin_broadcast_users_required")));
    co_return std::nullopt;
  }
  QStringList ids;
  for (const BroadcastPickedUser& user : *users) ids.append(user.id);
  co_return ids;
}

QCoro::Task<BroadcastUserPickerPage> recipientsPage(QString broadcastId, qint64 page, qint64 limit,
                                                    std::optional<QString> search) {
  const auto& listRecipients = BroadcastDialogServices::instance().listBroadcastRecipients;
  if (!listRecipients) throw std::runtime_error("recipient list not available");
  auto asking = listRecipients(std::move(broadcastId), limit, page, std::move(search));
  const PaginatedBroadcastRecipients recipients = co_await std::move(asking);
  BroadcastUserPickerPage answer;
  for (const BroadcastInboxRecipient& recipient : recipients.items)
    answer.users.append({.id = recipient.userId, .email = recipient.email, .name = recipient.name});
  answer.total = recipients.total;
  answer.totalPages = recipients.totalPages;
  co_return answer;
}

}  // namespace

QCoro::Task<std::optional<QStringList>> pickInboxPurgeUserIds(QWidget* parent) {
  return pickPurgeUserIds(parent, {});
}

QCoro::Task<std::optional<QStringList>> pickBroadcastPurgeUserIds(QWidget* parent, QString broadcastId) {
  BroadcastUserPageLoader loader = [broadcastId](qint64 page, qint64 limit, std::optional<QString> search) {
    return recipientsPage(broadcastId, page, limit, std::move(search));
  };
  return pickPurgeUserIds(parent, std::move(loader));
}
