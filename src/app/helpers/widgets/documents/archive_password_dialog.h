#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <optional>
#include <utility>

#include "core/background_work.h"

class AppModalDialog;
class FormPrimaryButton;
class FormOutlinedButton;
class MyText;
class ZenmorTextField;

// Tries a typed password: the archive's decoded result, or a failure (DocumentArchiveException
// carries the key shown under the field).
using ArchivePasswordDecode = std::function<QCoro::Task<std::any>(QString password)>;

// The small dialog that asks for an archive's password until one opens it or the user gives up. There
// is no limit on the number of tries; an empty field never reaches `decode`.
class ArchivePasswordDialog : public QWidget {
  Q_OBJECT
 public:
  ArchivePasswordDialog(AppModalDialog* dialog, ArchivePasswordDecode decode, QWidget* parent = nullptr);

  ZenmorTextField* field() const { return _field; }
  bool busy() const { return _busy; }
  QString errorText() const;
  void submit();

 private:
  QCoro::Task<> trySubmit();
  void setBusy(bool busy);
  void setError(const QString& error);
  void focusField();

  QPointer<AppModalDialog> _dialog;
  ArchivePasswordDecode _decode;
  ZenmorTextField* _field;
  MyText* _error;
  QWidget* _errorGap;
  FormPrimaryButton* _unlock;
  FormOutlinedButton* _cancel;
  bool _obscure = true;
  bool _busy = false;
};

// Opens the dialog; the first value `decode` gave, or an empty value when the user cancelled.
QCoro::Task<std::any> runArchivePasswordDialog(QWidget* parent, ArchivePasswordDecode decode);

namespace archive_password_detail {
template <typename T>
QCoro::Task<std::any> decodeInBackground(std::function<T(QString)> decode, QString password) {
  auto work = [decode, password] { return decode(password); };
  auto task = runInBackground(std::move(work));
  T value = co_await std::move(task);
  co_return std::any(std::move(value));
}
}  // namespace archive_password_detail

// The password dialog over a synchronous `decode` (which throws when the password does not open the
// archive), run off the UI thread: the result of the first successful decode, or nothing when the
// user cancels.
template <typename T>
QCoro::Task<std::optional<T>> showArchivePasswordDialog(QWidget* parent, std::function<T(QString)> decode) {
  ArchivePasswordDecode inBackground = [decode](QString password) {
    return archive_password_detail::decodeInBackground<T>(decode, std::move(password));
  };
  auto run = runArchivePasswordDialog(parent, std::move(inBackground));
  std::any result = co_await std::move(run);
  if (T* value = std::any_cast<T>(&result)) {
    std::optional<T> out(std::move(*value));
    co_return out;
  }
  co_return std::nullopt;
}
