#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlSchemeHandler>
#include <functional>

#include "macro_url.h"

// Before the application object exists: the browser passes "macro:" links to the page only
// for a scheme it knows.
void registerMacroScheme();

// The page of the launcher's browser: "macro:" links are carried out here and never navigate.
class LauncherPage : public QWebEnginePage {
  Q_OBJECT

 public:
  using MacroHandler = std::function<void(const launcher::MacroCommand&)>;

  LauncherPage(QWebEngineProfile* profile, const QString& launcherFolder, MacroHandler onMacro,
               QObject* parent);

  // True when the browser may go on to the address; "macro:" addresses are carried out (when
  // the asking page may use them) and answered with false.
  bool takeAddress(const QUrl& address, const QUrl& askingPage);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  QString launcherFolder_;
  MacroHandler onMacro_;
};

// Stands in for a new browser window: its first address is handed to the page that opened it
// (a "macro:" link) or to the desktop's web browser, and the stand-in goes away.
class NewWindowPage : public QWebEnginePage {
  Q_OBJECT

 public:
  explicit NewWindowPage(LauncherPage* opener);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  LauncherPage* opener_;
};

// Without a handler the browser blocks "macro:" links before the page sees them. Links are
// carried out by the page; anything else that fetches a "macro:" address (an image, a frame's
// source) is refused and does nothing.
class MacroSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};
