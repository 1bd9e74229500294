#pragma once

#include "helpers/utils/picked_file.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Reads a picked file's bytes: up to 5 attempts, 200, 400, 600 and 800 ms apart, each trying the file's
// ways of reading in order until one gives bytes. Nothing when every way gave no bytes and none failed;
// PlatformFileReadException "Failed to read the selected file (<type of the last failure>)" when at
// least one failed.
QCoro::Task<std::optional<QByteArray>> readPlatformFileBytes(std::shared_ptr<PickedFile> file);

// readPlatformFileBytes, and PlatformFileReadException "Failed to read the selected file" when it gives
// nothing or no bytes.
QCoro::Task<QByteArray> requirePlatformFileBytes(std::shared_ptr<PickedFile> file);

// A picked file's second view: the bytes it holds, else its path's content; throws when reading fails.
QByteArray readSecondaryViewBytes(PickedFile& file);

// The wait before attempt `attempt` (1 to 4) of a picked file's read: attempt × 200 ms.
QCoro::Task<> waitBeforeReadAttempt(int attempt);

// The type name of an exception, for failure messages.
QString failureTypeName(const std::exception& error);

// Test seam: replaces the wait between read attempts (milliseconds); an empty function restores timers.
void setReadRetryWaitForTesting(std::function<QCoro::Task<>(int)> wait);
