/*
 * Feeds the paged grid with members from the controller and paints their name cells with avatars
 * fetched on demand. Painting drives the loading: paintName asks ensureAvatarLoaded, which takes
 * bytes from the controller's cache or downloads them, and storeAvatar decodes them, fills
 * _avatars and repaints the grid. _downloading holds an id from the request until the decoded
 * result is stored, and a result whose id is no longer in it is dropped. takeReloadRequest relies
 * on that when it clears the sets on a refresh.
 */
#include "helpers/widgets/workspaces/ws_members_table_box.h"

#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QTimer>

#include <cmath>

#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/palette.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/outside_image.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "helpers/widgets/workspaces/ws_member_card_dialog.h"

namespace {

// Used for the circle, the size pictures are decoded at and the indent of the name, which
// therefore change together.
constexpr double kAvatarRadius = 12;
// What an entry of the decoded pictures costs besides its pixels.
constexpr qsizetype kAvatarEntryCost = 256;

QFont cellFont(const QFont& base, bool semiBold) {
  QFont font = base;
  font.setPixelSize(14);
  if (semiBold) font.setWeight(QFont::DemiBold);
  return font;
}

// A controller already gone gives empty bytes, the same as a member without a picture. The ids are
// taken by value, since the coroutine keeps them across its wait.
QCoro::Task<QByteArray> downloadVia(QPointer<WsMembersController> controller, QString avatarId,
                                    QString userId) {
  if (!controller) co_return QByteArray();
  auto download = controller->downloadAvatar(avatarId, userId);
  co_return co_await std::move(download);
}

}  // namespace

WsMembersTableBox::WsMembersTableBox(WsMembersController* controller, QWidget* parent)
    : PagedTableBox(parent), _controller(controller), _avatars(kMaxDecodedAvatarBytes) {
  setObjectName(QStringLiteral("wsMembersTableBox"));
  // Keeps turning the spinners of avatars being downloaded.
  _spinnerTick = new QTimer(this);
  // Single shot: each paint that still shows a spinner starts it again, so the repaints end by
  // themselves once no painted cell is loading.
  _spinnerTick->setSingleShot(true);
  _spinnerTick->setInterval(40);
  connect(_spinnerTick, &QTimer::timeout, this, [this] {
    if (table()) table()->gridView()->viewport()->update();
  });
  // Called here because the base constructor could not yet reach this class's overrides, such as
  // buildColumns.
  rebuild();
  // A change of the search text empties the controller's lists at once; the fetch follows the debounce.
  if (QLineEdit* search = searchField()) {
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
      if (_controller) _controller->resetSearchState(text.trimmed());
    });
  }
}

// The status is stored as a fixed word, not as translated text; the status renderer compares with
// "online" and translates while painting.
GenericTableRow WsMembersTableBox::rowFor(const WorkspaceMember& member) {
  return GenericTableRow(
      {{QStringLiteral("name"), member.name},
       {QStringLiteral("email"), member.email},
       {QStringLiteral("role"), WsMembersController::roleLabel(member.acl)},
       {QStringLiteral("status"), member.online ? QStringLiteral("online") : QStringLiteral("offline")}},
      member.userId);
}

// Returns a copy, so the caller can keep it while the controller's lists change. An unknown key
// gives nothing, and the name cell then shows the plain icon.
std::optional<WorkspaceMember> WsMembersTableBox::memberOf(const QString& userId) const {
  if (!_controller || userId.isEmpty()) return std::nullopt;
  for (const WorkspaceMember& member : _controller->visibleMembers())
    if (member.userId == userId) return member;
  for (const WorkspaceMember& member : _controller->loadedMembers())
    if (member.userId == userId) return member;
  return std::nullopt;
}

std::vector<GenericTableColumn> WsMembersTableBox::buildColumns() {
  // The renderer is handed over with the column, so it holds a guarded pointer and paints nothing
  // once the table is gone.
  const QPointer<WsMembersTableBox> self(this);
  GenericTableColumn name = column(QStringLiteral("name"), QStringLiteral("name"), 200, 140);
  name.renderer = [self](const GenericTableCellPaint& cell) {
    if (self) self->paintName(cell);
  };
  GenericTableColumn status = column(QStringLiteral("status"), QStringLiteral("status"), 120, 80);
  status.renderer = [](const GenericTableCellPaint& cell) {
    const bool online = genericTableValueText(cell.value) == u"online";
    QPainter& painter = *cell.painter;
    painter.save();
    painter.setFont(cellFont(cell.font, true));
    painter.setPen(online ? palette::kGreen800 : palette::kDangerRed);
    const QString text =
        tr_(online ? QStringLiteral("ws_status_online") : QStringLiteral("ws_status_offline"));
    painter.drawText(cell.rect, Qt::AlignLeft | Qt::AlignVCenter,
                     elidedToWidth(painter.fontMetrics(), text, cell.rect.width()));
    painter.restore();
  };
  // The same two labels and semibold font as in the renderer above; a change to one has to be made
  // in the other.
  status.fitTextKeys = {QStringLiteral("ws_status_online"), QStringLiteral("ws_status_offline")};
  status.fitFont = cellFont(QFont(MyTextStyle::fontFamily()), true);
  return {name, column(QStringLiteral("email"), QStringLiteral("email_address"), 250, 160),
          column(QStringLiteral("role"), QStringLiteral("ws_role"), 160, 100), status};
}

