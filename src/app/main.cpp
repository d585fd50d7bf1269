// MEROedit: configuration editor for digital matrix intercoms.

#include <QApplication>
#include <QTimer>

#include <cstdlib>

#include "platform/Registry.h"
#include "platform/gui/MessageBoxPrompt.h"
#include "shell/gui/MainFrame.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MEROedit"));

    CMainFrame frame;
    MessageBoxPrompt prompt(&frame);
    SetCurrentPrompt(&prompt);

    frame.show();

    // A damaged settings file was put aside at load; tell the operator once.
    const std::string settingsError = Registry::Current().LoadError();
    const bool quitAfterShow = std::getenv("MEROEDIT_QUIT_AFTER_SHOW") != nullptr;
    if (!settingsError.empty() && !quitAfterShow)
        ShowMessage(settingsError, PromptButtons::Ok, PromptIcon::Warning);

    if (quitAfterShow)
        QTimer::singleShot(0, &app, [&frame] { frame.close(); });
    const int rc = app.exec();
    SetCurrentPrompt(nullptr);
    return rc;
}
