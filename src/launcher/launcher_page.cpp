#include "launcher_page.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "macro_trust.h"

namespace {

constexpr char kMacroScheme[] = "macro";
// Carries a link's address as the page wrote it, percent-encoded.
constexpr char kWrittenLinkScheme[] = "macro-link";
// A page loaded from text, as the error page is, has an address of this scheme.
constexpr char kPageTextScheme[] = "data";

// Runs apart from the page's own scripts, so a page cannot change it. A click the page has
// already handled itself is left alone.
constexpr char kWrittenLinkScript[] = R"(
window.addEventListener('click', function (event) {
  if (event.defaultPrevented || !(event.target instanceof Element)) return;
  var link = event.target.closest('a[href], area[href]');
  if (!link || link.protocol !== 'macro:') return;
  event.preventDefault();
  location.href = 'macro-link:' + encodeURIComponent(link.getAttribute('href'));
});
)";

void registerScheme(const char* name) {
  QWebEngineUrlScheme scheme(name);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// The command an address asks for: a link's address as written, or any other "macro:" address
// as the browser passes it.
std::optional<launcher::MacroCommand> macroCommand(const QUrl& address) {
  QByteArray text = address.toEncoded();
  if (address.scheme() == kWrittenLinkScheme) {
    text = QByteArray::fromPercentEncoding(text.mid(qstrlen(kWrittenLinkScheme) + 1));
  }
  return launcher::parseMacroAddress(text.toStdString());
}

bool isWebAddress(const QUrl& address) {
  static const QStringList kWebSchemes = {"http", "https", "ftp", "mailto"};
  return kWebSchemes.contains(address.scheme());
}

}  // namespace

void registerMacroScheme() {
  registerScheme(kMacroScheme);
  registerScheme(kWrittenLinkScheme);
}

void prepareLauncherProfile(QWebEngineProfile* profile) {
  profile->installUrlSchemeHandler(kMacroScheme, new MacroSchemeHandler(profile));
  profile->installUrlSchemeHandler(kWrittenLinkScheme, new MacroSchemeHandler(profile));
  QWebEngineScript script;
  script.setName("written-links");
  script.setSourceCode(kWrittenLinkScript);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setRunsOnSubFrames(true);
  profile->scripts()->insert(script);
}

LauncherPage::LauncherPage(QWebEngineProfile* profile, const QString& launcherFolder,
                           MacroHandler onMacro, QObject* parent)
    : QWebEnginePage(profile, parent),
      launcherFolder_(launcherFolder),
      onMacro_(std::move(onMacro)) {
  connect(this, &QWebEnginePage::loadFinished, this, [this] { mainFrameNavigating_ = false; });
  // Asked only when createWindow() gave no window, that is for a page not from the CD.
  connect(
      this, &QWebEnginePage::newWindowRequested, this,
      [this](QWebEngineNewWindowRequest& request) { openFromOutsidePage(request.requestedUrl()); });
}

bool LauncherPage::showsCdPage() const {
  return !mainFrameNavigating_ && launcher::macroAllowedFrom(url(), launcherFolder_);
}

bool LauncherPage::isCdFile(const QUrl& address) const {
  return launcher::macroAllowedFrom(address, launcherFolder_) &&
         QFileInfo(address.toLocalFile()).isFile();
}

bool LauncherPage::mayHoldFrame(const QUrl& address) const {
  // A frame of about:blank, srcdoc or data: holds what its parent wrote into it.
  static const QStringList kWrittenByParent = {"about", kPageTextScheme};
  if (!launcher::macroAllowedFrom(url(), launcherFolder_)) return true;
  return kWrittenByParent.contains(address.scheme()) ||
         launcher::macroAllowedFrom(address, launcherFolder_);
}

bool LauncherPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (std::optional<launcher::MacroCommand> command = macroCommand(url)) {
    if (type != NavigationTypeRedirect && showsCdPage()) onMacro_(*command);
    return false;
  }
  if (!isMainFrame) return mayHoldFrame(url);
  mainFrameNavigating_ = true;
  return true;
}

QWebEnginePage* LauncherPage::createWindow(WebWindowType) {
  // A page from elsewhere gets no window that could live on, with scripts of its own, after
  // the main frame has returned to the CD.
  return showsCdPage() ? new NewWindowPage(this) : nullptr;
}

void LauncherPage::openFromOutsidePage(const QUrl& address) const {
  if (isWebAddress(address)) QDesktopServices::openUrl(address);
}

NewWindowPage::NewWindowPage(LauncherPage* opener)
    : QWebEnginePage(opener->profile(), opener), opener_(opener) {}

bool NewWindowPage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                            bool isMainFrame) {
  if (!isMainFrame) return false;
  if (std::optional<launcher::MacroCommand> command = macroCommand(url)) {
    if (type != NavigationTypeRedirect) opener_->carryOut(*command);
  } else if (isWebAddress(url) || opener_->isCdFile(url)) {
    QDesktopServices::openUrl(url);
  }
  deleteLater();
  return false;
}

void MacroSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  job->fail(QWebEngineUrlRequestJob::RequestDenied);
}
