/*
 * Holds one chosen JSON file and the history of conversions, and takes the tool's actions from
 * dialog to request to save dialog. The page actions build on the request methods: a failed
 * conversion or download shows its own message and answers with an empty optional, so the action
 * above it simply stops. Changed rows raise _revision before the history part is updated; a
 * changed file or converting flag updates the upload part. onInit() has to run before any request,
 * since it sets _useCases.
 */
#include "controller/apps/tools/talvex_converter_controller.h"

#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>

#include "core/launch_in.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/talvex_use_cases.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/files/save_bytes.h"
#include "helpers/utils/platform_file_bytes.h"
#include "helpers/utils/platform_file_bytes_io.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"

namespace {

// Matches the last dot and what follows it: in "a.b.json" that is ".json". At least one character
// must follow the dot, so "name." has no extension. The pattern is static, so it is built once.
const QRegularExpression& lastExtension() {
  static const QRegularExpression pattern(QStringLiteral("\\.[^.]+$"));
  return pattern;
}

void showFailure(std::exception_ptr error, const char* fallbackKey) {
  AppTooltipNotifier::instance().showErrorFromException(std::move(error), QString::fromLatin1(fallbackKey));
}

}  // namespace

QString talvexXlsxNameFromSource(const QString& source) {
  if (source.isEmpty()) return QStringLiteral("result.xlsx");
  const QRegularExpressionMatch extension = lastExtension().match(source);
  if (!extension.hasMatch()) return source;
  const QString base = source.left(extension.capturedStart());
  // A name that is all extension (".json") leaves no base once the save dialog drops the dots that
  // would hide the file: it would be offered as "xlsx", without its type.
  if (plainSaveFileName(base, QString()).isEmpty()) return QStringLiteral("result.xlsx");
  // Only the last extension goes: in "data.v2.json" the match starts at 7, the base is "data.v2"
  // and the result "data.v2.xlsx".
  return base + QStringLiteral(".xlsx");
}

TalvexConverterController::TalvexConverterController(QObject* parent) : MyController(parent) {}

TalvexConverterController::~TalvexConverterController() = default;

void TalvexConverterController::onInit() {
  // Set before the load below, which calls _useCases in its first steps.
  _useCases = getIt().get<TalvexUseCases>();
  launch(loadHistory());
}

// Searches the rows now loaded and answers a copy, which stays valid when a later load replaces
// the list; an unknown id gives nothing.
std::optional<TalvexConversion> TalvexConverterController::conversion(const QString& id) const {
  for (const TalvexConversion& c : _conversions) {
    if (c.id == id) return c;
  }
  return std::nullopt;
}

QCoro::Task<> TalvexConverterController::loadHistory() {
  _isLoadingHistory = true;
  update({historyPart});
  auto listing = _useCases->listConversions();
  std::optional<PaginatedTalvexConversions> page;
  try {
    auto guarded = guard(std::move(listing));
    page = co_await std::move(guarded);
  } catch (const ControllerClosed&) {
    // Caught ahead of the catch-all, which would otherwise swallow it and let the code below go on
    // writing to a closed controller.
    throw;
  } catch (...) {
    // A failed history load changes nothing and says nothing.
  }
  // The page is still empty after a failure, so the rows, the total and the revision keep their
  // former values together.
  if (page) {
    _conversions = page->items;
    _total = page->total;
    ++_revision;
  }
  // Success and failure meet here, so the loading state ends either way.
  _isLoadingHistory = false;
  update({historyPart});
}

// Name and bytes are set together because hasFile() needs both; an earlier choice is replaced.
void TalvexConverterController::setFile(QString name, QByteArray bytes) {
  _fileName = std::move(name);
  _fileBytes = std::move(bytes);
  update({uploadPart});
}

void TalvexConverterController::clearFile() {
  _fileName.reset();
  _fileBytes.reset();
  update({uploadPart});
}