// Runs at each repaint of a name cell, so it only starts work and never waits for it.
void WsMembersTableBox::paintName(const GenericTableCellPaint& cell) {
  const std::optional<WorkspaceMember> member =
      cell.row ? memberOf(cell.row->valueKey().value_or(QString())) : std::nullopt;
  // Comes before the look is put together: it may mark the id as downloading, and the spinner then
  // shows in this same paint.
  ensureAvatarLoaded(member);
  MemberAvatarLook look;
  if (member && member->hasAvatar()) {
    const QString id = *member->avatarId;
    // Three cases: a null pointer means nothing known yet, an entry without a value no picture, an
    // entry with one the picture. The cache owns the entry, so the pointer must not be used after
    // a later insert.
    const std::optional<QImage>* known = _avatars.object(id);
    if (known && !known->has_value() && !_triedCache.contains(id)) {
      // A picture another view put into the cache after this table's download failed: decoded once,
      // not on every paint.
      _triedCache.insert(id);
      // Empty cached bytes are passed over, as they would only store "no picture" again.
      if (const std::optional<QByteArray> cached = _controller ? _controller->peekAvatar(id) : std::nullopt;
          cached && !cached->isEmpty()) {
        // Needed before storeAvatar, whose result is dropped for an id not in this set.
        _downloading.insert(id);
        storeAvatar(id, *cached);
        // Bytes refused before are answered at once, and their entry replaced the one read above.
        known = _avatars.object(id);
      }
    }
    if (known && known->has_value()) look.picture = **known;
    look.loading = look.picture.isNull() && _downloading.contains(id);
  }
  QPainter& painter = *cell.painter;
  const QPointF centre(cell.rect.left() + kAvatarRadius, cell.rect.center().y() + 0.5);
  paintMemberAvatar(painter, centre, kAvatarRadius, look);
  // Left alone while running: a restart by each loading cell would keep pushing the tick back.
  if (look.loading && !_spinnerTick->isActive()) _spinnerTick->start();
  painter.save();
  painter.setFont(cellFont(cell.font, false));
  painter.setPen(cell.textColor);
  // The name starts 32 px from the cell's left edge (24 for the circle, 8 of gap), and is elided
  // to the width that remains.
  const QRect text = cell.rect.adjusted(int(2 * kAvatarRadius) + 8, 0, 0, 0);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   elidedToWidth(painter.fontMetrics(), genericTableValueText(cell.value), text.width()));
  painter.restore();
}

void WsMembersTableBox::ensureAvatarLoaded(const std::optional<WorkspaceMember>& member) {
  if (!member || !member->hasAvatar()) return;
  const QString id = *member->avatarId;
  // An entry without a picture counts as known, so a failed download is not repeated at each
  // paint; it is tried again after a refresh or once the cache has dropped the entry.
  if (_avatars.contains(id) || _downloading.contains(id)) return;
  // Marked before any work starts, so that repaints in the meantime do not ask a second time.
  _downloading.insert(id);
  // Any cached answer ends the search, empty bytes too: they are stored as "no picture" without a
  // download.
  if (const std::optional<QByteArray> cached = _controller ? _controller->peekAvatar(id) : std::nullopt) {
    storeAvatar(id, *cached);
    return;
  }
  const QPointer<WsMembersTableBox> self(this);
  const QString userId = member->userId;
  // Put off to the event loop, because this is called from inside a paint.
  QTimer::singleShot(0, this, [self, id, userId] {
    if (!self || !self->isVisible()) {
      // Hidden meanwhile: the mark is taken back, so the next paint asks again. Left in, it would
      // block the id and keep its spinner turning.
      if (self) self->_downloading.remove(id);
      return;
    }
    // A failure arrives as a result instead of an exception, so the callback below runs in that
    // case too and the id does not stay marked.
    auto download = attempt(downloadVia(self->_controller, id, userId));
    launchIn(self, std::move(download), QStringLiteral("member avatar"),
             [self, id](Attempt<QByteArray> result) {
               if (!self || !self->_downloading.contains(id)) return;
               self->storeAvatar(id, result.failed() ? QByteArray() : *result.value);
             });
  });
}

