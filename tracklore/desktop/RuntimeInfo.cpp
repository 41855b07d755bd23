#include "RuntimeInfo.h"

#include <AppDefs.h>
#include <Looper.h>
#include <PopUpMenu.h>

RuntimeInfo* RuntimeInfo::ms_info = NULL;


RuntimeInfo::RuntimeInfo() :
	BMessage(),
	fLooper(NULL),
	fPopUp(NULL)
{
}


RuntimeInfo::~RuntimeInfo()
{
	delete fPopUp;
	fPopUp = NULL;
	// A looper that has already quit needs no request.
	if (fLooper != NULL)
		(void)fLooper->PostMessage(B_QUIT_REQUESTED);
	if (ms_info == this)
		ms_info = NULL;
}


RuntimeInfo*
RuntimeInfo::get_info()
{
	if (ms_info == NULL)
		ms_info = new RuntimeInfo;
	return ms_info;
}


void
RuntimeInfo::SetLooper(BLooper* looper)
{
	fLooper = looper;
}


BLooper*
RuntimeInfo::Looper() const
{
	return fLooper;
}


void
RuntimeInfo::SetPopUp(BPopUpMenu* menu)
{
	// The registry owns what it holds: a replaced menu is not left behind.
	if (fPopUp != menu)
		delete fPopUp;
	fPopUp = menu;
}


BPopUpMenu*
RuntimeInfo::PopUp() const
{
	return fPopUp;
}
