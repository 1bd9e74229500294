#include "helpers/services/session/system_info_service.h"

SystemInfoService& SystemInfoService::instance() {
  static SystemInfoService service;
  return service;
}

void SystemInfoService::setInfo(SystemInfo info) {
  _info = std::move(info);
  _loaded = true;
}

void SystemInfoService::clear() {
  _info = SystemInfo{};
  _loaded = false;
}
