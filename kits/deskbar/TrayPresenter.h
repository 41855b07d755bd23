#ifndef DESKBAR_TRAY_PRESENTER_H
#define DESKBAR_TRAY_PRESENTER_H

#include <SupportDefs.h>

class BView;
class BWindow;

namespace BPrivate {

// Shows a Deskbar item's view in the desktop's tray. Private to the kits
// and the Deskbar host.
//
// Routes, chosen when the presenter is made:
// - "window": a small window of the host's own, when the display has no
//   tray;
// - "offscreen": the same window on the offscreen display, when there is
//   no display at all; it is reached through the desktop's scripting.
class TrayPresenter {
public:
	// Shows `view` (the item's working view, in no window yet; the
	// presenter adopts it and deletes it in its destructor) in the
	// desktop's tray under the item's `name`, choosing the route as the
	// desktop allows.
	static status_t		Create(BView* view, const char* name,
							TrayPresenter** _presenter);
	virtual				~TrayPresenter();

	// "status-notifier", "xembed", "window" or "offscreen"
	virtual const char*	Route() const = 0;
	// The window that holds the view: scripting dumps, clicks and saves it.
	virtual BWindow*	Window() const = 0;

protected:
						TrayPresenter() {}

private:
						TrayPresenter(const TrayPresenter&) = delete;
	TrayPresenter&		operator=(const TrayPresenter&) = delete;
};

}	// namespace BPrivate

#endif
