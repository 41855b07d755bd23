#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <View.h>

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};

// A view with a label, a value and an enabled state that invokes its
// message when the user operates it. Without a target of its own its
// messages go to its window.
class BControl : public BView, public BInvoker {
public:
							BControl(BRect frame, const char* name,
								const char* label, BMessage* message,
								uint32 resizingMode, uint32 flags);
	virtual					~BControl();

	virtual void			AttachedToWindow();
	virtual void			MakeFocus(bool focused = true);
	virtual void			KeyDown(const char* bytes, int32 numBytes);

	virtual void			SetLabel(const char* label);
	const char*				Label() const;
	virtual void			SetValue(int32 value);
	int32					Value() const;
	// A disabled control takes no input and, while disabled, leaves the
	// keyboard navigation (its B_NAVIGABLE flag comes back with it).
	virtual void			SetEnabled(bool enabled);
	bool					IsEnabled() const;

	// Adds "when", "source" and "be:value" to the copy it sends.
	[[nodiscard]] virtual status_t	Invoke(BMessage* message = NULL);

protected:
	bool					IsTracking() const;
	void					SetTracking(bool tracking);
	// Sets the value without drawing or notifying.
	void					SetValueNoUpdate(int32 value);

private:
	char*					fLabel;
	int32					fValue;
	bool					fEnabled;
	bool					fTracking;
	bool					fNavigableWhenEnabled;
};

#endif
