#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

class QSettings;

// Raised by the operations that need the preference store before LocalStorage::init has completed.
class LocalStorageNotInitialized : public std::logic_error {
 public:
  LocalStorageNotInitialized() : std::logic_error("Call LocalStorage.init() to initialize local storage") {}
};

// Typed access to the preference store (an INI file at AppPaths::preferencesFile()). Every key and its
// encoding is fixed here; lists are stored as JSON arrays of texts. It stores plain values only: the
// language and the theme read and write their saved forms through it, it knows neither of them. The
// remembered password lives in the secure credential store (SecureStore::shared()), never in the preference
// file.
//
// Setters write through at once and complete with whether the file could be written. The operations that
// need the store throw LocalStorageNotInitialized before init(); the route, push id and list-filter ones
// give their defaults instead. Corrupt stored values read as the defaults.
class LocalStorage {
 public:
  // Opens the store, then runs initData.
  static QCoro::Task<> init();
  // Reads the signed-in flag (see seededLoggedInUser).
  static QCoro::Task<> initData();
  static bool isReady();

  // The flag "user" as initData read it: the signed-in state to assume until the session is restored.
  static bool seededLoggedInUser();

  static QCoro::Task<bool> setLoggedInUser(bool flag);
  static QCoro::Task<bool> removeLoggedInUser();

  // The saved language code ("lang_code"), nothing when absent.
  static std::optional<QString> getLanguage();
  static QCoro::Task<bool> setLanguage(QString code);

  // The theme's saved JSON form ("theme_customizer"), nothing when absent.
  static std::optional<QString> getCustomizer();
  static QCoro::Task<bool> setCustomizer(QString json);

  static QString getLastAuthEmail();
  static QCoro::Task<bool> setLastAuthEmail(QString address);

  // The remembered password in the secure credential store ("" when absent). Failures of that store are
  // raised (SecureStoreError); the password is never written anywhere else.
  static QCoro::Task<QString> getLastAuthPassword();
  static QCoro::Task<> setLastAuthPassword(QString password);
  static QCoro::Task<> removeLastAuthPassword();

  static bool getRememberMe();
  static QCoro::Task<bool> setRememberMe(bool flag);

  // The user's remembered route, trimmed; nothing when not ready, without a user id, or when blank.
  static std::optional<QString> getLastAppRoute(const QString& userId);
  // Stores the route unchanged; false without writing when not ready or when route or user id is empty.
  static QCoro::Task<bool> setLastAppRoute(QString route, QString userId);

  static std::optional<QString> getDesktopPushInstallId();
  // Stores the trimmed id; a blank id completes with false and writes nothing.
  static QCoro::Task<bool> setDesktopPushInstallId(QString id);

  // The stored filter values that are allowed; the defaults when not ready or never stored.
  static QSet<QString> getListFilterSet(const QString& name, const QSet<QString>& allowed,
                                        const QSet<QString>& defaults);
  // Stores the values as a list in ascending order.
  static QCoro::Task<bool> setListFilterSet(QString name, QSet<QString> values);
  static bool getListFilterBool(const QString& name);
  static QCoro::Task<bool> setListFilterBool(QString name, bool value);

  // Saved column widths of a data table; an empty map when absent or not a JSON object of numbers.
  static QMap<QString, double> getColumnWidths(const QString& tableId);
  static QCoro::Task<bool> setColumnWidths(QString tableId, QMap<QString, double> widths);

  // Lists of texts under other keys ("test_tr", "os_notif_seen_" + user id), in the same encoding as the
  // filters. Reading gives nothing when not ready, absent or corrupt; writing gives false when not ready.
  static std::optional<QStringList> getStringList(const QString& key);
  static bool setStringList(const QString& key, const QStringList& values);

  // The open store, nullptr before init.
  static QSettings* handle();

  // Test seam: closes the store and forgets the seeded flag.
  static void resetForTesting();

 private:
  static QString _lastAppRouteKey(const QString& userId);
  static QString _listFilterKey(const QString& name);
};

// A stored filter list as a set: the defaults when nothing is stored, else the stored texts among the
// allowed ones (possibly none).
QSet<QString> decodeStoredStringSet(const std::optional<QStringList>& stored, const QSet<QString>& allowed,
                                    const QSet<QString>& defaults);
