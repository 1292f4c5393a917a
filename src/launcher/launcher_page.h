#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlSchemeHandler>
#include <functional>
#include <optional>

#include "macro_url.h"

class QWebEngineProfile;

// Before the application object exists: the browser passes "macro:" links to the page only
// for a scheme it knows.
void registerMacroScheme();

// Sets up the profile of the launcher's pages: the handlers of the macro schemes, and a script
// in every frame that hands links to "macro:" addresses over as written, since the browser
// lowercases a scheme before the page sees it and only "macro:" in small letters is a macro.
void prepareLauncherProfile(QWebEngineProfile* profile);

// The page of the launcher's browser: "macro:" addresses are carried out here and never
// navigate. Each is judged by the document that asked for it: a frame of a page from the CD is
// from the CD too, because frames from elsewhere are kept out of CD pages; a new window is
// judged by its opener when it was opened; an address reached by a redirect is refused.
class LauncherPage : public QWebEnginePage {
  Q_OBJECT

 public:
  using MacroHandler = std::function<void(const launcher::MacroCommand&)>;

  LauncherPage(QWebEngineProfile* profile, const QString& launcherFolder, MacroHandler onMacro,
               QObject* parent);

  // True while the page shows a loaded page from the CD (or the error page) and no other
  // document is on its way into the main frame: only then may its documents use macros.
  bool showsCdPage() const;
  bool isCdFile(const QUrl& address) const;
  void carryOut(const launcher::MacroCommand& command) const { onMacro_(command); }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  bool mayHoldFrame(const QUrl& address) const;
  void openFromOutsidePage(const QUrl& address) const;

  QString launcherFolder_;
  MacroHandler onMacro_;
  // From the moment a main-frame navigation is let through until it has finished, the document
  // in the main frame may be the old one or the new one.
  bool mainFrameNavigating_ = false;
};

// Stands in for a new browser window opened by a page from the CD: its first address is a
// macro carried out for the opener, a file of the CD or a web page opened with the desktop's
// default program; then the stand-in goes away.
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
// carried out by the page; anything else that fetches a macro address (an image, a frame's
// source, a link written "MACRO:") is refused, which a main frame shows as the error page.
class MacroSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};
