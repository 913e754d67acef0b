// The controls the window is built from. Every class says, in its comment, what
// the window may rely on; the toolkit stays behind the opaque ControlHandle.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/classes.h"

struct ControlHandle;  // what stands behind a control on its platform, known only to the backend
class TWinControl;
struct PlatformInput;  // the operator's input on the platform's controls, handed to the rules here
class TTimer;

// A visible control: bounds relative to its parent's top-left corner, a caption,
// and visibility. A hidden control is not drawn and lets what lies beneath show.
class TControl : public TComponent {
public:
    ~TControl() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);  // writing the current value changes nothing

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);

    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);  // writing the current text changes nothing

    ControlHandle& Handle() const { return *handle_; }
    void SetName(const AnsiString& name) override;  // also names the widget, for tests and accessibility

protected:
    // Takes what the backend made for the control; the backend releases it.
    TControl(TComponent* owner, ControlHandle* handle);
    virtual void CaptionChanged() {}

private:
    friend PlatformInput;

    std::unique_ptr<ControlHandle, void (*)(ControlHandle*)> handle_;
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    AnsiString caption_;
};

// A control that can hold other controls and take the keyboard focus; TabOrder
// is its place in its parent's focus order.
class TWinControl : public TControl {
public:
    int TabOrder() const { return tab_order_; }
    void SetTabOrder(int tab_order) { tab_order_ = tab_order; }
    // Whether Tab stops at the control; the ones that only hold controls do not.
    virtual bool TabStop() const { return true; }

    // Marks the control's own surface for painting: the part its windowed
    // children do not cover, with the non-windowed controls on it.
    void Invalidate();
    // Paints what Invalidate marked before returning, and nothing else; the screen
    // shows it with its next frame. The windowed children paint what changed in
    // them as they always do.
    void Update();

protected:
    using TControl::TControl;

private:
    int tab_order_ = -1;
};

// A framed group with a caption at its top; not a focus stop.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner);
    bool TabStop() const override { return false; }
};

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto };

// A slider. Position stays within Min ... Max. OnChange fires after every change
// of Position, whatever moved it, and after every scroll action of the operator
// even when Position stays. With SliderVisible false the thumb is not drawn,
// while track, ticks and input stay.
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* owner);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    // A new bound leaves the other where it is and moves Position within it.
    void SetMin(int min);
    void SetMax(int max);
    void SetPosition(int position);

    int Frequency() const { return frequency_; }
    void SetFrequency(int frequency);
    int LineSize() const { return line_size_; }
    void SetLineSize(int line_size);
    int PageSize() const { return page_size_; }
    void SetPageSize(int page_size);
    int SelStart() const { return sel_start_; }
    void SetSelStart(int sel_start) { sel_start_ = sel_start; }
    int SelEnd() const { return sel_end_; }
    void SetSelEnd(int sel_end) { sel_end_ = sel_end; }

    TTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation orientation);
    // Kept while TickStyle is tsNone, and shown again with tsAuto.
    TTickMark TickMarks() const { return tick_marks_; }
    void SetTickMarks(TTickMark tick_marks);
    TTickStyle TickStyle() const { return tick_style_; }
    void SetTickStyle(TTickStyle tick_style);

    bool SliderVisible() const { return slider_visible_; }
    void SetSliderVisible(bool visible);  // writing the current value changes nothing

    TNotifyEvent OnChange;
    void Changed() { RaiseEvent(OnChange); }

private:
    friend PlatformInput;
    void MovePosition(int position);

    int min_ = 0, max_ = 10, position_ = 0;
    int frequency_ = 1, line_size_ = 1, page_size_ = 2;
    int sel_start_ = 0;
    int sel_end_ = 0;
    TTrackBarOrientation orientation_ = trHorizontal;
    TTickMark tick_marks_ = tmBottomRight;
    TTickStyle tick_style_ = tsAuto;
    bool slider_visible_ = true;
    int wheel_turn_ = 0;  // the wheel's turn short of a whole notch
    // A press held on the channel: the end it pages toward (-1 Min, +1 Max, 0
    // while none is held), the position under the pointer while it lies in the
    // thumb's row, and the clock that pages on, which the bar owns once made.
    int paging_direction_ = 0;
    std::optional<int> paging_until_;
    TTimer* page_repeat_ = nullptr;
};

// A device-independent bitmap, loaded from a Windows BMP among the program's
// resources.
class TBitmap : public TObject {
public:
    TBitmap();
    ~TBitmap() override;
    // Raises Exception when the resource is missing or no readable BMP.
    void LoadFromResourceName(const AnsiString& name);
    int Width() const;
    int Height() const;

    struct Image;
    const Image& Pixels() const { return *image_; }

private:
    std::unique_ptr<Image> image_;
};

// The picture an image shows.
class TPicture : public TObject {
public:
    TBitmap& Bitmap() { return bitmap_; }
    const TBitmap& Bitmap() const { return bitmap_; }

private:
    TBitmap bitmap_;
};

// Shows its picture unscaled at its top-left corner, clipped to its bounds; with
// Transparent on, the pixels of the bitmap's bottom-left colour and everything
// outside the bitmap show what lies beneath.
class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);

    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }
    void PictureChanged();  // to be called after loading a new bitmap into Picture()
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);

private:
    TPicture picture_;
    bool transparent_ = false;
};

// A line of text; with AutoSize on it takes the size of its caption.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool auto_size);

protected:
    void CaptionChanged() override;

private:
    bool auto_size_ = true;
};

// A box the operator ticks. OnClick fires after the new state is in place,
// whatever toggled it.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);  // a change from the program clicks as the operator's does

    TNotifyEvent OnClick;
    void Click() { RaiseEvent(OnClick); }

private:
    bool checked_ = false;
};

// A push button. OnClick fires once per press: mouse, space or Enter.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    TNotifyEvent OnClick;
    void Click() { RaiseEvent(OnClick); }
};

// A periodic timer on the GUI thread. While Enabled, with an Interval above 0 and
// an OnTimer handler, OnTimer fires once each Interval milliseconds. Writing a
// new Interval restarts a running period; writing the current value of either
// property changes nothing. Raises EOutOfResources "Not enough timers available"
// when the platform cannot start it.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned interval);
    void SetOnTimer(TNotifyEvent handler);

    // Whether the platform's timer is counting: false while disabled, and after a
    // start the platform refused.
    bool Running() const;
    // How many times the platform's timer has been started: a restarted period
    // counts once more.
    unsigned long Starts() const { return starts_; }

    void Timer() { RaiseEvent(on_timer_); }

    struct Clock;

private:
    void UpdateTimer();

    std::unique_ptr<Clock, void (*)(Clock*)> clock_;
    bool armed_ = false;  // the platform's clock counts this timer's periods
    TNotifyEvent on_timer_;
    bool enabled_ = true;
    unsigned interval_ = 1000;
    unsigned long starts_ = 0;
};
