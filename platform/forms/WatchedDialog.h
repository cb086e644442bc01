// Inside the layer: a toolkit dialog run modally over a window that may end
// during its loop (closed by a timer, a socket notice or another program), which
// takes the dialog along as its child. The dialog lives on the heap and is
// watched, never on the caller's stack, so that it is freed once, and a dialog
// gone that way answers as one cancelled.
#pragma once

#include <QDialog>
#include <QPointer>

#include "platform/win/ModalLoop.h"

namespace win {

template <typename Dialog>
class WatchedDialog {
public:
    explicit WatchedDialog(Dialog *dialog) : dialog_(dialog) {}
    ~WatchedDialog() { delete dialog_.data(); }
    WatchedDialog(const WatchedDialog &) = delete;
    WatchedDialog &operator=(const WatchedDialog &) = delete;

    Dialog *operator->() const { return dialog_.data(); }
    Dialog *get() const { return dialog_.data(); }

    // Runs the dialog's loop: its result, or QDialog::Rejected when it went.
    int Exec()
    {
        if (!dialog_)
            return QDialog::Rejected;
        ModalLoopScope loopScope;
        const int result = dialog_->exec();
        return dialog_ ? result : QDialog::Rejected;
    }

private:
    QPointer<Dialog> dialog_;
};

} // namespace win
