/*
 * Keeps a tree of TTreeNode objects, owned through TTreeNodes, and mirrors it into a QTreeWidget
 * once the widget exists. Changes go model first: TTreeNodes and TTreeNode update their child
 * vectors, then call the view's NodeAdded, NodeChanged or NodeRemoving, which create, update or
 * delete the node's row. Each row stores its node's address, so widget signals can find the node
 * again. The syncing_ flag is raised while the view writes to the widget, so the signal handlers
 * do not echo those writes back into selection or text. Selection runs through SetSelected, and
 * AutoExpand's opening and closing is deferred while a mouse button is down in the tree.
 */
#include "platform/forms/TTreeView.h"

#include <QEvent>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include "platform/forms/WindowHost.h"

namespace win {

// Sees the events of an object and lets them through. Named outside an
// anonymous namespace: TreeViewPrivate, which holds one, has linkage.
class TreeViewEventWatch : public QObject {
public:
    explicit TreeViewEventWatch(std::function<void(QEvent *)> seen) : seen_(std::move(seen)) {}
    // Returning false lets every event go on to the viewport; the watcher only observes.
    bool eventFilter(QObject *, QEvent *event) override
    {
        seen_(event);
        return false;
    }

private:
    std::function<void(QEvent *)> seen_;
};

struct TreeViewPrivate {
    // QPointer turns null if Qt deletes the widget; every method checks it before touching rows.
    QPointer<QTreeWidget> tree;
    // Kept so the destructor can cut the lambdas that capture this.
    std::vector<QMetaObject::Connection> connections;
    std::unique_ptr<TreeViewEventWatch> mouse;
    // A mouse button is down in the tree; the nodes AutoExpand opens and closes
    // meanwhile wait for its release (expandOld: the node selected before).
    bool pressed = false;
    // Set once per press, so later selections in the same press keep the first node left in
    // expandOld.
    bool expandPending = false;
    TTreeNode *expandOld = nullptr;
};

namespace {

TTreeNode *NodeOf(QTreeWidgetItem *item)
{
    // Reads back the address MakeRow stored in the row's user role; a null item gives a null node.
    return item ? reinterpret_cast<TTreeNode *>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

} // namespace

TTreeNode::TTreeNode(TTreeNodes *owner, TTreeNode *parent, AnsiString text)
    : owner_(owner), parent_(parent), text_(std::move(text))
{
}

TTreeNode::~TTreeNode() = default;

void TTreeNode::SetText(AnsiString text)
{
    text_ = std::move(text);
    owner_->view_->NodeChanged(this);
}

TTreeNode *TTreeNode::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

int TTreeNode::GetIndex() const
{
    // Linear search; -1 only if the node is missing from its parent's list.
    const auto &siblings = owner_->SiblingsOf(parent_);
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

// Example: for roots A (children A1, A2) and B (child B1), B1 adds 1 for its parent B, and B adds
// 3 for A, A1 and A2, giving 4. That matches the order A, A1, A2, B, B1.
int TTreeNode::GetAbsoluteIndex() const
{
    // Nodes before this one: those before each ancestor and the ancestors.
    int index = 0;
    for (const TTreeNode *n = this; n; n = n->parent_) {
        const auto &siblings = owner_->SiblingsOf(n->parent_);
        for (const auto &s : siblings) {
            if (s.get() == n)
                break;
            // Counts s and every node below it.
            std::vector<const TTreeNode *> pending{s.get()};
            while (!pending.empty()) {
                const TTreeNode *p = pending.back();
                pending.pop_back();
                ++index;
                for (const auto &c : p->children_)
                    pending.push_back(c.get());
            }
        }
        if (n->parent_)
            ++index;
    }
    return index;
}

void TTreeNode::SetExpanded(bool expanded)
{
    // Stored even without a widget; MakeRow applies it when the row is built.
    expanded_ = expanded;
    owner_->view_->NodeChanged(this);
}

bool TTreeNode::GetSelected() const { return owner_->view_->GetSelected() == this; }

void TTreeNode::SetSelected(bool selected)
{
    // Deselecting a node that is not selected leaves the selection alone.
    if (selected)
        owner_->view_->SetSelected(this);
    else if (GetSelected())
        owner_->view_->SetSelected(nullptr);
}

void TTreeNode::Delete() { owner_->Delete(this); }

TTreeNodes::~TTreeNodes() { Clear(); }

std::vector<std::unique_ptr<TTreeNode>> &TTreeNodes::SiblingsOf(TTreeNode *parent)
{
    return parent ? parent->children_ : roots_;
}

TTreeNode *TTreeNodes::InsertAt(TTreeNode *parent, int index, const AnsiString &text)
{
    auto &siblings = SiblingsOf(parent);
    // Out-of-range indexes go to the front or the end.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    auto *node = new TTreeNode(this, parent, text);
    siblings.insert(siblings.begin() + index, std::unique_ptr<TTreeNode>(node));
    // Called after insertion, so MakeRow's GetIndex finds the node's place.
    view_->NodeAdded(node);
    return node;
}

TTreeNode *TTreeNodes::Add(TTreeNode *Sibling, const AnsiString &S)
{
    // A null sibling, or one from another list, adds at the top level.
    TTreeNode *parent = Sibling && Sibling->owner_ == this ? Sibling->parent_ : nullptr;
    return InsertAt(parent, static_cast<int>(SiblingsOf(parent).size()), S);
}

TTreeNode *TTreeNodes::AddChild(TTreeNode *Parent, const AnsiString &S)
{
    TTreeNode *parent = Parent && Parent->owner_ == this ? Parent : nullptr;
    return InsertAt(parent, static_cast<int>(SiblingsOf(parent).size()), S);
}

TTreeNode *TTreeNodes::Insert(TTreeNode *Sibling, const AnsiString &S)
{
    if (!Sibling || Sibling->owner_ != this)
        return InsertAt(nullptr, static_cast<int>(roots_.size()), S);
    // Using Sibling's index puts the new node before it and shifts Sibling right.
    return InsertAt(Sibling->parent_, Sibling->GetIndex(), S);
}

void TTreeNodes::Delete(TTreeNode *Node)
{
    if (!Node || Node->owner_ != this)
        return;
    // The view drops its references and deletes the row before the erase. Erasing the unique_ptr
    // then frees the node and, through children_, every node below it.
    view_->NodeRemoving(Node);
    auto &siblings = SiblingsOf(Node->parent_);
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [Node](const auto &n) { return n.get() == Node; }));
}

void TTreeNodes::Clear()
{
    // Deleting from the back keeps each erase from shifting the remaining roots.
    while (!roots_.empty())
        Delete(roots_.back().get());
}

int TTreeNodes::GetCount() const
{
    int count = 0;
    std::vector<const TTreeNode *> pending;
    for (const auto &r : roots_)
        pending.push_back(r.get());
    while (!pending.empty()) {
        const TTreeNode *p = pending.back();
        pending.pop_back();
        ++count;
        for (const auto &c : p->children_)
            pending.push_back(c.get());
    }
    return count;
}

TTreeNode *TTreeNodes::GetItem(int index) const
{
    if (index < 0)
        return nullptr;
    // Depth first: a node, then its children in order.
    std::vector<TTreeNode *> pending;
    // Roots, and at 375 children, are pushed in reverse, so the first one is popped first.
    // Example: index 2 in A (A1, A2), B gives A2.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        TTreeNode *p = pending.back();
        pending.pop_back();
        // The post-decrement compares first, then counts this node.
        if (index-- == 0)
            return p;
        for (auto it = p->children_.rbegin(); it != p->children_.rend(); ++it)
            pending.push_back(it->get());
    }
    return nullptr;
}

