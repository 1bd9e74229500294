#pragma once

#include <QMap>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class MyFormValidator;

// Helpers shared by the controllers of the open sign-in pages.

// The address as the service knows it: trimmed and lower-cased.
QString normalizeEmail(const QString& address);
// The lower-case code of the current UI language: the language of the service's mails.
QString currentLanguageCode();
// A text as a URI query component.
QString encodeQueryComponent(const QString& text);
// The text of a message key from the error catalog, else the unknown-error text, else the built-in one.
QString localizedFallback(const QString& key);
// What a failed request shows: for a service error (ApiException or a raw gRPC failure) what the
// resolver makes of it with the fallback key, for anything else the fallback key's own text.
QString requestFailureText(const std::exception_ptr& error, const QString& fallbackKey);
// Puts the messages on their fields and shows them without using them up: under the fields, and the
// first one as an error snackbar.
void showFieldErrors(MyFormValidator& form, const QMap<QString, QString>& errors);
// Runs `work` once the page that follows has been drawn.
void afterNextFrame(std::function<void()> work);

// Runs `release` when it goes out of scope, also when a failure or a closed page unwinds the work.
class ScopeExit {
 public:
  explicit ScopeExit(std::function<void()> release) : _release(std::move(release)) {}
  ~ScopeExit() {
    if (_release) _release();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  std::function<void()> _release;
};
