#include "platform/win/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>

#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/win/ModalLoop.h"
#include "platform/win/Text.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/WindowSurface.h"

namespace win {
namespace {

struct Recorder {
    std::mutex lock;
    bool on = false;
    std::deque<int> script;
    std::vector<ShownMessageBox> shown;
    std::function<void(const ShownMessageBox &)> whileShown;
};

Recorder &R()
{
    static auto *recorder = new Recorder;
    return *recorder;
}

std::vector<int> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

int DefaultAnswer(UINT type)
{
    std::vector<int> buttons = ButtonsOf(type);
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

bool Offers(UINT type, int answer)
{
    for (int b : ButtonsOf(type))
        if (b == answer)
            return true;
    return false;
}

QString ToQt(const std::string &gbk)
{
    std::string text;
    text.reserve(gbk.size());
    // Windows line breaks ("\r\n", and the "\n\r" some texts carry) become one break.
    for (char c : gbk)
        if (c != '\r')
            text.push_back(c);
    return QString::fromStdString(GbkToUtf8(text));
}

const char16_t *ButtonText(int id)
{
    switch (id) {
    case IDOK:
        return u"确定";
    case IDCANCEL:
        return u"取消";
    case IDABORT:
        return u"中止";
    case IDRETRY:
        return u"重试";
    case IDIGNORE:
        return u"忽略";
    case IDYES:
        return u"是";
    default:
        return u"否";
    }
}

// The access key of a button, as a Windows box gives its buttons: the letter
// alone answers, as Alt with it does (0: none).
Qt::Key AccessKey(int id)
{
    switch (id) {
    case IDYES:
        return Qt::Key_Y;
    case IDNO:
        return Qt::Key_N;
    case IDABORT:
        return Qt::Key_A;
    case IDRETRY:
        return Qt::Key_R;
    case IDIGNORE:
        return Qt::Key_I;
    default:
        return Qt::Key(0);
    }
}

QMessageBox::ButtonRole RoleOf(int id)
{
    switch (id) {
    case IDOK:
    case IDYES:
    case IDRETRY:
        return QMessageBox::AcceptRole;
    case IDNO:
        return QMessageBox::NoRole;
    case IDIGNORE:
        return QMessageBox::ActionRole;
    default:
        return QMessageBox::RejectRole;
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ShowQtBox(HWND owner, const std::string &text, const std::string &caption, UINT type)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", GbkToUtf8(caption).c_str(), GbkToUtf8(text).c_str());
        return DefaultAnswer(type);
    }
    // The box is a child of its owner's widget, and an owner that goes while the
    // box is shown (closed by a timer, a socket notice or another program) takes
    // the box with it: the box lives on the heap and is watched, never on this
    // stack, and a box gone that way answers as one closed by its close box.
    QPointer<QMessageBox> box = new QMessageBox(IconOf(type), ToQt(caption), ToQt(text), QMessageBox::NoButton,
                                                WindowWidget(owner));
    box->setTextFormat(Qt::PlainText);
    // A box with a short text is still wide enough to show its whole caption
    // beside the title bar's icon and buttons, which a window manager draws.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        constexpr int kTitleBarExtras = 120;
        const int width = box->fontMetrics().horizontalAdvance(box->windowTitle()) + kTitleBarExtras;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL))
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    std::vector<std::pair<QAbstractButton *, int>> buttons;
    int defaultId = DefaultAnswer(type);
    for (int id : ButtonsOf(type)) {
        QPushButton *b = box->addButton(QString::fromUtf16(ButtonText(id)), RoleOf(id));
        // The box presses the button whose short cut's key is typed alone.
        if (const Qt::Key key = AccessKey(id))
            b->setShortcut(QKeySequence(Qt::ALT | key));
        buttons.emplace_back(b, id);
        if (id == defaultId)
            box->setDefaultButton(b);
        if (id == IDCANCEL || ButtonsOf(type).size() == 1)
            box->setEscapeButton(b);
    }
    box->exec();
    int answer = Offers(type, IDCANCEL) ? IDCANCEL : defaultId;
    if (box) {
        for (auto &[button, id] : buttons)
            if (box->clickedButton() == button)
                answer = id;
        delete box;
    }
    return answer;
}

// With the recorder on: the box as recorded, with its scripted answer, and the
// hook to run while it is "shown"; nothing when boxes are shown for real.
std::optional<ShownMessageBox> RecordBox(HWND owner, const std::string &title, const std::string &body, UINT type,
                                         bool onGui, std::function<void(const ShownMessageBox &)> &whileShown)
{
    std::lock_guard<std::mutex> guard(R().lock);
    if (!R().on)
        return std::nullopt;
    int answer = DefaultAnswer(type);
    if (!R().script.empty()) {
        if (Offers(type, R().script.front()))
            answer = R().script.front();
        R().script.pop_front();
    }
    ShownMessageBox shown{owner, title, body, type, type & MB_TYPEMASK, type & MB_ICONMASK, answer, onGui};
    R().shown.push_back(shown);
    whileShown = R().whileShown;
    return shown;
}

} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    std::string body = text ? text : "";
    std::string title = caption ? caption : "错误";
    return static_cast<int>(RunOnGuiThread([=]() -> LRESULT {
        std::shared_ptr<ThreadQueue> gui = GuiQueue();
        bool onGui = !gui || gui.get() == CurrentQueue().get();
        // No lock is held from here on: a box's modal loop (or the recorder's
        // hook) runs timers, socket notices and posted messages, and what they
        // run may show boxes of their own.
        ModalLoopScope loopScope;
        std::function<void(const ShownMessageBox &)> whileShown;
        std::optional<ShownMessageBox> shown = RecordBox(owner, title, body, type, onGui, whileShown);
        if (!shown)
            return ShowQtBox(owner, body, title, type);
        if (whileShown)
            whileShown(*shown);
        return shown->answer;
    }));
}

void RecordMessageBoxes(bool on)
{
    std::lock_guard<std::mutex> guard(R().lock);
    R().on = on;
    R().script.clear();
    R().shown.clear();
    R().whileShown = nullptr;
}

void WhileMessageBoxShown(std::function<void(const ShownMessageBox &)> whileShown)
{
    std::lock_guard<std::mutex> guard(R().lock);
    R().whileShown = std::move(whileShown);
}

void ScriptMessageBoxAnswers(std::vector<int> answers)
{
    std::lock_guard<std::mutex> guard(R().lock);
    R().script.assign(answers.begin(), answers.end());
}

std::vector<ShownMessageBox> ShownMessageBoxes()
{
    std::lock_guard<std::mutex> guard(R().lock);
    return R().shown;
}

} // namespace win
