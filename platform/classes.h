// Components: named objects with an owner that destroys them, and the events
// they raise.
#pragma once

#include <functional>
#include <vector>

#include "platform/system.h"

// An event handler: takes the object that raised the event.
using TNotifyEvent = std::function<void(TObject* sender)>;

// A named object owned by another component: the owner destroys what it owns,
// last created first, when it is destroyed itself. Events of a component are
// not raised while the form that holds it is loading.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    const AnsiString& Name() const { return name_; }
    virtual void SetName(const AnsiString& name) { name_ = name; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<std::size_t>(index)); }
    TComponent* FindComponent(const AnsiString& name) const;

    // True while this component or an owner of it loads its stored layout.
    bool Loading() const;
    void SetLoading(bool loading) { loading_ = loading; }

protected:
    // Calls handler, if any, unless loading; an exception that leaves the handler
    // goes to the application's standard report, as from the message loop.
    void RaiseEvent(const TNotifyEvent& handler);
    // Destroys what this component owns, last created first, each out of the
    // list before it goes: what runs meanwhile finds only the ones still there.
    void DestroyComponents();

private:
    void Remove(TComponent* component);

    TComponent* owner_;
    AnsiString name_;
    std::vector<TComponent*> components_;
    bool loading_ = false;
};
