#ifndef _WINDOW_H
#define _WINDOW_H

#include <memory>

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

class BButton;
class BView;

namespace BPrivate {
struct WindowData;
class WindowPrivate;
}

typedef enum {
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21
} window_type;

typedef enum {
	B_BORDERED_WINDOW_LOOK = 20,
	B_NO_BORDER_WINDOW_LOOK = 19,
	B_TITLED_WINDOW_LOOK = 1,
	B_DOCUMENT_WINDOW_LOOK = 11,
	B_MODAL_WINDOW_LOOK = 3,
	B_FLOATING_WINDOW_LOOK = 7
} window_look;

typedef enum {
	B_NORMAL_WINDOW_FEEL = 0,
	B_MODAL_SUBSET_WINDOW_FEEL = 2,
	B_MODAL_APP_WINDOW_FEEL = 1,
	B_MODAL_ALL_WINDOW_FEEL = 3,
	B_FLOATING_SUBSET_WINDOW_FEEL = 5,
	B_FLOATING_APP_WINDOW_FEEL = 4,
	B_FLOATING_ALL_WINDOW_FEEL = 6
} window_feel;

enum {
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_AVOID_FRONT = 0x00000080,
	B_AVOID_FOCUS = 0x00002000,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_OUTLINE_RESIZE = 0x00001000,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000
};

#define B_CURRENT_WORKSPACE	0
#define B_ALL_WORKSPACES	0xffffffff

// A window on the display: a looper with its own thread that owns a tree
// of views, draws them into its own picture and shows it. The window is
// created hidden; the first Show() starts its thread. Hide() and Show()
// nest: a window hidden twice needs two Show() calls to appear. The close
// box sends B_QUIT_REQUESTED. A window ends through Quit(), never delete.
class BWindow : public BLooper {
public:
							BWindow(BRect frame, const char* title,
								window_type type, uint32 flags,
								uint32 workspace = B_CURRENT_WORKSPACE);
							BWindow(BRect frame, const char* title,
								window_look look, window_feel feel,
								uint32 flags,
								uint32 workspace = B_CURRENT_WORKSPACE);
	virtual					~BWindow();

	virtual void			Quit();
	virtual bool			QuitRequested();
	virtual void			DispatchMessage(BMessage* message,
								BHandler* target);
	virtual void			MessageReceived(BMessage* message);
	virtual void			FrameMoved(BPoint newPosition);
	virtual void			FrameResized(float newWidth, float newHeight);
	virtual void			WindowActivated(bool active);
	virtual void			Show();
	virtual void			Hide();
	virtual void			Minimize(bool minimize);
	bool					IsHidden() const;

	void					AddChild(BView* child, BView* before = NULL);
	bool					RemoveChild(BView* child);
	int32					CountChildren() const;
	BView*					ChildAt(int32 index) const;
	// Searches every view of the window by name.
	BView*					FindView(const char* name) const;
	// The deepest visible view under a point in window coordinates.
	BView*					FindView(BPoint point) const;
	BView*					CurrentFocus() const;

	void					Activate(bool active = true);
	bool					IsActive() const;

	// The frame of the window's content in screen coordinates, and its
	// bounds in its own.
	BRect					Frame() const;
	BRect					Bounds() const;
	void					MoveBy(float dx, float dy);
	void					MoveTo(BPoint point);
	void					MoveTo(float x, float y);
	void					ResizeBy(float dx, float dy);
	void					ResizeTo(float width, float height);

	void					SetTitle(const char* title);
	const char*				Title() const;
	window_look				Look() const;
	[[nodiscard]] status_t	SetLook(window_look look);
	window_feel				Feel() const;
	[[nodiscard]] status_t	SetFeel(window_feel feel);
	uint32					Flags() const;
	[[nodiscard]] status_t	SetFlags(uint32 flags);
	uint32					Workspaces() const;
	void					SetWorkspaces(uint32 workspaces);

	void					SetPulseRate(bigtime_t rate);
	bigtime_t				PulseRate() const;

	void					SetDefaultButton(BButton* button);
	BButton*				DefaultButton() const;

	void					ConvertToScreen(BPoint* point) const;
	BPoint					ConvertToScreen(BPoint point) const;
	void					ConvertFromScreen(BPoint* point) const;
	BPoint					ConvertFromScreen(BPoint point) const;
	void					ConvertToScreen(BRect* rect) const;
	BRect					ConvertToScreen(BRect rect) const;
	void					ConvertFromScreen(BRect* rect) const;
	BRect					ConvertFromScreen(BRect rect) const;

	// Draws what was invalidated now, on the calling thread.
	void					UpdateIfNeeded();
	bool					NeedsUpdate() const;
	// Sends what was drawn to the display; Sync() also waits until it is
	// on the screen.
	void					Flush() const;
	void					Sync() const;

	virtual thread_id		Run();

private:
	friend class BView;
	friend class BPrivate::WindowPrivate;

	void					_InitData(BRect frame, const char* title,
								window_look look, window_feel feel,
								uint32 flags, uint32 workspace);
	void					_Invalidate(BRect windowRect);
	void					_Scroll(BRect windowClip, float dx, float dy);
	void					_Painted(BRect windowRect);
	void					_Update();
	void					_Present();
	void					_Resize(float width, float height);
	void					_DispatchMouse(BMessage* message);
	void					_DispatchKey(BMessage* message);
	void					_SetFocus(BView* view, bool focused);
	void					_ViewRemoved(BView* view);
	void					_Navigate(bool backwards, bool jump);
	void					_StartPulse();
	void					_StopPulse();
	void					_UpdatePulse();
	void					_SetPortPulse(bigtime_t rate);
	bool					_UsesPulse(BView* view) const;
	void					_Pulse(BView* view);

	BPrivate::WindowData*	fData;
	BView*					fTopView;
	BView*					fFocus;
	BView*					fMouseView;
	BView*					fLastMouseView;
	BButton*				fDefaultButton;
	BRect					fFrame;
	char*					fTitle;
	window_look				fLook;
	window_feel				fFeel;
	uint32					fFlags;
	uint32					fWorkspaces;
	int32					fShowLevel;
	bool					fActive;
	bigtime_t				fPulseRate;
};

#endif
