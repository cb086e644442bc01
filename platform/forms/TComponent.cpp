/*
 * Keeps each owner's list of owned components: construction appends to the owner's list, and
 * destruction frees owned components newest first, then takes the component off its own owner's
 * list.
 */
#include "platform/forms/TComponent.h"

#include <algorithm>

namespace win {

TComponent::TComponent(TComponent *Owner) : owner_(Owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    // Components free themselves from the list as they go.
    while (!components_.empty()) {
        TComponent *c = components_.back();
        components_.pop_back();
        // Cleared so the child's destructor skips erasing itself from this list, which it has
        // already left through pop_back.
        c->owner_ = nullptr;
        delete c;
    }
    if (owner_) {
        auto &list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

TComponent *TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return components_[static_cast<size_t>(index)];
}

void TComponent::RemoveComponent(TComponent *component)
{
    // Null, or a component owned by another, is left alone.
    if (!component || component->owner_ != this)
        return;
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
    component->owner_ = nullptr;
}

TComponent *TComponent::FindComponent(const AnsiString &name) const
{
    // With duplicate names, the first one added wins.
    for (TComponent *c : components_)
        if (c->Name.AnsiCompareIC(name) == 0)
            return c;
    return nullptr;
}

} // namespace win