TTreeView::TTreeView(TComponent *Owner)
    : TWinControl(Owner),
      Items(new TTreeNodes(this)),
      nodes_(Items),
      priv_(std::make_unique<TreeViewPrivate>())
{
    SetBounds(GetLeft(), GetTop(), 121, 97);
    SetColor(clWindow);
}

TTreeView::~TTreeView()
{
    // Members are destroyed after this body, priv_ before nodes_. Clearing here lets NodeRemoving
    // still reach priv_, and it leaves nodes_ nothing to delete later.
    Items->Clear();
    // The widget's signals can no longer call into this view.
    for (auto &c : priv_->connections)
        QObject::disconnect(c);
}

QWidget *TTreeView::CreateWidget(QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    priv_->tree = tree;
    auto &c = priv_->connections;
    // User changes of the current row become SetSelected and OnChange; the view's own changes are
    // screened by syncing_.
    c.push_back(QObject::connect(tree, &QTreeWidget::currentItemChanged, [this](QTreeWidgetItem *current) {
        if (!syncing_)
            SetSelected(NodeOf(current));
    }));
    // User expansion only updates expanded_, since the row already shows it.
    c.push_back(QObject::connect(tree, &QTreeWidget::itemExpanded, [](QTreeWidgetItem *item) {
        if (TTreeNode *node = NodeOf(item))
            node->expanded_ = true;
    }));
    c.push_back(QObject::connect(tree, &QTreeWidget::itemCollapsed, [](QTreeWidgetItem *item) {
        if (TTreeNode *node = NodeOf(item))
            node->expanded_ = false;
    }));
    // In-place edits copy the row's text back to the node through GbkText.
    c.push_back(QObject::connect(tree, &QTreeWidget::itemChanged, [this](QTreeWidgetItem *item, int) {
        if (TTreeNode *node = NodeOf(item); node && !syncing_)
            node->text_ = GbkText(item->text(0)).c_str();
    }));
    // A click selects on the button's press and goes on with the rows where they
    // were: nodes opened or closed under it would move the rows and take the
    // selection to another row, or to none. They open and close once it is up.
    priv_->mouse = std::make_unique<TreeViewEventWatch>([this](QEvent *event) {
        TreeViewPrivate &p = *priv_;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            // A double click counts as a press too.
            p.pressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            p.pressed = false;
            if (p.expandPending && p.tree)
                QMetaObject::invokeMethod(Context(), [this] {
                    TreeViewPrivate &q = *priv_;
                    if (!q.expandPending || q.pressed)
                        return;
                    q.expandPending = false;
                    TTreeNode *old = q.expandOld;
                    q.expandOld = nullptr;
                    ExpandSelectedFrom(old);
                }, Qt::QueuedConnection);
        }
    });
    // Row clicks arrive at the viewport, not at the tree itself.
    tree->viewport()->installEventFilter(priv_->mouse.get());
    return tree;
}

