#include "platform/win/GuiApplication.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/win/Runtime.h"
#include "platform/win/ThreadQueue.h"

namespace win {

namespace {

// The toolkit's own texts (the labels and buttons of the file, print, colour and
// font dialogs, the edit boxes' standard menu) in Chinese, as a Chinese system
// shows them. Without the translations installed the texts stay English.
void LoadToolkitTranslations()
{
    static QTranslator *translator = nullptr;
    if (translator)
        return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

} // namespace

struct GuiApplication::Impl {
    std::unique_ptr<QApplication> app;
};

GuiApplication::GuiApplication(int &argc, char **argv) : impl_(std::make_unique<Impl>())
{
    if (!QCoreApplication::instance()) {
        // The toolkit's runtime folder is this user's own, as the layer chose it.
        ExportRuntimeFolder();
        impl_->app = std::make_unique<QApplication>(argc, argv);
    }
    LoadToolkitTranslations();
    AttachEventLoopHost(CurrentQueue());
}

GuiApplication::~GuiApplication() = default;

int GuiApplication::Run() { return RunMainLoop(); }

} // namespace win
