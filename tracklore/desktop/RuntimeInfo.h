#ifndef RUNTIME_INFO_H
#define RUNTIME_INFO_H

#include <Message.h>

class BLooper;
class BPopUpMenu;

// The process's registry through which the view, the looper and the
// settings window find each other: the lookup looper (not owned; asked to
// quit when the registry goes) and the Deskbar icon's menu (owned). Filled
// on the view's thread before any event can arrive, then only read.
class RuntimeInfo : public BMessage {
public:
	// Deletes the menu and asks the looper to quit, without waiting.
	virtual ~RuntimeInfo();

	// The one registry; made when there is none. Never NULL.
	static RuntimeInfo* get_info();

	void SetLooper(BLooper* looper);
	BLooper* Looper() const;
	void SetPopUp(BPopUpMenu* menu);
	BPopUpMenu* PopUp() const;

private:
	RuntimeInfo();

	BLooper* fLooper;
	BPopUpMenu* fPopUp;

	static RuntimeInfo* ms_info;
};

#endif
