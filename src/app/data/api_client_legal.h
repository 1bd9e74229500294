#pragma once

// LegalService: the legal documents in force.

#include <qcoro/qcorotask.h>

struct LegalBundle;

class LegalApiClient {
 public:
  virtual ~LegalApiClient() = default;
  virtual QCoro::Task<LegalBundle> getCurrentLegalBundle() = 0;
};
