/*
 * Holds the state that controls share: a label, a value, and whether they are enabled or tracking
 * the mouse. Setters redraw only on a real change, and Invoke() sends a copy of the message with
 * the time, the sender and the value added. A control without a valid target takes its window as
 * the target when it is attached.
 */
#include <Control.h>

#include <stdlib.h>
#include <string.h>

#include <Message.h>
#include <Window.h>

#include "ControlLabel.h"


BControl::BControl(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags),
	BInvoker(message, NULL, NULL),
	fLabel(label != NULL ? strdup(label) : NULL),
	fValue(B_CONTROL_OFF),
	fEnabled(true),
	fTracking(false),
	fNavigableWhenEnabled(false)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}


BControl::~BControl()
{
	// The label comes from strdup(), so it is released with free() and not delete.
	free(fLabel);
}


void
BControl::AttachedToWindow()
{
	// The window is a looper, so it takes the target.
	if (!Messenger().IsValid())
		(void)SetTarget(Window());
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}


void
BControl::MakeFocus(bool focused)
{
	if (focused == IsFocus())
		return;
	BView::MakeFocus(focused);
	Invalidate();
}


void
BControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && numBytes == 1
		&& (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		// Toggled before the message is sent, so the receiver sees the new value.
		SetValue(Value() ? B_CONTROL_OFF : B_CONTROL_ON);
		// A control without a message has nothing to send.
		(void)Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}


void
BControl::SetLabel(const char* label)
{
	if (BPrivate::replace_label(&fLabel, label))
		Invalidate();
}


const char*
BControl::Label() const
{
	return fLabel;
}


void
BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}


int32
BControl::Value() const
{
	return fValue;
}


void
BControl::SetValueNoUpdate(int32 value)
{
	// Does not redraw; a caller that wants the change to show must invalidate the view.
	fValue = value;
}


void
BControl::SetEnabled(bool enabled)
{
	// Also protects fNavigableWhenEnabled: disabling twice would otherwise find the flag already
	// cleared and forget it.
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (!enabled) {
		// Remembers whether the keyboard could reach the control, so that enabling restores
		// B_NAVIGABLE only where it was set before.
		fNavigableWhenEnabled = (Flags() & B_NAVIGABLE) != 0;
		SetFlags(Flags() & ~B_NAVIGABLE);
		if (IsFocus())
			MakeFocus(false);
	} else if (fNavigableWhenEnabled)
		SetFlags(Flags() | B_NAVIGABLE);
	Invalidate();
}


bool
BControl::IsEnabled() const
{
	return fEnabled;
}


bool
BControl::IsTracking() const
{
	return fTracking;
}


void
BControl::SetTracking(bool tracking)
{
	fTracking = tracking;
}


status_t
BControl::Invoke(BMessage* message)
{
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;
	// Working on a copy keeps the added fields from piling up in the stored message with each
	// call.
	BMessage copy(*message);
	// A copy of the control's message takes any new field.
	(void)copy.AddInt64("when", system_time());
	(void)copy.AddPointer("source", this);
	(void)copy.AddInt32("be:value", fValue);
	return BInvoker::Invoke(&copy);
}
