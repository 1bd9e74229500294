#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The one-line legal footer under every application screen: the copyright, the operator, the contact
// address and the links to the documentation and the legal documents of the service.
class LegalFooter : public QWidget {
  Q_OBJECT
 public:
  explicit LegalFooter(QWidget* parent = nullptr);

  // The line's parts in order, as plain text.
  QStringList parts() const;
  // The link targets in order ("mailto:…", "/docs/", …).
  QStringList links() const;
  QLabel* label() const { return _label; }

  // Where activated links go. The default resolves paths against the service origin and opens the
  // result in the browser or, for mail links, the mail program.
  static void setLinkHandler(std::function<void(const QString& link)> handler);
  static void openLink(const QString& link);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();

  QLabel* _label;
};
