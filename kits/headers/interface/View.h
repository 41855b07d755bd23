#ifndef _VIEW_H
#define _VIEW_H

#include <string>
#include <vector>

#include <Font.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BBitmap;
class BMessage;
class BScrollBar;
class BWindow;

namespace BPrivate {
struct PaintState;
class WindowPrivate;
}

// Resizing modes: how each edge follows the parent's when the parent is
// resized. Four rules of four bits, top, left, bottom and right.
enum {
	_VIEW_TOP_ = 1,
	_VIEW_LEFT_ = 2,
	_VIEW_BOTTOM_ = 3,
	_VIEW_RIGHT_ = 4,
	_VIEW_CENTER_ = 5
};

#define _rule_(top, left, bottom, right) \
	(((top) << 12) | ((left) << 8) | ((bottom) << 4) | (right))

#define B_FOLLOW_NONE		0
#define B_FOLLOW_ALL_SIDES	_rule_(_VIEW_TOP_, _VIEW_LEFT_, _VIEW_BOTTOM_, _VIEW_RIGHT_)
#define B_FOLLOW_ALL		B_FOLLOW_ALL_SIDES
#define B_FOLLOW_LEFT		_rule_(0, _VIEW_LEFT_, 0, _VIEW_LEFT_)
#define B_FOLLOW_RIGHT		_rule_(0, _VIEW_RIGHT_, 0, _VIEW_RIGHT_)
#define B_FOLLOW_LEFT_RIGHT	_rule_(0, _VIEW_LEFT_, 0, _VIEW_RIGHT_)
#define B_FOLLOW_H_CENTER	_rule_(0, _VIEW_CENTER_, 0, _VIEW_CENTER_)
#define B_FOLLOW_TOP		_rule_(_VIEW_TOP_, 0, _VIEW_TOP_, 0)
#define B_FOLLOW_BOTTOM		_rule_(_VIEW_BOTTOM_, 0, _VIEW_BOTTOM_, 0)
#define B_FOLLOW_TOP_BOTTOM	_rule_(_VIEW_TOP_, 0, _VIEW_BOTTOM_, 0)
#define B_FOLLOW_V_CENTER	_rule_(_VIEW_CENTER_, 0, _VIEW_CENTER_, 0)

enum {
	B_FULL_UPDATE_ON_RESIZE = 0x80000000,
	B_WILL_DRAW = 0x20000000,
	B_PULSE_NEEDED = 0x10000000,
	B_NAVIGABLE_JUMP = 0x08000000,
	B_FRAME_EVENTS = 0x04000000,
	B_NAVIGABLE = 0x02000000,
	B_SUBPIXEL_PRECISE = 0x01000000,
	B_DRAW_ON_CHILDREN = 0x00800000
};

// Where the pointer is against a view, for MouseMoved().
enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW
};

// A rectangle of a window that draws itself and takes the pointer and
// keyboard events that fall in it. Its frame is in its parent's
// coordinates; its bounds are its own, their left top corner moving when
// it scrolls. All calls except the constructor are made with the window
// locked, on any thread.
class BView : public BHandler {
public:
							BView(BRect frame, const char* name,
								uint32 resizingMode, uint32 flags);
	// Frame, name, resizing mode and flags come from "_frame", "_name",
	// "_resize_mode" and "_flags"; a view colour from "_color" when there.
							BView(BMessage* archive);
	// Deletes the children; the view must no longer be in a window.
	virtual					~BView();

	static BArchivable*		Instantiate(BMessage* archive);
	[[nodiscard]] virtual status_t	Archive(BMessage* archive, bool deep = true) const;

