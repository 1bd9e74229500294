#include "core/launch_in.h"

#include "core/dev_log.h"

void launch_detail::reportFailure(const QString& what, const std::exception_ptr& failure) noexcept {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    qCWarning(lcAppError).noquote() << what << "failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError).noquote() << what << "failed";
  }
}
