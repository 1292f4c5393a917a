#include "launcher_page.h"

#include <QDesktopServices>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "macro_trust.h"

void registerMacroScheme() {
  QWebEngineUrlScheme scheme("macro");
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  QWebEngineUrlScheme::registerScheme(scheme);
}

LauncherPage::LauncherPage(QWebEngineProfile* profile, const QString& launcherFolder,
                           MacroHandler onMacro, QObject* parent)
    : QWebEnginePage(profile, parent),
      launcherFolder_(launcherFolder),
      onMacro_(std::move(onMacro)) {}

bool LauncherPage::takeAddress(const QUrl& address, const QUrl& askingPage) {
  std::optional<launcher::MacroCommand> command =
      launcher::parseMacroAddress(address.toEncoded().toStdString());
  if (!command) return true;
  if (launcher::macroAllowedFrom(askingPage, launcherFolder_)) onMacro_(*command);
  return false;
}

bool LauncherPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  return takeAddress(url, this->url());
}

QWebEnginePage* LauncherPage::createWindow(WebWindowType) {
  return new NewWindowPage(this);
}

NewWindowPage::NewWindowPage(LauncherPage* opener)
    : QWebEnginePage(opener->profile(), opener), opener_(opener) {}

bool NewWindowPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
  if (!isMainFrame) return false;
  static const QStringList kWebSchemes = {"http", "https", "ftp", "mailto"};
  if (opener_->takeAddress(url, opener_->url()) && kWebSchemes.contains(url.scheme())) {
    QDesktopServices::openUrl(url);
  }
  deleteLater();
  return false;
}

void MacroSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  job->fail(QWebEngineUrlRequestJob::RequestDenied);
}