	// Hooks.
	virtual void			AttachedToWindow();
	virtual void			AllAttached();
	virtual void			DetachedFromWindow();
	virtual void			AllDetached();
	virtual void			MessageReceived(BMessage* message);
	virtual void			Draw(BRect updateRect);
	virtual void			MouseDown(BPoint where);
	virtual void			MouseUp(BPoint where);
	virtual void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);
	// The default moves the keyboard focus on B_TAB.
	virtual void			KeyDown(const char* bytes, int32 numBytes);
	virtual void			KeyUp(const char* bytes, int32 numBytes);
	virtual void			Pulse();
	virtual void			FrameMoved(BPoint newPosition);
	virtual void			FrameResized(float newWidth, float newHeight);
	virtual void			WindowActivated(bool active);
	virtual void			MakeFocus(bool focused = true);
	virtual void			GetPreferredSize(float* width, float* height);
	virtual void			ResizeToPreferred();
	virtual void			SetFlags(uint32 flags);
	virtual void			SetResizingMode(uint32 mode);
	virtual void			Show();
	virtual void			Hide();

	bool					IsFocus() const;
	bool					IsHidden() const;

	// The text a desktop shows when the pointer rests on the view, where it
	// shows tips (the tray shows an item's); NULL or "" for none.
	void					SetToolTip(const char* text);
	const char*				ToolTipText() const;

	// The tree. A view has one parent; AddChild() of a view that has one
	// does nothing. The window owns the views that are in it.
	void					AddChild(BView* child, BView* before = NULL);
	bool					RemoveChild(BView* child);
	bool					RemoveSelf();
	int32					CountChildren() const;
	BView*					ChildAt(int32 index) const;
	BView*					NextSibling() const;
	BView*					PreviousSibling() const;
	BView*					Parent() const;
	BWindow*				Window() const;
	// Searches the view's descendants (not the view itself) by name.
	BView*					FindView(const char* name) const;

	BRect					Bounds() const;
	BRect					Frame() const;
	uint32					ResizingMode() const;
	uint32					Flags() const;

	void					ConvertToParent(BPoint* point) const;
	BPoint					ConvertToParent(BPoint point) const;
	void					ConvertFromParent(BPoint* point) const;
	BPoint					ConvertFromParent(BPoint point) const;
	void					ConvertToParent(BRect* rect) const;
	BRect					ConvertToParent(BRect rect) const;
	void					ConvertFromParent(BRect* rect) const;
	BRect					ConvertFromParent(BRect rect) const;
	void					ConvertToScreen(BPoint* point) const;
	BPoint					ConvertToScreen(BPoint point) const;
	void					ConvertFromScreen(BPoint* point) const;
	BPoint					ConvertFromScreen(BPoint point) const;
	void					ConvertToScreen(BRect* rect) const;
	BRect					ConvertToScreen(BRect rect) const;
	void					ConvertFromScreen(BRect* rect) const;
	BRect					ConvertFromScreen(BRect rect) const;

	void					MoveBy(float dx, float dy);
	void					MoveTo(BPoint where);
	void					MoveTo(float x, float y);
	void					ResizeBy(float dx, float dy);
	void					ResizeTo(float width, float height);
	void					ScrollBy(float dx, float dy);
	void					ScrollTo(float x, float y);
	virtual void			ScrollTo(BPoint where);
	// The scroll bar that scrolls this view in that direction, or NULL.
	BScrollBar*				ScrollBar(orientation direction) const;

	// The pointer's position in the view's coordinates and the buttons
	// held: with `checkMessageQueue`, the first call from a mouse hook
	// answers as the message being handled says (a press handled late
	// still reports its buttons); otherwise as the display last reported
	// them.
	void					GetMouse(BPoint* location, uint32* buttons,
								bool checkMessageQueue = true);

	void					Invalidate(BRect rect);
	void					Invalidate();

	// Colours. The view colour fills the view before Draw() unless it is
	// B_TRANSPARENT_COLOR.
	void					SetViewColor(rgb_color color);
	void					SetViewColor(uchar red, uchar green, uchar blue,
								uchar alpha = 255);
	rgb_color				ViewColor() const;
	void					SetHighColor(rgb_color color);
	void					SetHighColor(uchar red, uchar green, uchar blue,
								uchar alpha = 255);
	rgb_color				HighColor() const;
	void					SetLowColor(rgb_color color);
	void					SetLowColor(uchar red, uchar green, uchar blue,
								uchar alpha = 255);
	rgb_color				LowColor() const;

	void					SetDrawingMode(drawing_mode mode);
	drawing_mode			DrawingMode() const;
	void					SetBlendingMode(source_alpha srcAlpha,
								alpha_function alphaFunc);
	void					GetBlendingMode(source_alpha* srcAlpha,
								alpha_function* alphaFunc) const;
	void					SetPenSize(float size);
	float					PenSize() const;
	void					MovePenTo(BPoint point);
	void					MovePenTo(float x, float y);
	void					MovePenBy(float x, float y);
	BPoint					PenLocation() const;

	virtual void			SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void					GetFont(BFont* font) const;
	void					SetFontSize(float size);
	void					GetFontHeight(font_height* height) const;
	float					StringWidth(const char* string) const;
	float					StringWidth(const char* string, int32 length) const;

	// Drawing, in the view's coordinates, clipped to what of the view is
	// visible. Lines are one pixel wide whatever the pen size.
	void					StrokeLine(BPoint start, BPoint end,
								pattern p = B_SOLID_HIGH);
	void					StrokeLine(BPoint end, pattern p = B_SOLID_HIGH);
	void					StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	void					FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	void					StrokeTriangle(BPoint p1, BPoint p2, BPoint p3,
								pattern p = B_SOLID_HIGH);
	void					FillTriangle(BPoint p1, BPoint p2, BPoint p3,
								pattern p = B_SOLID_HIGH);
	// Draws with the baseline's left end at the point and moves the pen to
	// the string's end.
	void					DrawString(const char* string);
	void					DrawString(const char* string, BPoint where);
	void					DrawString(const char* string, int32 length);
	void					DrawString(const char* string, int32 length,
								BPoint where);
	void					DrawBitmap(const BBitmap* bitmap);
	void					DrawBitmap(const BBitmap* bitmap, BPoint where);
	void					DrawBitmapAsync(const BBitmap* bitmap,
								BPoint where);

	void					Sync() const;
	void					Flush() const;