void TTreeView::CreateWnd()
{
    TWinControl::CreateWnd();
    // Applies a read-only state that was set before the widget existed.
    SetReadOnly(readOnly_);
    std::vector<TTreeNode *> pending;
    // The walk is depth first in sibling order, so a parent's row exists before its children's
    // rows and each row is made at its final index.
    for (auto it = Items->roots_.rbegin(); it != Items->roots_.rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        TTreeNode *node = pending.back();
        pending.pop_back();
        MakeRow(node);
        for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
            pending.push_back(it->get());
    }
    // Restores a selection made before the widget existed, without firing the handler.
    if (selected_) {
        syncing_ = true;
        priv_->tree->setCurrentItem(static_cast<QTreeWidgetItem *>(selected_->row_));
        syncing_ = false;
    }
}

void TTreeView::MakeRow(TTreeNode *node)
{
    QTreeWidget *tree = priv_->tree;
    if (!tree)
        return;
    syncing_ = true;
    auto *row = new QTreeWidgetItem;
    row->setText(0, QtText(node->text_.c_str()));
    // NodeOf reads this address back from the row.
    row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    node->row_ = row;
    ApplyFlags(node);
    int index = node->GetIndex();
    if (node->parent_ && node->parent_->row_)
        static_cast<QTreeWidgetItem *>(node->parent_->row_)->insertChild(index, row);
    else
        tree->insertTopLevelItem(index, row);
    // Expanded after insertion, because an item outside a tree cannot be expanded.
    row->setExpanded(node->expanded_);
    syncing_ = false;
}

