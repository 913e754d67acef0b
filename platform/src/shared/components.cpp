/*
 * Keeps the ownership tree of components: an owner lists what it owns and deletes it in its own
 * destructor, the newest first, while a component deleted earlier strikes itself off its owner's
 * list. Events go through RaiseEvent, which looks up the chain of owners for one that is loading
 * before it runs a handler.
 */
#include <algorithm>

#include "platform/classes.h"
#include "platform/controls.h"
#include "platform/forms.h"

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_) owner_->Remove(this);
}

void TComponent::DestroyComponents()
{
    // Each pointer leaves the list before its delete, because the child's destructor calls Remove
    // on this same list.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        delete last;
    }
}

void TComponent::Remove(TComponent* component)
{
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    for (TComponent* component : components_) {
        if (component->Name() == name) return component;
    }
    return nullptr;
}

bool TComponent::Loading() const
{
    // Starts at the component itself, so a loading form silences everything below it.
    for (const TComponent* c = this; c; c = c->owner_) {
        if (c->loading_) return true;
    }
    return false;
}

void TComponent::RaiseEvent(const TNotifyEvent& handler)
{
    if (!handler || Loading()) return;
    try {
        handler(this);
    } catch (...) {
        if (Application) Application->HandleException();
    }
}

// One bound of a control changes through SetBounds, which each backend applies.
void TControl::SetLeft(int left)
{
    SetBounds(left, Top(), Width(), Height());
}
void TControl::SetTop(int top)
{
    SetBounds(Left(), top, Width(), Height());
}
void TControl::SetWidth(int width)
{
    SetBounds(Left(), Top(), width, Height());
}
void TControl::SetHeight(int height)
{
    SetBounds(Left(), Top(), Width(), height);
}
