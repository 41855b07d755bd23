#ifndef DESKBAR_TRAY_PRESENTER_H
#define DESKBAR_TRAY_PRESENTER_H

#include <SupportDefs.h>

class BView;
class BWindow;

namespace BPrivate {

// Shows a Deskbar item's view in the desktop's tray. Private to the kits
// and the Deskbar host.
//
// Routes, by what the desktop offers, switched when a tray comes or goes:
// - "status-notifier": a StatusNotifierItem on the session bus, when a
//   watcher with a host is there. The view draws in a window that is never
//   shown; what it draws is the icon, sent again whenever it changes. The
//   host's primary click arrives as a primary MouseDown and its middle
//   click as a tertiary one. The host draws the view's pop-up menu itself
//   from what the presenter publishes, and a pick reaches the item's
//   target as Go(point, true, ...) would deliver it; Go() itself returns
//   at once on this route. The view's tool tip (BView::SetToolTip) is
//   the item's, under its name.
// - "xembed": docked into the system tray's manager of the X display; the
//   tray chooses the size, the view sits centred in it; menus open by the
//   panel's edge.
// - "window": a small window of the host's own, when the display has no
//   tray.
// - "offscreen": that window on the offscreen display, when there is no
//   display; it is reached through the desktop's scripting.
//
// The view's pop-up menu: a view builds it once, while it is made or
// attached (a BPopUpMenu notes the thread that built it). Create(), called
// on the thread that made the view, takes the newest pop-up menu built on
// that thread that no presenter holds yet, and publishes it before any
// click. A menu that a view builds later in its window is taken when the
// view opens it with Go().
class TrayPresenter {
public:
	// Shows `view` (the item's working view, in no window yet; the
	// presenter adopts it and deletes it in its destructor) in the
	// desktop's tray under the item's `name`, choosing the route as the
	// desktop allows.
	[[nodiscard]] static status_t
	Create(BView* view, const char* name, TrayPresenter** _presenter);
	virtual ~TrayPresenter();

	// "status-notifier", "xembed", "window" or "offscreen"
	virtual const char* Route() const = 0;
	// The window that holds the view: scripting dumps, clicks and saves it.
	// It changes when the route does.
	virtual BWindow* Window() const = 0;

protected:
	TrayPresenter() { }

private:
	TrayPresenter(const TrayPresenter&) = delete;
	TrayPresenter& operator=(const TrayPresenter&) = delete;
};

} // namespace BPrivate

#endif