void TTreeView::ApplyFlags(TTreeNode *node)
{
    if (auto *row = static_cast<QTreeWidgetItem *>(node->row_)) {
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        // Edit triggers are set in SetReadOnly; this flag only decides whether the row may be
        // edited.
        if (!readOnly_)
            flags |= Qt::ItemIsEditable;
        row->setFlags(flags);
    }
}

void TTreeView::NodeAdded(TTreeNode *node)
{
    if (priv_->tree)
        MakeRow(node);
}

void TTreeView::NodeChanged(TTreeNode *node)
{
    auto *row = static_cast<QTreeWidgetItem *>(node->row_);
    // Without a row, the node's fields are enough, since MakeRow reads them later.
    if (!priv_->tree || !row)
        return;
    syncing_ = true;
    row->setText(0, QtText(node->text_.c_str()));
    row->setExpanded(node->expanded_);
    syncing_ = false;
}

void TTreeView::NodeRemoving(TTreeNode *node)
{
    // A removed node that is the selection or one of its ancestors clears selected_ without firing
    // OnChange, because the subtree is about to be freed.
    for (TTreeNode *s = selected_; s; s = s->parent_)
        if (s == node)
            selected_ = nullptr;
    for (TTreeNode *s = priv_->expandOld; s; s = s->parent_)
        if (s == node) {
            priv_->expandOld = nullptr;
            break;
        }
    if (!priv_->tree || !node->row_)
        return;
    syncing_ = true;
    // Deleting the item also takes its child rows out of the tree.
    delete static_cast<QTreeWidgetItem *>(node->row_);
    if (!selected_)
        priv_->tree->setCurrentItem(nullptr);
    syncing_ = false;
}

void TTreeView::SetSelected(TTreeNode *node)
{
    // The same node or a node from another list changes nothing and fires no OnChange.
    if (node == selected_ || (node && node->owner_ != Items))
        return;
    TTreeNode *old = selected_;
    selected_ = node;
    if (priv_->tree) {
        syncing_ = true;
        priv_->tree->setCurrentItem(node ? static_cast<QTreeWidgetItem *>(node->row_) : nullptr);
        syncing_ = false;
    }
    if (AutoExpand) {
        // A keyboard or program selection expands at once; during a press, only the first node
        // left is remembered.
        if (!priv_->pressed) {
            ExpandSelectedFrom(old);
        } else if (!priv_->expandPending) {
            priv_->expandPending = true;
            priv_->expandOld = old;
        }
    }
    Change(node);
}

void TTreeView::ExpandSelectedFrom(TTreeNode *old)
{
    TTreeNode *node = selected_;
    bool ancestor = false;
    // ancestor is true when old is the new node or one of its ancestors. Example: selecting a
    // child of old keeps old open.
    for (TTreeNode *p = node; p && old; p = p->parent_)
        ancestor = ancestor || p == old;
    if (old && !ancestor)
        old->SetExpanded(false);
    if (node)
        node->SetExpanded(true);
}

void TTreeView::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    QTreeWidget *tree = priv_->tree;
    if (!tree)
        return;
    // Editing starts on the platform's edit key, or on a click on the row that is already
    // selected.
    tree->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // setFlags emits itemChanged; syncing_ keeps those signals from copying text back.
    syncing_ = true;
    std::vector<TTreeNode *> pending;
    for (auto &r : Items->roots_)
        pending.push_back(r.get());
    while (!pending.empty()) {
        TTreeNode *node = pending.back();
        pending.pop_back();
        ApplyFlags(node);
        for (auto &c : node->children_)
            pending.push_back(c.get());
    }
    syncing_ = false;
}

void TTreeView::Change(TTreeNode *Node)
{
    if (OnChange)
        OnChange(this, Node);
}

} // namespace win
