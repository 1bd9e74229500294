#pragma once

// Records the texts of the messages the dialogs show (snackbars), whether or not a window was there
// to show them in.

#include <QString>
#include <QStringList>

#include "helpers/services/messages/ui_message_log.h"

namespace test {

class ShownMessages {
 public:
  ShownMessages() {
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method != QStringLiteral("snackbar")) return;
      // "[STATUS] key: text"
      const qsizetype colon = headline.indexOf(QStringLiteral(": "));
      _texts.append(colon < 0 ? headline : headline.mid(colon + 2));
    });
  }
  ~ShownMessages() { UiMessageLog::setSinkForTesting({}); }
  ShownMessages(const ShownMessages&) = delete;
  ShownMessages& operator=(const ShownMessages&) = delete;

  const QStringList& texts() const { return _texts; }
  QString last() const { return _texts.isEmpty() ? QString() : _texts.last(); }
  void clear() { _texts.clear(); }

 private:
  QStringList _texts;
};

}  // namespace test
