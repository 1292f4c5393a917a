#include "launcher_page.h"

#include <QDesktopServices>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "cd_path.h"
#include "macro_trust.h"

namespace {

constexpr char kMacroScheme[] = "macro";
// Carries a link's address as the page wrote it, percent-encoded.
constexpr char kWrittenLinkScheme[] = "macro-link";
// A page loaded from text, as the error page is, has an address of this scheme.
constexpr char kPageTextScheme[] = "data";

// Runs apart from the page's own scripts, so a page cannot change it. A click the page has
// already handled itself is left alone, and so is a click a script made that cannot be
// cancelled: the browser follows its link anyway, and only that address is judged. An SVG link
// writes its address in xlink:href.
constexpr char kWrittenLinkScript[] = R"(
window.addEventListener('click', function (event) {
  if (event.defaultPrevented || !event.cancelable || !(event.target instanceof Element)) return;
  var link = event.target.closest('a, area');
  if (!link) return;
  var written = link.getAttribute('href');
  if (written === null) written = link.getAttributeNS('http://www.w3.org/1999/xlink', 'href');
  if (written === null || !/^[\s]*macro:/i.test(written)) return;
  event.preventDefault();
  location.href = 'macro-link:' + encodeURIComponent(written);
});
)";

// A script sets an address without showing how it wrote it, and the browser writes every
// scheme in small letters. Such a macro is carried out only when the document's own text
// (its scripts, handlers and addresses, and those of the frames it can see) spells the scheme
// "macro:" and never in another letter case.
constexpr char kSpelledInSmallLettersScript[] = R"(
(function () {
  var texts = [];
  (function collect(view) {
    try { texts.push(view.document.documentElement.outerHTML); } catch (e) {}
    for (var i = 0; i < view.frames.length; ++i) collect(view.frames[i]);
  })(window);
  var spelled = texts.join('\n').match(/macro:/ig) || [];
  return spelled.length > 0 && spelled.every(function (s) { return s === 'macro:'; });
})()
)";

void registerScheme(const char* name) {
  QWebEngineUrlScheme scheme(name);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// A macro an address asks for, and whether the page's spelling of it was seen.
struct AskedMacro {
  launcher::MacroCommand command;
  bool writtenFormSeen = false;
};

std::optional<AskedMacro> askedMacro(const QUrl& address) {
  QByteArray text = address.toEncoded();
  const bool written = address.scheme() == kWrittenLinkScheme;
  if (written) text = QByteArray::fromPercentEncoding(text.mid(qstrlen(kWrittenLinkScheme) + 1));
  std::optional<launcher::MacroCommand> command = launcher::parseMacroAddress(text.toStdString());
  if (!command) return std::nullopt;
  return AskedMacro{*command, written};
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

LauncherPage::LauncherPage(QWebEngineProfile* profile, const std::string& launcherFolder,
                           MacroHandler onMacro, QObject* parent)
    : QWebEnginePage(profile, parent),
      launcherFolder_(launcherFolder),
      onMacro_(std::move(onMacro)) {
  connect(this, &QWebEnginePage::loadFinished, this, [this] { leavingCd_ = false; });
  connect(this, &QWebEnginePage::newWindowRequested, this, &LauncherPage::openNewWindow);
}

bool LauncherPage::showsCdPage() const {
  return !leavingCd_ && launcher::macroAllowedFrom(url(), launcherFolder_);
}

bool LauncherPage::isCdFile(const QUrl& address) const {
  const std::optional<std::string> path = launcher::localPath(address);
  return path && launcher::macroAllowedFrom(address, launcherFolder_) &&
         launcher::isRegularFile(*path);
}

bool LauncherPage::mayHoldFrame(const QUrl& address) const {
  // A frame of about:blank, srcdoc or data: holds what its parent wrote into it.
  static const QStringList kWrittenByParent = {"about", kPageTextScheme};
  if (!launcher::macroAllowedFrom(url(), launcherFolder_)) return true;
  return kWrittenByParent.contains(address.scheme()) ||
         launcher::macroAllowedFrom(address, launcherFolder_);
}

bool LauncherPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
  if (askedMacro(url)) {
    ask(url);
    return false;
  }
  if (!isMainFrame) return mayHoldFrame(url);
  leavingCd_ = !launcher::macroAllowedFrom(url, launcherFolder_);
  return true;
}

void LauncherPage::ask(const QUrl& address) {
  const std::optional<AskedMacro> asked = askedMacro(address);
  if (!asked || !showsCdPage()) return;
  if (asked->writtenFormSeen) {
    onMacro_(asked->command);
  } else {
    carryOutIfWrittenInSmallLetters(asked->command);
  }
}

void LauncherPage::carryOutIfWrittenInSmallLetters(const launcher::MacroCommand& command) {
  const QUrl askedFrom = url();
  runJavaScript(kSpelledInSmallLettersScript, QWebEngineScript::ApplicationWorld,
                [this, command, askedFrom](const QVariant& inSmallLetters) {
                  if (inSmallLetters.toBool() && showsCdPage() && url() == askedFrom) {
                    onMacro_(command);
                  }
                });
}

void LauncherPage::openNewWindow(QWebEngineNewWindowRequest& request) {
  // Only the user's own click on a page from the CD reaches the desktop: a page cannot open
  // windows by itself, and a page from elsewhere cannot at all.
  if (!request.isUserInitiated() || !showsCdPage()) return;
  const QUrl address = request.requestedUrl();
  if (askedMacro(address)) {
    ask(address);
  } else if (isWebAddress(address) || isCdFile(address)) {
    QDesktopServices::openUrl(address);
  }
}

void MacroSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  job->fail(QWebEngineUrlRequestJob::RequestDenied);
}
