// Whatever text reaches the support log, masking it must end and must not crash: free text, and
// text that looks like JSON (it is parsed and masked member by member).
#include "core/log_redaction.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  LogRedaction::toText(LogPayload(QString::fromUtf8(bytes)));
  LogRedaction::toText(LogPayload(bytes));
  return 0;
}
