#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlSchemeHandler>
#include <functional>
#include <optional>
#include <string>

#include "macro_url.h"

class QWebEngineNewWindowRequest;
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
// from the CD too, because frames from elsewhere are kept out of CD pages. A new window is
// never opened: a link the user clicked on a CD page goes to the desktop's program instead.
class LauncherPage : public QWebEnginePage {
  Q_OBJECT

 public:
  using MacroHandler = std::function<void(const launcher::MacroCommand&)>;

  // `launcherFolder` as the file system's bytes.
  LauncherPage(QWebEngineProfile* profile, const std::string& launcherFolder, MacroHandler onMacro,
               QObject* parent);

  // True while the main frame's committed document is a page from the CD (or the error page),
  // loaded or still loading, and no navigation to a page from elsewhere is on its way: only
  // then may its documents use macros.
  bool showsCdPage() const;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  bool isCdFile(const QUrl& address) const;
  bool mayHoldFrame(const QUrl& address) const;
  void ask(const QUrl& address);
  void carryOutIfWrittenInSmallLetters(const launcher::MacroCommand& command);
  void openNewWindow(QWebEngineNewWindowRequest& request);

  std::string launcherFolder_;
  MacroHandler onMacro_;
  // From the moment a main-frame navigation to a page not from the CD is let through until it
  // has finished, the document in the main frame may be the old one or the new one.
  bool leavingCd_ = false;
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
