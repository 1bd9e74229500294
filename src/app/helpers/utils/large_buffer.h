#pragma once

#include <QtGlobal>

// Asks the system to back a large buffer that is about to be filled with huge pages: one fault per
// 2 MiB instead of per 4 KiB, which matters when a reader fills tens of megabytes at once. Only the
// aligned interior of the buffer is advised; small buffers and other systems are left alone.
void adviseLargeBuffer(void* data, qint64 size);