// Sends the held file and answers its result, or nothing when there is no file, when a conversion
// already runs or when the request fails. The file stays chosen afterwards.
QCoro::Task<std::optional<TalvexConvertResult>> TalvexConverterController::convert() {
  if (!hasFile() || _isConverting) co_return std::nullopt;
  // Raised before the first wait, so a second call made meanwhile is turned away by the check
  // above.
  _isConverting = true;
  update({uploadPart});
  std::optional<TalvexConvertResult> result;
  // Both optionals may be read without a further check, since hasFile() held on entry.
  auto converting = _useCases->convert(*_fileBytes, *_fileName);
  try {
    auto guarded = guard(std::move(converting));
    result = co_await std::move(guarded);
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    showFailure(std::current_exception(), "talvex.convert.failed");
  }
  _isConverting = false;
  update({uploadPart});
  // The history reloads after a failed conversion too. It is launched, not awaited, so the caller
  // gets the result without waiting for the list.
  launch(loadHistory());
  co_return result;
}

// Renames through the service and puts the conversion it answers with in place of the loaded row,
// without reloading the history.
QCoro::Task<bool> TalvexConverterController::updateConversionName(QString id, QString name) {
  auto updating = _useCases->updateConversionName(id, name);
  std::optional<TalvexConversion> updated;
  try {
    auto guarded = guard(std::move(updating));
    updated = co_await std::move(guarded);
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    showFailure(std::current_exception(), "talvex.update.failed");
    co_return false;
  }
  // The row may no longer be listed, as after a reload during the request. Then nothing is
  // redrawn, and the answer is still true because the rename itself succeeded.
  for (TalvexConversion& c : _conversions) {
    if (c.id != updated->id) continue;
    c = *updated;
    ++_revision;
    update({historyPart});
    break;
  }
  co_return true;
}

// The row leaves the list only once the service has deleted it; on failure the list and the total
// stay as they were.
QCoro::Task<> TalvexConverterController::deleteConversion(QString id) {
  auto deleting = _useCases->deleteConversion(id);
  const Attempt<void> failure = co_await failureOf(std::move(deleting));
  if (failure.failed()) {
    showFailure(failure.error, "talvex.delete.failed");
    co_return;
  }
  _conversions.removeIf([&id](const TalvexConversion& c) { return c.id == id; });
  // The total counts down without a reload and stops at zero: 12 becomes 11, while 0 would give -1
  // and is clamped to 0. The total itself must not be negative, because std::clamp needs its lower
  // bound to be no greater than its upper one.
  _total = std::clamp<qint64>(_total - 1, 0, _total);
  ++_revision;
  update({historyPart});
}

// The common path of both downloads: it takes over the request task, waits for it and turns a
// failure into a message and an empty answer.
QCoro::Task<std::optional<TalvexFileData>> TalvexConverterController::downloadFile(
    QCoro::Task<TalvexFileData> download) {
  std::optional<TalvexFileData> data;
  try {
    auto guarded = guard(std::move(download));
    data = co_await std::move(guarded);
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    showFailure(std::current_exception(), "talvex.download.failed");
  }
  co_return data;
}

QCoro::Task<std::optional<TalvexFileData>> TalvexConverterController::downloadSource(QString id) {
  return downloadFile(_useCases->downloadSource(std::move(id)));
}

QCoro::Task<std::optional<TalvexFileData>> TalvexConverterController::downloadResult(QString id) {
  return downloadFile(_useCases->downloadResult(std::move(id)));
}

// Asks for a file, reads it within the size limit and keeps it as the chosen one. Without a file
// from the dialog it ends with no message.
QCoro::Task<> TalvexConverterController::pickFile(QWidget* parent) {
  OpenFileRequest request{tr_(QStringLiteral("tools_converter_upload_btn")), QStringLiteral("JSON (*.json)")};
  auto picking = FileDialogs::shared()->openFile(parent, request);
  const std::shared_ptr<PickedFile> file = co_await guard(std::move(picking));
  if (!file) co_return;
  auto reading = readPlatformFileBytes(file, kPickedFileMaxBytes);
  std::optional<QByteArray> bytes;
  try {
    auto guarded = guard(std::move(reading));
    bytes = co_await std::move(guarded);
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    // A file that cannot be read is said so rather than silently dropped.
    showFailure(std::current_exception(), "documents.file_read.failed");
    co_return;
  }
  // An empty file is passed over, and the earlier choice stays.
  if (bytes && !bytes->isEmpty()) setFile(file->name(), *bytes);
}

