#include "ui/Application.h"

#include "data/AliasSettings.h"
#include "ui/Dialogs.h"
#include "ui/PendingEdits.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace ui {
namespace {

int endRequests[2] = {-1, -1};

void writeEndRequest(int)
{
    const char byte = 1;
    // A signal handler can do nothing more when the byte does not go through.
    [[maybe_unused]] const ssize_t written = ::write(endRequests[1], &byte, 1);
}

} // namespace

// Turns SIGTERM and SIGINT into a call made by the event loop: the handler only writes
// a byte, which the loop reads when it next runs.
class Application::EndOnSignals {
public:
    explicit EndOnSignals(Application& application)
    {
        // Without the pair, the signals keep their default effect.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, endRequests) != 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(endRequests[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, &application, [&application] {
            char byte;
            if (::read(endRequests[0], &byte, 1) == 1)
                application.endRequested();
        });
        struct sigaction action {};
        action.sa_handler = writeEndRequest;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, &previousTerm_);
        ::sigaction(SIGINT, &action, &previousInt_);
    }
    ~EndOnSignals()
    {
        if (!notifier_)
            return;
        ::sigaction(SIGTERM, &previousTerm_, nullptr);
        ::sigaction(SIGINT, &previousInt_, nullptr);
        notifier_.reset();
        for (int& end : endRequests) {
            ::close(end);
            end = -1;
        }
    }
    EndOnSignals(const EndOnSignals&) = delete;
    EndOnSignals& operator=(const EndOnSignals&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};

Application::Application()
    : endOnSignals_(std::make_unique<EndOnSignals>(*this)), translator_(std::make_unique<QTranslator>())
{
    // Qt's own dialogs (printing, files, standard buttons) speak French like the rest.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    if (translator_->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator_.get());
    // Told once, before the books are opened with it.
    if (const std::optional<QString> warning = data::AliasSettings::exposedPasswordWarning())
        Dialogs::current().message(*warning);
}

Application::~Application()
{
    destroyAll();
    QCoreApplication::removeTranslator(translator_.get());
}

void Application::adopt(Component& component, QObject& object, Form* window, std::function<void()> forget,
                        OnCreateError onError)
{
    made_.push_back({&object, &component, std::move(forget)});
    if (window && !mainWindow_) {
        mainWindow_ = window;
        window->installEventFilter(this);
        connect(window, &Form::closed, this, [] { QCoreApplication::exit(0); });
    }
    if (onError == OnCreateError::EndProgram && component.creationFailed())
        ending_ = true;
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    // Only the main window is watched; it is not asked who it is, since it may be going.
    if (event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    std::vector<const QObject*> holders;
    for (const Made& m : made_)
        if (m.object)
            holders.push_back(m.object);
    if (PendingEdits::postBeforeQuitting(holders))
        return false;
    event->ignore();
    return true;
}

void Application::endRequested()
{
    endRequested_ = true;
    if (mainWindow_ && mainWindow_->isVisible())
        mainWindow_->close();
}

int Application::run()
{
    int exitCode = ending_ ? 1 : 0;
    if (!ending_ && !endRequested_ && mainWindow_) {
        mainWindow_->show();
        exitCode = QApplication::exec();
    }
    destroyAll();
    return exitCode;
}

void Application::destroyAll()
{
    while (!made_.empty()) {
        Made last = std::move(made_.back());
        made_.pop_back();
        if (last.object)
            last.component->free();
        last.forget();
    }
}

} // namespace ui
