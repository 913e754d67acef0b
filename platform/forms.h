// Forms and the application object.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/controls.h"

// The members a form class offers its stored layout: each component member and
// each handler under its name. Loading fills the members and attaches the
// handlers by these names.
class FormPublication {
public:
    // A component member; loading stores the component of that name in it.
    template <class Component>
    FormPublication& Field(const char* name, Component*& member)
    {
        fields_[name] = [&member](TComponent* component) {
            auto* typed = dynamic_cast<Component*>(component);
            if (typed) member = typed;
            return typed != nullptr;
        };
        return *this;
    }

    FormPublication& Method(const char* name, TNotifyEvent handler)
    {
        methods_[name] = std::move(handler);
        return *this;
    }

    using FieldSetter = std::function<bool(TComponent*)>;
    const FieldSetter* FindField(const std::string& name) const;
    const TNotifyEvent* FindMethod(const std::string& name) const;
    std::vector<std::string> FieldNames() const;

private:
    std::map<std::string, FieldSetter> fields_;
    std::map<std::string, TNotifyEvent> methods_;
};

// A top-level window. Left, Top, Width and Height are those of the whole window,
// frame included; its client area scrolls when it is smaller than the controls
// (AutoScroll). Created hidden.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    bool TabStop() const override { return false; }

    void Show();
    void Close();

    // Creates the components of the stored layout named after the form's class
    // (for example "TForm1"), in stored order, with the form as owner, sets their
    // properties in stored order and attaches their handlers through published.
    // No event is raised while it loads. Raises Exception, naming the line and
    // the unknown or malformed item, when the layout does not fit.
    void LoadLayout(const std::string& class_name, const FormPublication& published);

    // The layout from a text of the form description format; LoadLayout reads the
    // program's resource of the class's name through it.
    void LoadLayoutText(const std::string& text, const std::string& class_name,
                        const FormPublication& published);

    // clBtnFace, clWindow or clWindowText; raises Exception naming any other.
    void SetColor(const std::string& colour_name);
    // A negative height is the characters' height in pixels, a positive one
    // that of their cells, the line they take.
    void SetFont(const std::string& name, int height, bool bold);
    int ClientWidth() const;
    int ClientHeight() const;

    // The width of a text and the height of a line in the form's font.
    int TextWidth(const std::string& text) const;
    int LineHeight() const;

    // The focus stops, in the order Tab moves through them.
    std::vector<TWinControl*> FocusOrder() const;
    // Where the focus goes when the form opens with none of its controls
    // focused: the first stop of FocusOrder that shows, if any.
    TWinControl* FirstFocusStop() const;

    // The density the form is shown at, in pixels per inch: that of the screen
    // its window is on. A layout made at another (its PixelsPerInch) is
    // rescaled to it as it loads and whenever the window comes to a screen of
    // another density: every control's position and size, the client area and
    // the font's height by the ratio of the two, the pictures by whole pixels.
    int PixelsPerInch() const;

    struct Look;
    const Look& FormLook() const { return *look_; }

private:
    friend PlatformInput;
    void Rescale(int pixels_per_inch);
    void ShowFont();

    std::unique_ptr<Look> look_;
};

// The program: its title, its forms and its message loop. The first form
// created is the main form; closing it ends Run.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();
    const AnsiString& Title() const { return title_; }
    void SetTitle(const AnsiString& title);

    // Stores the new form in reference before its constructor runs and sets it
    // back to null if the constructor throws; the application owns the form.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        void* storage = ::operator new(sizeof(Form));
        reference = static_cast<Form*>(storage);
        try {
            new (storage) Form(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(storage);
            throw;
        }
        FormCreated(reference);
    }

    TForm* MainForm() const { return main_form_; }
    void FormDestroyed(const TForm* form);  // a form tells it is going

    // Shows the main form and processes messages until the main form is closed.
    void Run();

    // The standard report: a modal error box with the stop icon and one OK
    // button, captioned with the title, showing the message with a full stop
    // added when its last character sorts after ".". A report asked for while
    // one is open waits until that one is closed; a message already waiting is
    // not queued twice.
    void ShowException(const Exception* error);

    // Reports the exception being handled: an Exception by its message, anything
    // else with an empty message.
    void HandleException();

private:
    void FormCreated(TForm* form);
    void ShowWaitingReports();

    TForm* main_form_ = nullptr;
    AnsiString title_;
    struct Reports;
    std::unique_ptr<Reports> reports_;
};

// The program-wide application object, created before WinMain runs.
extern TApplication* Application;