private:
	friend class BWindow;
	friend class BScrollBar;
	friend class BPrivate::WindowPrivate;

							BView(const BView&) = delete;
	BView&					operator=(const BView&) = delete;

	void					_InitData(BRect frame, const char* name,
								uint32 resizingMode, uint32 flags);
	void					_Attach(BWindow* window);
	void					_Detach();
	void					_CallAllAttached();
	void					_CallAllDetached();
	BView*					_FindView(const char* name) const;
	BView*					_ViewAt(BPoint windowPoint);
	void					_ParentResized(float dx, float dy);
	void					_SetFrame(BRect frame);
	bool					_IsVisible() const;
	BPoint					_WindowOffset() const;
	BRect					_WindowClip() const;
	bool					_PreparePaint(BPrivate::PaintState& state,
								BPoint* offset, const pattern& p,
								bool bitmap) const;
	void					_Painted(BRect windowRect) const;
	void					_Paint(BRect windowRect);

	BWindow*				fWindow;
	BView*					fParent;
	std::vector<BView*>		fChildren;
	BRect					fFrame;
	BPoint					fOrigin;
	uint32					fResizingMode;
	uint32					fFlags;
	int32					fHideLevel;
	rgb_color				fViewColor;
	rgb_color				fHighColor;
	rgb_color				fLowColor;
	drawing_mode			fDrawingMode;
	source_alpha			fSourceAlpha;
	alpha_function			fAlphaFunction;
	float					fPenSize;
	BPoint					fPenLocation;
	BFont					fFont;
	BScrollBar*				fVerticalScrollBar;
	BScrollBar*				fHorizontalScrollBar;
	std::string				fToolTip;
};

#endif
