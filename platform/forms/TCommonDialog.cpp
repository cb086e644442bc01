/*
 * Keeps one process-wide recorder of dialogs for tests. When it is on, each dialog passes a
 * description of itself to RecordedDialogAnswer, which logs it, takes the next scripted answer,
 * and runs the WhileDialogShown callback in place of showing anything. Every access to the
 * recorder is under its single mutex. CanShowDialogs and OwnerWindow decide whether a real dialog
 * can appear and over which window.
 */
#include "platform/forms/TCommonDialog.h"

#include "platform/forms/TControl.h"
#include "platform/win/ModalLoop.h"

#include <QApplication>

#include <deque>
#include <functional>
#include <mutex>

namespace win {
namespace {

struct Recorder {
    std::mutex lock;
    bool on = false;
    std::deque<DialogAnswer> script;
    std::vector<ShownDialog> shown;
    std::function<void(const ShownDialog &)> whileShown;
};

Recorder &R()
{
    // Allocated once and never freed, so it stays usable even while static objects are destroyed.
    static auto *recorder = new Recorder;
    return *recorder;
}

} // namespace

// Switching recording on or off also clears the script, the log and the callback.
void RecordDialogs(bool on)
{
    std::lock_guard<std::mutex> guard(R().lock);
    R().on = on;
    R().script.clear();
    R().shown.clear();
    R().whileShown = nullptr;
}

void WhileDialogShown(std::function<void(const ShownDialog &)> whileShown)
{
    std::lock_guard<std::mutex> guard(R().lock);
    R().whileShown = std::move(whileShown);
}

void ScriptDialogAnswers(std::vector<DialogAnswer> answers)
{
    std::lock_guard<std::mutex> guard(R().lock);
    R().script.assign(answers.begin(), answers.end());
}

std::vector<ShownDialog> ShownDialogs()
{
    std::lock_guard<std::mutex> guard(R().lock);
    return R().shown;
}

std::optional<DialogAnswer> RecordedDialogAnswer(const ShownDialog &shown)
{
    // With the script used up, the answer is a default-constructed DialogAnswer.
    DialogAnswer answer;
    std::function<void(const ShownDialog &)> whileShown;
    {
        std::lock_guard<std::mutex> guard(R().lock);
        if (!R().on)
            return std::nullopt;
        R().shown.push_back(shown);
        // Scripted answers are consumed in order, one for each recorded dialog.
        if (!R().script.empty()) {
            answer = R().script.front();
            R().script.pop_front();
        }
        whileShown = R().whileShown;
    }
    // Outside the lock: what it runs may show dialogs of its own.
    if (whileShown) {
        ModalLoopScope loopScope;
        whileShown(shown);
    }
    return answer;
}

bool CanShowDialogs()
{
    // Without a QApplication (a core or GUI-only application) no widgets can be shown.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QString platform = QGuiApplication::platformName();
    // The offscreen and minimal platforms have no screen to show a dialog on.
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

HWND TCommonDialog::OwnerWindow() const
{
    // Walks up the owner chain to the first control that has a window; with none, the dialog has
    // no owner.
    for (TComponent *c = GetOwner(); c; c = c->GetOwner())
        if (auto *control = dynamic_cast<TControl *>(c); control && control->HandleAllocated())
            return control->Handle;
    return 0;
}

} // namespace win
