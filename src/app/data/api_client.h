#pragma once

// The data-access interface of the service: one asynchronous operation per remote method, grouped by
// area. Operations that need a signed-in user or a connected workspace take the access token first;
// public operations take none. Every failure is an ApiException (through the refreshing client also
// SessionExpiredException or a plain error). GrpcApiClient talks to the service; RefreshingApiClient
// chooses and renews the token around it.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

struct AvatarModel;
struct LegalBundle;
struct TokenPairModel;
struct UserModel;

class AuthApiClient {
 public:
  virtual ~AuthApiClient() = default;
  virtual QCoro::Task<TokenPairModel> login(QString email, QString password) = 0;
  // `language` is normalised to "en" or "ru", the language of the mail.
  virtual QCoro::Task<> requestPasswordReset(QString email, QString language) = 0;
  virtual QCoro::Task<> logout(QString token) = 0;
};

class UserApiClient {
 public:
  virtual ~UserApiClient() = default;
  virtual QCoro::Task<UserModel> getCurrentUser(QString token) = 0;
  virtual QCoro::Task<> changePassword(QString token, QString confirmPassword, QString newPassword,
                                       QString oldPassword) = 0;
  virtual QCoro::Task<AvatarModel> uploadAvatar(QString token, QByteArray data, QString filename) = 0;
};

class InfoApiClient {
 public:
  virtual ~InfoApiClient() = default;
};

class CheckApiClient {
 public:
  virtual ~CheckApiClient() = default;
};

class LegalApiClient {
 public:
  virtual ~LegalApiClient() = default;
  virtual QCoro::Task<LegalBundle> getCurrentLegalBundle() = 0;
};

class RootApiClient {
 public:
  virtual ~RootApiClient() = default;
};

class OrgsApiClient {
 public:
  virtual ~OrgsApiClient() = default;
};

class UnitsApiClient {
 public:
  virtual ~UnitsApiClient() = default;
};

class ProductsApiClient {
 public:
  virtual ~ProductsApiClient() = default;
};

class BillingApiClient {
 public:
  virtual ~BillingApiClient() = default;
};

class WorkspaceApiClient {
 public:
  virtual ~WorkspaceApiClient() = default;
};

class WsOrgsApiClient {
 public:
  virtual ~WsOrgsApiClient() = default;
};

class WsStocksApiClient {
 public:
  virtual ~WsStocksApiClient() = default;
};

class WsSupplyPlansApiClient {
 public:
  virtual ~WsSupplyPlansApiClient() = default;
};

class WsUnitsApiClient {
 public:
  virtual ~WsUnitsApiClient() = default;
};

class WsReportsApiClient {
 public:
  virtual ~WsReportsApiClient() = default;
};

class DocumentsApiClient {
 public:
  virtual ~DocumentsApiClient() = default;
};

class TalvexApiClient {
 public:
  virtual ~TalvexApiClient() = default;
};

class NotificationsApiClient {
 public:
  virtual ~NotificationsApiClient() = default;
};

class IssuesApiClient {
 public:
  virtual ~IssuesApiClient() = default;
};

class ApiClient : public AuthApiClient,
                  public UserApiClient,
                  public InfoApiClient,
                  public CheckApiClient,
                  public LegalApiClient,
                  public RootApiClient,
                  public OrgsApiClient,
                  public UnitsApiClient,
                  public ProductsApiClient,
                  public BillingApiClient,
                  public WorkspaceApiClient,
                  public WsOrgsApiClient,
                  public WsStocksApiClient,
                  public WsSupplyPlansApiClient,
                  public WsUnitsApiClient,
                  public WsReportsApiClient,
                  public DocumentsApiClient,
                  public TalvexApiClient,
                  public NotificationsApiClient,
                  public IssuesApiClient {};
