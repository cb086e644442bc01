/*
 * A page control: a box widget holding a QTabBar with one tab per TTabSheet in pages_. All pages
 * share the area beside the bar, and only the page at active_ is visible. SetActivePageIndex moves
 * active_, the bar and the visibility; a tab the user chooses comes back through currentChanged.
 * The filling flag marks changes the code makes to the bar, so they are not taken as the user's
 * choice. Sheets join and leave through SetPageControl and their destructors, which call
 * InsertPage and RemovePage.
 */
#include "platform/forms/TPageControl.h"

#include <QPointer>
#include <QTabBar>
#include <QWidget>

#include <algorithm>

#include "platform/forms/WindowHost.h"

namespace win {

struct PageControlPrivate {
    // A QPointer reads null once Qt deletes the bar, and each use checks it.
    QPointer<QTabBar> bar;
    bool filling = false;
};

TPageControl::TPageControl(TComponent *Owner) : TWinControl(Owner), priv_(std::make_unique<PageControlPrivate>())
{
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl()
{
    // The sheets are only detached, so their destructors do not call RemovePage on a control being
    // destroyed.
    for (TTabSheet *page : pages_)
        page->pageControl_ = nullptr;
}

QWidget *TPageControl::CreateWidget(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *bar = new QTabBar(box);
    bar->setDrawBase(true);
    QObject::connect(bar, &QTabBar::currentChanged, Context(), [this](int index) {
        // Changes the code makes, an index of -1 and a repeat of the active index are ignored.
        // OnChange therefore fires only for the user's choice.
        if (priv_->filling || index < 0 || index == active_)
            return;
        SetActivePageIndex(index);
        if (OnChange)
            OnChange(this);
    });
    priv_->bar = bar;
    return box;
}

void TPageControl::CreateWnd()
{
    TWinControl::CreateWnd();
    FillTabs();
    Layout();
    // The active page is made visible here without running its OnShow.
    ShowActive(false);
}

void TPageControl::Resize()
{
    TWinControl::Resize();
    Layout();
}

TTabSheet *TPageControl::Pages(int index) const
{
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

TTabSheet *TPageControl::GetActivePage() const { return Pages(active_); }

void TPageControl::SetActivePage(TTabSheet *page)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it != pages_.end())
        SetActivePageIndex(static_cast<int>(it - pages_.begin()));
}

void TPageControl::SetActivePageIndex(int index)
{
    // A change made in code runs the new page's OnShow but never OnChange.
    if (index < 0 || index >= GetPageCount() || index == active_)
        return;
    active_ = index;
    if (priv_->bar) {
        priv_->filling = true;
        priv_->bar->setCurrentIndex(index);
        priv_->filling = false;
    }
    ShowActive(true);
}

void TPageControl::SetTabPosition(TTabPosition position)
{
    tabPosition_ = position;
    if (priv_->bar)
        priv_->bar->setShape(position == tpBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    Layout();
}

void TPageControl::InsertPage(TTabSheet *page)
{
    pages_.push_back(page);
    FillTabs();
    // The first page inserted becomes active and gets OnShow; a later page is only hidden.
    if (active_ < 0)
        SetActivePageIndex(0);
    else
        ShowActive(false);
    Layout();
}

void TPageControl::RemovePage(TTabSheet *page)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    int index = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    // With pages [a,b,c] and b active, removing a moves active_ to 0, keeping b, while removing b
    // keeps index 1, making c active without OnShow. Removing the last page of [a,b] with b active
    // gives active 0. Removing the only page gives -1.
    if (index < active_ || active_ >= GetPageCount())
        --active_;
    FillTabs();
    ShowActive(false);
}

void TPageControl::PageCaptionChanged() { FillTabs(); }

void TPageControl::FillTabs()
{
    QTabBar *bar = priv_->bar;
    if (!bar)
        return;
    // Tabs are rebuilt wholesale, and the currentChanged signals from removeTab and addTab are
    // ignored.
    priv_->filling = true;
    while (bar->count() > 0)
        bar->removeTab(0);
    for (TTabSheet *page : pages_)
        bar->addTab(QtText(page->GetCaption().c_str()));
    bar->setShape(tabPosition_ == tpBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    bar->setCurrentIndex(active_);
    priv_->filling = false;
}

void TPageControl::Layout()
{
    QTabBar *bar = priv_->bar;
    if (!bar)
        return;
    int w = GetClientWidth();
    int h = GetClientHeight();
    // The bar takes its hinted height, at most the client height, and the pages take the rest.
    // With a client 200 high and a hint of 24, top tabs put the pages at y 24 and 176 high, while
    // bottom tabs put the bar at y 176 and the pages at y 0.
    int barHeight = std::min(bar->sizeHint().height(), h);
    int top = tabPosition_ == tpTop ? barHeight : 0;
    bar->setGeometry(0, tabPosition_ == tpTop ? 0 : h - barHeight, w, barHeight);
    for (TTabSheet *page : pages_)
        page->SetBounds(0, top, w, h - barHeight);
}

void TPageControl::ShowActive(bool showing)
{
    for (int i = 0; i < GetPageCount(); ++i)
        pages_[static_cast<size_t>(i)]->SetVisible(i == active_);
    if (!showing)
        return;
    if (TTabSheet *page = GetActivePage(); page && page->OnShow)
        page->OnShow(page);
}

TTabSheet::TTabSheet(TComponent *Owner) : TWinControl(Owner) {}

TTabSheet::~TTabSheet()
{
    if (pageControl_)
        pageControl_->RemovePage(this);
}

QWidget *TTabSheet::CreateWidget(QWidget *parent) { return new QWidget(parent); }

void TTabSheet::SetPageControl(TPageControl *control)
{
    // A sheet already in a control is removed from it first. Joining sets Parent to the control
    // before InsertPage, and leaving does not change Parent.
    if (control == pageControl_)
        return;
    TPageControl *old = pageControl_;
    pageControl_ = nullptr;
    if (old)
        old->RemovePage(this);
    pageControl_ = control;
    if (control) {
        Parent = control;
        control->InsertPage(this);
    }
}

void TTabSheet::SetCaption(AnsiString caption)
{
    TWinControl::SetCaption(caption);
    if (pageControl_)
        pageControl_->PageCaptionChanged();
}

// -1 when the sheet is in no control.
int TTabSheet::GetPageIndex() const
{
    if (!pageControl_)
        return -1;
    for (int i = 0; i < pageControl_->GetPageCount(); ++i)
        if (pageControl_->Pages(i) == this)
            return i;
    return -1;
}

} // namespace win
