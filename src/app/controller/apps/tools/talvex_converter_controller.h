#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

#include "controller/my_controller.h"
#include "domain/entities/talvex.h"

class QWidget;
class TalvexUseCases;

// The converter tool: the chosen JSON file, the conversion request and the history of conversions.
// Parts: "talvex_upload" (the upload button and dialog) and "talvex_history" (refresh and table).
class TalvexConverterController : public MyController {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("talvex_converter");
  static inline const QString uploadPart = QStringLiteral("talvex_upload");
  static inline const QString historyPart = QStringLiteral("talvex_history");

  explicit TalvexConverterController(QObject* parent = nullptr);
  ~TalvexConverterController() override;

  // Takes the use cases from the locator and starts the first history load.
  void onInit();

  std::optional<QString> fileName() const { return _fileName; }
  bool hasFile() const { return _fileName && _fileBytes; }
  bool isConverting() const { return _isConverting; }
  const QList<TalvexConversion>& conversions() const { return _conversions; }
  std::optional<TalvexConversion> conversion(const QString& id) const;
  bool isLoadingHistory() const { return _isLoadingHistory; }
  qint64 total() const { return _total; }
  int revision() const { return _revision; }

  QCoro::Task<> loadHistory();
  void setFile(QString name, QByteArray bytes);
  void clearFile();
  QCoro::Task<std::optional<TalvexConvertResult>> convert();
  QCoro::Task<bool> updateConversionName(QString id, QString name);
  QCoro::Task<> deleteConversion(QString id);
  QCoro::Task<std::optional<TalvexFileData>> downloadSource(QString id);
  QCoro::Task<std::optional<TalvexFileData>> downloadResult(QString id);

  // The page's actions, with their dialogs over `parent`.
  QCoro::Task<> pickFile(QWidget* parent);
  QCoro::Task<> dropFiles(QList<QUrl> urls);
  QCoro::Task<> convertAndDownload(QWidget* parent);
  QCoro::Task<> saveResult(QWidget* parent, QString id);
  QCoro::Task<> saveSource(QWidget* parent, QString id);
  QCoro::Task<> confirmDelete(QWidget* parent, QString id);

 private:
  QCoro::Task<std::optional<TalvexFileData>> downloadFile(QCoro::Task<TalvexFileData> download);
  QCoro::Task<> saveDownloaded(QWidget* parent, QString id, bool result);

  std::shared_ptr<TalvexUseCases> _useCases;
  std::optional<QString> _fileName;
  std::optional<QByteArray> _fileBytes;
  bool _isConverting = false;
  QList<TalvexConversion> _conversions;
  bool _isLoadingHistory = false;
  qint64 _total = 0;
  int _revision = 0;
};

// The spreadsheet name made from a source name: its last extension replaced by ".xlsx"; "result.xlsx"
// for an empty name and for one with nothing before its extension (".json").
QString talvexXlsxNameFromSource(const QString& source);
