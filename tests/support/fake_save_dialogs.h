#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "helpers/utils/files/file_dialogs.h"

namespace test {

// Answers the save dialog with a fixed path, or cancels it (no answer), and keeps what it was asked.
class FakeSaveDialogs : public FileDialogs {
 public:
  std::optional<QString> answer;
  QList<SaveFileRequest> requests;

  QCoro::Task<std::optional<QString>> saveFile(QWidget*, SaveFileRequest request) override {
    requests.append(request);
    const std::optional<QString> copy = answer;  // co_return of a member would move it out
    co_return copy;
  }
};

}  // namespace test
