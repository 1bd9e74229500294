#pragma once

// What a task threw, as one comparable text: "SessionExpired: <message>", "ApiException <text form>",
// a plain error's message, or "no failure".

#include <string>

#include "data/api_exception.h"
#include "support/run_task.h"

namespace test {

template <typename T>
std::string failureOf(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
  } catch (const SessionExpiredException& e) {
    return "SessionExpired: " + e.message.toStdString();
  } catch (const ApiException& e) {
    return "ApiException " + e.toString().toStdString();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

}  // namespace test
