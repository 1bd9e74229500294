#pragma once

#include <QList>
#include <QString>

// A legal document of the current bundle; kind is such as "cookie".
struct LegalDocument {
  QString kind{};
  QString version{};
  QString title{};
};

// The current legal bundle, its documents in the service's order.
struct LegalBundle {
  QString bundleId{};
  QString version{};
  QList<LegalDocument> documents{};
};

struct LegalAcceptanceItem {
  QString kind{};
  QString version{};
};

// What a user accepted at sign-up: the bundle, its documents, the page on which they accepted, and
// the client identifier of legal acceptances (a deployment setting).
struct LegalAcceptance {
  QString bundleId{};
  QString bundleVersion{};
  QList<LegalAcceptanceItem> items{};
  QString pageUrl{};
  QString userAgent{};
};