// Takes the first dropped item and ignores the others. The extension is compared in lower case, so
// "DATA.JSON" is accepted; another type is passed over without a message.
QCoro::Task<> TalvexConverterController::dropFiles(QList<QUrl> urls) {
  if (urls.isEmpty()) co_return;
  const QUrl first = urls.first();
  const QString name = first.fileName();
  if (!name.toLower().endsWith(QLatin1String(".json"))) co_return;
  try {
    // Dropped like picked: a regular file within the limit, never a FIFO or a device read whole.
    setFile(name, readChosenLocalFile(first.toLocalFile(), kPickedFileMaxBytes));
  } catch (...) {
    // The read throws before setFile() is entered, so the earlier choice survives a failed drop.
    showFailure(std::current_exception(), "documents.file_read.failed");
  }
}

QCoro::Task<> TalvexConverterController::convertAndDownload(QWidget* parent) {
  // The widget may be destroyed while the conversion runs; the guarded pointer then gives null
  // instead of a dangling address.
  QPointer<QWidget> owner(parent);
  // Copied before the request, since another file may be chosen or the choice cleared before the
  // answer comes.
  const QString source = _fileName.value_or(QString());
  auto converting = convert();
  const std::optional<TalvexConvertResult> result = co_await guard(std::move(converting));
  // convert() has already shown its failure, if there was one.
  if (!result) co_return;
  AppTooltipNotifier::instance().showResolved({AppMessageStatus::info,
                                               tr_(QStringLiteral("tools_converter_success")),
                                               QStringLiteral("tools_converter_success")});
  // A missing or generic name from the service gives way to one made from the source:
  // "prices.json" is offered as "prices.xlsx". A more specific name from the service is kept.
  const QString name = result->resultFilename.isEmpty() || result->resultFilename == u"result.xlsx"
                           ? talvexXlsxNameFromSource(source)
                           : result->resultFilename;
  auto saving =
      saveBytesWithDialog(owner.data(), plainSaveFileName(name, QStringLiteral("result.xlsx")), result->data);
  const Attempt<void> failure = co_await failureOf(std::move(saving));
  if (failure.failed()) showFailure(failure.error, "talvex.download.failed");
}

QCoro::Task<> TalvexConverterController::saveResult(QWidget* parent, QString id) {
  return saveDownloaded(parent, std::move(id), true);
}

QCoro::Task<> TalvexConverterController::saveSource(QWidget* parent, QString id) {
  return saveDownloaded(parent, std::move(id), false);
}

// Downloads the result or the source of a conversion and offers it in a save dialog; `result`
// picks the request, the name and the fallback name.
QCoro::Task<> TalvexConverterController::saveDownloaded(QWidget* parent, QString id, bool result) {
  QPointer<QWidget> owner(parent);
  // Copied before the download, so a history reload in the meantime cannot change the name. An id
  // that is not listed is still downloaded.
  const std::optional<TalvexConversion> entry = conversion(id);
  auto downloading = result ? downloadResult(id) : downloadSource(id);
  const std::optional<TalvexFileData> data = co_await guard(std::move(downloading));
  if (!data) co_return;
  // The conversion's own name, else the one the download came with, else a fixed one.
  QString name = entry ? (result ? entry->resultFilename : entry->sourceFilename) : QString();
  if (name.isEmpty()) name = data->filename;
  const QString fallback = result ? QStringLiteral("result.xlsx") : QStringLiteral("source.json");
  auto saving = saveBytesWithDialog(owner.data(), plainSaveFileName(name, fallback), data->data);
  const Attempt<void> failure = co_await failureOf(std::move(saving));
  if (failure.failed()) showFailure(failure.error, "talvex.download.failed");
}

QCoro::Task<> TalvexConverterController::confirmDelete(QWidget* parent, QString id) {
  const QString question = tr_(QStringLiteral("tools_converter_delete_confirm"));
  auto asking = showDeleteConfirmDialog(parent, question, question);
  const std::optional<bool> confirmed = co_await guard(std::move(asking));
  // Both "no" and an empty answer end here: the optional equals true only when it holds true.
  if (confirmed != true) co_return;
  auto deleting = deleteConversion(id);
  co_await std::move(deleting);
}