void WsMembersTableBox::storeAvatar(const QString& avatarId, const QByteArray& bytes) {
  // Kept at the size the circle shows, whatever size the picture states, and decoded off the
  // interface thread; the spinner turns meanwhile. A refresh that forgot the id drops the result.
  const int side = int(std::ceil(2 * kAvatarRadius * devicePixelRatioF()));
  const QPointer<WsMembersTableBox> self(this);
  auto decode = decodeOutsideImageInBackground(bytes, QSize(side, side), Qt::KeepAspectRatioByExpanding);
  launchIn(this, std::move(decode), QStringLiteral("member avatar"), [self, avatarId](QImage picture) {
    // remove both tests and clears the mark: it returns false when the id was no longer awaited.
    if (!self || !self->_downloading.remove(avatarId)) return;
    // A picture the cache cannot hold is kept as none: left out, it would be decoded again on every
    // paint.
    if (kAvatarEntryCost + picture.sizeInBytes() > kMaxDecodedAvatarBytes) picture = QImage();
    // Counted after the check and before the picture is moved away. A circle of 48 x 48 at four
    // bytes a pixel costs 9216 + 256 = 9472, so about 440 fit; an entry without a picture costs
    // 256.
    const qsizetype cost = kAvatarEntryCost + picture.sizeInBytes();
    self->_avatars.insert(avatarId,
                          new std::optional<QImage>(
                              picture.isNull() ? std::nullopt : std::optional<QImage>(std::move(picture))),
                          cost);
    // The whole viewport is repainted, as nothing records which rows show this avatar.
    if (self->table()) self->table()->gridView()->viewport()->update();
  });
}

// After the wait only locals and the static rowFor are used, so the table may be destroyed while
// the page is on its way. Code added there that touches the table needs a guard.
QCoro::Task<GenericTablePage> WsMembersTableBox::fetchRows(bool reset) {
  const QPointer<WsMembersController> controller = _controller;
  if (!controller) co_return GenericTablePage{{}, true};
  auto fetch = controller->fetchPageForScroll(reset);
  const auto page = co_await std::move(fetch);
  GenericTablePage result{{}, page.second};
  for (const WorkspaceMember& member : page.first) result.rows.push_back(rowFor(member));
  co_return result;
}

void WsMembersTableBox::resetSearch(const QString& trimmedText) {
  if (_controller) _controller->resetSearchState(trimmedText);
}

// The card gets a copy of the member as it was at the click. Its picture is fetched through the
// controller, since the ones kept here are sized for the 24 px circle.
void WsMembersTableBox::activateRow(const QString& key) {
  const std::optional<WorkspaceMember> member = memberOf(key);
  if (!member) return;
  const QPointer<WsMembersController> controller = _controller;
  MemberAvatarLoader load = [controller](QString avatarId, QString userId) {
    return downloadVia(controller, avatarId, userId);
  };
  auto card = showWsMemberCardDialog(this, *member, load);
  launchIn(this, std::move(card), QStringLiteral("member card"));
}

GenericTableRows WsMembersTableBox::shownRows() {
  std::vector<GenericTableRow> rows;
  if (_controller)
    for (const WorkspaceMember& member : _controller->visibleMembers()) rows.push_back(rowFor(member));
  return rows;
}

qint64 WsMembersTableBox::totalCount() const {
  return _controller ? qint64(_controller->total()) : 0;
}

// Page 2 of 3 gives true, 3 of 3 false; without a controller there is nothing more to load.
bool WsMembersTableBox::hasMorePages() const {
  return _controller && _controller->currentPage() < _controller->totalPages();
}

bool WsMembersTableBox::takeReloadRequest() {
  if (!_controller) return false;
  const int generation = _controller->reloadGeneration();
  // The grid's first load fetches the first page by itself.
  if (_seenGeneration < 0) {
    _seenGeneration = generation;
    return false;
  }
  // Compared for difference only: going from 4 to 6 between two calls causes one reload, not two.
  if (generation == _seenGeneration) return false;
  // Remembered before returning, so that each new generation is reported once.
  _seenGeneration = generation;
  // A refresh: the avatars are asked for again.
  _avatars.clear();
  // Downloads and decodings under way are not stopped; their callbacks find the id missing and
  // drop the result, unless it has been asked for again.
  _downloading.clear();
  _triedCache.clear();
  return true;
}
