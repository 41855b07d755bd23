#include <View.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include <Bitmap.h>
#include <Message.h>
#include <ScrollBar.h>
#include <Window.h>

#include "host/FontEngine.h"
#include "host/PixelBuffer.h"
#include "interface/WindowData.h"

using BPrivate::IntRect;
using BPrivate::PaintState;


static inline int32
pixel(float value)
{
	return int32(floorf(value + 0.5f));
}


static IntRect
to_pixels(BRect rect)
{
	return IntRect(pixel(rect.left), pixel(rect.top), pixel(rect.right),
		pixel(rect.bottom));
}


static inline uint32
to_pixel_color(rgb_color color)
{
	return uint32(color.red) << 16 | uint32(color.green) << 8 | color.blue;
}


BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	:
	BHandler(name)
{
	_InitData(frame, name, resizingMode, flags);
}


BView::BView(BMessage* archive)
	:
	BHandler(archive)
{
	BRect frame(0, 0, 0, 0);
	int32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	int32 flags = 0;
	if (archive != NULL) {
		archive->FindRect("_frame", &frame);
		archive->FindInt32("_resize_mode", &resizingMode);
		archive->FindInt32("_flags", &flags);
	}
	_InitData(frame, Name(), resizingMode, flags);
	const void* color;
	ssize_t size;
	if (archive != NULL && archive->FindData("_color", B_RGB_COLOR_TYPE,
			&color, &size) == B_OK && size == sizeof(rgb_color))
		memcpy(&fViewColor, color, sizeof(rgb_color));
}


void
BView::_InitData(BRect frame, const char* name, uint32 resizingMode,
	uint32 flags)
{
	fWindow = NULL;
	fParent = NULL;
	// Frames are whole pixels.
	fFrame = BRect(roundf(frame.left), roundf(frame.top), roundf(frame.right),
		roundf(frame.bottom));
	fOrigin = BPoint(0, 0);
	fResizingMode = resizingMode;
	fFlags = flags;
	fHideLevel = 0;
	fViewColor = make_color(255, 255, 255);
	fHighColor = make_color(0, 0, 0);
	fLowColor = make_color(255, 255, 255);
	fDrawingMode = B_OP_COPY;
	fSourceAlpha = B_PIXEL_ALPHA;
	fAlphaFunction = B_ALPHA_OVERLAY;
	fPenSize = 1.0f;
	fPenLocation = BPoint(0, 0);
	fFont = *be_plain_font;
	fVerticalScrollBar = NULL;
	fHorizontalScrollBar = NULL;
}


BView::~BView()
{
	if (fParent != NULL)
		RemoveSelf();
	while (!fChildren.empty()) {
		BView* child = fChildren.back();
		fChildren.pop_back();
		child->fParent = NULL;
		delete child;
	}
}


BArchivable*
BView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BView"))
		return NULL;
	return new BView(archive);
}


status_t
BView::Archive(BMessage* archive, bool deep) const
{
	status_t status = BHandler::Archive(archive, deep);
	if (status == B_OK)
		status = archive->AddRect("_frame", fFrame);
	if (status == B_OK)
		status = archive->AddInt32("_resize_mode", fResizingMode);
	if (status == B_OK)
		status = archive->AddInt32("_flags", fFlags);
	if (status == B_OK) {
		status = archive->AddData("_color", B_RGB_COLOR_TYPE, &fViewColor,
			sizeof(rgb_color));
	}
	if (status == B_OK && deep) {
		for (BView* child : fChildren) {
			BMessage childArchive;
			status = child->Archive(&childArchive, true);
			if (status == B_OK)
				status = archive->AddMessage("_views", &childArchive);
			if (status != B_OK)
				break;
		}
	}
	return status;
}


// #pragma mark - hooks


void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect updateRect) {}
void BView::MouseDown(BPoint where) {}
void BView::MouseUp(BPoint where) {}
void BView::MouseMoved(BPoint where, uint32 transit, const BMessage* drag) {}
void BView::KeyUp(const char* bytes, int32 numBytes) {}
void BView::Pulse() {}
void BView::FrameMoved(BPoint newPosition) {}
void BView::FrameResized(float newWidth, float newHeight) {}
void BView::WindowActivated(bool active) {}


void
BView::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}


void
BView::KeyDown(const char* bytes, int32 numBytes)
{
	if (fWindow != NULL && numBytes == 1 && bytes[0] == B_TAB) {
		BMessage* message = fWindow->CurrentMessage();
		int32 modifiers = 0;
		if (message != NULL)
			message->FindInt32("modifiers", &modifiers);
		fWindow->_Navigate((modifiers & B_SHIFT_KEY) != 0);
	}
}


void
BView::MakeFocus(bool focused)
{
	if (fWindow == NULL)
		return;
	fWindow->_SetFocus(this, focused);
}


bool
BView::IsFocus() const
{
	return fWindow != NULL && fWindow->fFocus == this;
}


void
BView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = fFrame.Width();
	if (height != NULL)
		*height = fFrame.Height();
}


void
BView::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}


void
BView::SetFlags(uint32 flags)
{
	fFlags = flags;
}


void
BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}


uint32
BView::ResizingMode() const
{
	return fResizingMode;
}


uint32
BView::Flags() const
{
	return fFlags;
}


void
BView::Show()
{
	fHideLevel--;
	if (fHideLevel == 0 && fParent != NULL)
		fParent->Invalidate(fFrame);
}


void
BView::Hide()
{
	if (fHideLevel == 0 && fParent != NULL) {
		if (fWindow != NULL && fWindow->fFocus != NULL) {
			for (BView* v = fWindow->fFocus; v != NULL; v = v->fParent) {
				if (v == this) {
					fWindow->fFocus->MakeFocus(false);
					break;
				}
			}
		}
		fParent->Invalidate(fFrame);
	}
	fHideLevel++;
}


bool
BView::IsHidden() const
{
	for (const BView* view = this; view != NULL; view = view->fParent) {
		if (view->fHideLevel > 0)
			return true;
	}
	return fWindow != NULL && fWindow->IsHidden();
}


// #pragma mark - the tree


void
BView::AddChild(BView* child, BView* before)
{
	if (child == NULL || child->fParent != NULL || child == this)
		return;
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(position, child);
	child->fParent = this;
	if (fWindow != NULL) {
		child->_Attach(fWindow);
		child->_CallAllAttached();
		child->Invalidate();
	}
}


bool
BView::RemoveChild(BView* child)
{
	if (child == NULL || child->fParent != this)
		return false;
	if (fWindow != NULL) {
		Invalidate(child->fFrame);
		child->_CallAllDetached();
		child->_Detach();
	}
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	child->fParent = NULL;
	return true;
}


bool
BView::RemoveSelf()
{
	if (fParent == NULL)
		return false;
	return fParent->RemoveChild(this);
}


void
BView::_Attach(BWindow* window)
{
	fWindow = window;
	window->AddHandler(this);
	AttachedToWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_Attach(window);
}


void
BView::_CallAllAttached()
{
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_CallAllAttached();
	AllAttached();
}


void
BView::_CallAllDetached()
{
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_CallAllDetached();
	AllDetached();
}


void
BView::_Detach()
{
	DetachedFromWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_Detach();
	if (fWindow != NULL) {
		fWindow->_ViewRemoved(this);
		fWindow->RemoveHandler(this);
	}
	fWindow = NULL;
}


int32
BView::CountChildren() const
{
	return fChildren.size();
}


BView*
BView::ChildAt(int32 index) const
{
	if (index < 0 || (size_t)index >= fChildren.size())
		return NULL;
	return fChildren[index];
}


BView*
BView::NextSibling() const
{
	if (fParent == NULL)
		return NULL;
	auto& siblings = fParent->fChildren;
	auto found = std::find(siblings.begin(), siblings.end(), this);
	if (found == siblings.end() || found + 1 == siblings.end())
		return NULL;
	return *(found + 1);
}


BView*
BView::PreviousSibling() const
{
	if (fParent == NULL)
		return NULL;
	auto& siblings = fParent->fChildren;
	auto found = std::find(siblings.begin(), siblings.end(), this);
	if (found == siblings.end() || found == siblings.begin())
		return NULL;
	return *(found - 1);
}


BView*
BView::Parent() const
{
	// The window's own top view is nobody's parent as far as views know.
	if (fParent != NULL && fWindow != NULL && fParent == fWindow->fTopView)
		return NULL;
	return fParent;
}


BWindow*
BView::Window() const
{
	return fWindow;
}


BView*
BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	for (BView* child : fChildren) {
		BView* found = child->_FindView(name);
		if (found != NULL)
			return found;
	}
	return NULL;
}


BView*
BView::_FindView(const char* name) const
{
	if (Name() != NULL && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	return FindView(name);
}


BView*
BView::_ViewAt(BPoint point)
{
	// `point` is in the parent's coordinates.
	if (fHideLevel > 0 || !fFrame.Contains(point))
		return NULL;
	BPoint local = point - fFrame.LeftTop() + fOrigin;
	for (auto child = fChildren.rbegin(); child != fChildren.rend(); child++) {
		BView* found = (*child)->_ViewAt(local);
		if (found != NULL)
			return found;
	}
	return this;
}


// #pragma mark - geometry


BRect
BView::Bounds() const
{
	return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(),
		fOrigin.y + fFrame.Height());
}


BRect
BView::Frame() const
{
	return fFrame;
}


void
BView::ConvertToParent(BPoint* point) const
{
	*point = *point - fOrigin + fFrame.LeftTop();
}


BPoint
BView::ConvertToParent(BPoint point) const
{
	ConvertToParent(&point);
	return point;
}


void
BView::ConvertFromParent(BPoint* point) const
{
	*point = *point - fFrame.LeftTop() + fOrigin;
}


BPoint
BView::ConvertFromParent(BPoint point) const
{
	ConvertFromParent(&point);
	return point;
}


void
BView::ConvertToParent(BRect* rect) const
{
	rect->OffsetBy(fFrame.LeftTop() - fOrigin);
}


BRect
BView::ConvertToParent(BRect rect) const
{
	ConvertToParent(&rect);
	return rect;
}


void
BView::ConvertFromParent(BRect* rect) const
{
	rect->OffsetBy(fOrigin - fFrame.LeftTop());
}


BRect
BView::ConvertFromParent(BRect rect) const
{
	ConvertFromParent(&rect);
	return rect;
}


BPoint
BView::_WindowOffset() const
{
	BPoint offset = fFrame.LeftTop() - fOrigin;
	for (const BView* view = fParent; view != NULL; view = view->fParent)
		offset += view->fFrame.LeftTop() - view->fOrigin;
	return offset;
}


BRect
BView::_WindowClip() const
{
	BRect clip = fFrame;
	if (fParent != NULL) {
		clip.OffsetBy(fParent->_WindowOffset());
		clip = clip & fParent->_WindowClip();
	}
	return clip;
}


bool
BView::_IsVisible() const
{
	for (const BView* view = this; view != NULL; view = view->fParent) {
		if (view->fHideLevel > 0)
			return false;
	}
	return fWindow != NULL;
}


void
BView::ConvertToScreen(BPoint* point) const
{
	*point += _WindowOffset();
	if (fWindow != NULL)
		*point += fWindow->Frame().LeftTop();
}


BPoint
BView::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}


void
BView::ConvertFromScreen(BPoint* point) const
{
	*point -= _WindowOffset();
	if (fWindow != NULL)
		*point -= fWindow->Frame().LeftTop();
}


BPoint
BView::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}


void
BView::ConvertToScreen(BRect* rect) const
{
	BPoint offset(0, 0);
	ConvertToScreen(&offset);
	rect->OffsetBy(offset);
}


BRect
BView::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}


void
BView::ConvertFromScreen(BRect* rect) const
{
	BPoint offset(0, 0);
	ConvertFromScreen(&offset);
	rect->OffsetBy(offset);
}


BRect
BView::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}


void
BView::_SetFrame(BRect frame)
{
	BRect old = fFrame;
	if (old == frame)
		return;
	if (fParent != NULL)
		fParent->Invalidate(old);
	fFrame = frame;
	float dx = frame.Width() - old.Width();
	float dy = frame.Height() - old.Height();
	if (dx != 0 || dy != 0) {
		for (size_t i = 0; i < fChildren.size(); i++)
			fChildren[i]->_ParentResized(dx, dy);
	}
	if (fParent != NULL)
		fParent->Invalidate(frame);
	if (fFlags & B_FRAME_EVENTS) {
		if (frame.LeftTop() != old.LeftTop())
			FrameMoved(frame.LeftTop());
		if (dx != 0 || dy != 0)
			FrameResized(frame.Width(), frame.Height());
	}
}


// Applies the resizing mode: each edge follows the parent's edge that its
// rule names.
void
BView::_ParentResized(float dx, float dy)
{
	auto move = [](uint32 rule, float delta, uint32 far) -> float {
		if (rule == far)
			return delta;
		if (rule == _VIEW_CENTER_)
			return roundf(delta / 2);
		return 0;
	};
	BRect frame = fFrame;
	uint32 mode = fResizingMode;
	frame.top += move((mode >> 12) & 0xf, dy, _VIEW_BOTTOM_);
	frame.left += move((mode >> 8) & 0xf, dx, _VIEW_RIGHT_);
	frame.bottom += move((mode >> 4) & 0xf, dy, _VIEW_BOTTOM_);
	frame.right += move(mode & 0xf, dx, _VIEW_RIGHT_);
	_SetFrame(frame);
}


void
BView::MoveBy(float dx, float dy)
{
	_SetFrame(fFrame.OffsetByCopy(roundf(dx), roundf(dy)));
}


void
BView::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}


void
BView::MoveTo(float x, float y)
{
	_SetFrame(fFrame.OffsetToCopy(roundf(x), roundf(y)));
}


void
BView::ResizeBy(float dx, float dy)
{
	BRect frame = fFrame;
	frame.right += roundf(dx);
	frame.bottom += roundf(dy);
	_SetFrame(frame);
}


void
BView::ResizeTo(float width, float height)
{
	BRect frame = fFrame;
	frame.right = frame.left + roundf(width);
	frame.bottom = frame.top + roundf(height);
	_SetFrame(frame);
}


void
BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fOrigin.x + dx, fOrigin.y + dy));
}


void
BView::ScrollTo(float x, float y)
{
	ScrollTo(BPoint(x, y));
}


void
BView::ScrollTo(BPoint where)
{
	where.x = roundf(where.x);
	where.y = roundf(where.y);
	if (where == fOrigin)
		return;
	BPoint delta = where - fOrigin;
	fOrigin = where;
	// A view without children scrolls by moving its pixels; only what
	// comes into sight is drawn.
	if (fWindow != NULL && fChildren.empty() && _IsVisible()
		&& !fWindow->IsHidden())
		fWindow->_Scroll(_WindowClip(), delta.x, delta.y);
	else
		Invalidate();
	// The bars follow without scrolling the view again.
	if (fHorizontalScrollBar != NULL)
		fHorizontalScrollBar->_SetValue(where.x, false);
	if (fVerticalScrollBar != NULL)
		fVerticalScrollBar->_SetValue(where.y, false);
}


BScrollBar*
BView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVerticalScrollBar : fHorizontalScrollBar;
}


void
BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	BPoint where(0, 0);
	uint32 held = 0;
	if (fWindow != NULL)
		fWindow->fData->GetPointer(&where, &held);
	if (location != NULL)
		*location = where - _WindowOffset();
	if (buttons != NULL)
		*buttons = held;
}


void
BView::Invalidate(BRect rect)
{
	if (fWindow == NULL || !_IsVisible())
		return;
	rect.OffsetBy(_WindowOffset());
	rect = rect & _WindowClip();
	if (rect.IsValid())
		fWindow->_Invalidate(rect);
}


void
BView::Invalidate()
{
	Invalidate(Bounds());
}


// #pragma mark - drawing state


void
BView::SetViewColor(rgb_color color)
{
	if (fViewColor == color)
		return;
	fViewColor = color;
	Invalidate();
}


void
BView::SetViewColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	SetViewColor(make_color(red, green, blue, alpha));
}


rgb_color
BView::ViewColor() const
{
	return fViewColor;
}


void
BView::SetHighColor(rgb_color color)
{
	fHighColor = color;
}


void
BView::SetHighColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	fHighColor = make_color(red, green, blue, alpha);
}


rgb_color
BView::HighColor() const
{
	return fHighColor;
}


void
BView::SetLowColor(rgb_color color)
{
	fLowColor = color;
}


void
BView::SetLowColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	fLowColor = make_color(red, green, blue, alpha);
}


rgb_color
BView::LowColor() const
{
	return fLowColor;
}


void
BView::SetDrawingMode(drawing_mode mode)
{
	fDrawingMode = mode;
}


drawing_mode
BView::DrawingMode() const
{
	return fDrawingMode;
}


void
BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	fSourceAlpha = srcAlpha;
	fAlphaFunction = alphaFunc;
}


void
BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
	if (srcAlpha != NULL)
		*srcAlpha = fSourceAlpha;
	if (alphaFunc != NULL)
		*alphaFunc = fAlphaFunction;
}


void
BView::SetPenSize(float size)
{
	fPenSize = size;
}


float
BView::PenSize() const
{
	return fPenSize;
}


void
BView::MovePenTo(BPoint point)
{
	fPenLocation = point;
}


void
BView::MovePenTo(float x, float y)
{
	fPenLocation = BPoint(x, y);
}


void
BView::MovePenBy(float x, float y)
{
	fPenLocation += BPoint(x, y);
}


BPoint
BView::PenLocation() const
{
	return fPenLocation;
}


void
BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == NULL)
		return;
	if (mask == B_FONT_ALL) {
		fFont = *font;
	} else {
		if (mask & B_FONT_FAMILY_AND_STYLE) {
			font_family family;
			font_style style;
			font->GetFamilyAndStyle(&family, &style);
			fFont.SetFamilyAndStyle(family, style);
		}
		if (mask & B_FONT_SIZE)
			fFont.SetSize(font->Size());
		if (mask & B_FONT_SHEAR)
			fFont.SetShear(font->Shear());
		if (mask & B_FONT_ROTATION)
			fFont.SetRotation(font->Rotation());
		if (mask & B_FONT_SPACING)
			fFont.SetSpacing(font->Spacing());
		if (mask & B_FONT_ENCODING)
			fFont.SetEncoding(font->Encoding());
		if (mask & B_FONT_FACE)
			fFont.SetFace(font->Face());
		if (mask & B_FONT_FLAGS)
			fFont.SetFlags(font->Flags());
	}
	Invalidate();
}


void
BView::GetFont(BFont* font) const
{
	if (font != NULL)
		*font = fFont;
}


void
BView::SetFontSize(float size)
{
	fFont.SetSize(size);
}


void
BView::GetFontHeight(font_height* height) const
{
	fFont.GetHeight(height);
}


float
BView::StringWidth(const char* string) const
{
	return fFont.StringWidth(string);
}


float
BView::StringWidth(const char* string, int32 length) const
{
	return fFont.StringWidth(string, length);
}


// #pragma mark - drawing


bool
BView::_PreparePaint(PaintState& state, BPoint* offset, const pattern& p,
	bool bitmap) const
{
	if (!_IsVisible())
		return false;
	BPrivate::WindowData* data = fWindow->fData;
	IntRect clip = to_pixels(_WindowClip());
	if (data->inUpdate)
		clip = clip & data->updateClip;
	if (!clip.IsValid())
		return false;
	state.clip = clip;
	state.mode = fDrawingMode;
	state.pattern = NULL;
	rgb_color high = fHighColor;
	rgb_color low = fLowColor;
	if (fDrawingMode == B_OP_ERASE)
		high = low;
	state.color = to_pixel_color(high);
	state.low = to_pixel_color(low);
	state.alpha = bitmap && fSourceAlpha == B_PIXEL_ALPHA ? 255 : high.alpha;
	if (!bitmap) {
		static const pattern kHigh = B_SOLID_HIGH;
		static const pattern kLow = B_SOLID_LOW;
		if (memcmp(&p, &kLow, sizeof(p)) == 0) {
			state.color = to_pixel_color(low);
			state.alpha = low.alpha;
			if (fDrawingMode == B_OP_OVER)
				return false;
		} else if (memcmp(&p, &kHigh, sizeof(p)) != 0)
			state.pattern = p.data;
	}
	*offset = _WindowOffset();
	return true;
}


void
BView::_Painted(BRect windowRect) const
{
	fWindow->_Painted(windowRect);
}


void
BView::_Paint(BRect windowRect)
{
	if (fHideLevel > 0)
		return;
	BRect visible = _WindowClip() & windowRect;
	if (!visible.IsValid())
		return;
	BPrivate::WindowData* data = fWindow->fData;
	IntRect saved = data->updateClip;
	data->updateClip = to_pixels(visible);
	data->inUpdate = true;
	if (fViewColor != B_TRANSPARENT_COLOR) {
		PaintState state = {data->updateClip, to_pixel_color(fViewColor),
			255, BPrivate::kModeCopy, 0, NULL};
		data->buffer.FillRect(data->updateClip, state);
	}
	if (fFlags & B_WILL_DRAW) {
		BRect local = visible;
		local.OffsetBy(BPoint(0, 0) - _WindowOffset());
		Draw(local);
	}
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_Paint(windowRect);
	data->updateClip = saved;
}


void
BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
	PaintState state;
	BPoint offset;
	fPenLocation = end;
	if (!_PreparePaint(state, &offset, p, false))
		return;
	start += offset;
	end += offset;
	fWindow->fData->buffer.StrokeLine(pixel(start.x), pixel(start.y),
		pixel(end.x), pixel(end.y), state);
	_Painted(BRect(std::min(start.x, end.x), std::min(start.y, end.y),
		std::max(start.x, end.x), std::max(start.y, end.y)));
}


void
BView::StrokeLine(BPoint end, pattern p)
{
	StrokeLine(fPenLocation, end, p);
}


void
BView::StrokeRect(BRect rect, pattern p)
{
	if (!rect.IsValid())
		return;
	StrokeLine(rect.LeftTop(), rect.RightTop(), p);
	StrokeLine(rect.RightTop(), rect.RightBottom(), p);
	StrokeLine(rect.RightBottom(), rect.LeftBottom(), p);
	StrokeLine(rect.LeftBottom(), rect.LeftTop(), p);
}


void
BView::FillRect(BRect rect, pattern p)
{
	PaintState state;
	BPoint offset;
	if (!rect.IsValid() || !_PreparePaint(state, &offset, p, false))
		return;
	rect.OffsetBy(offset);
	fWindow->fData->buffer.FillRect(to_pixels(rect), state);
	_Painted(rect);
}


void
BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	StrokeLine(p1, p2, p);
	StrokeLine(p2, p3, p);
	StrokeLine(p3, p1, p);
}


void
BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	PaintState state;
	BPoint offset;
	if (!_PreparePaint(state, &offset, p, false))
		return;
	BPoint points[3] = {p1 + offset, p2 + offset, p3 + offset};
	float top = std::min({points[0].y, points[1].y, points[2].y});
	float bottom = std::max({points[0].y, points[1].y, points[2].y});
	BPrivate::PixelBuffer& buffer = fWindow->fData->buffer;
	// One span per row: where the row's centre crosses the edges.
	for (int32 y = pixel(top); y <= pixel(bottom); y++) {
		float left = 1e9f, right = -1e9f;
		for (int i = 0; i < 3; i++) {
			BPoint a = points[i], b = points[(i + 1) % 3];
			if (a.y == b.y) {
				if (pixel(a.y) == y) {
					left = std::min({left, a.x, b.x});
					right = std::max({right, a.x, b.x});
				}
				continue;
			}
			float low = std::min(a.y, b.y), high = std::max(a.y, b.y);
			if (y < low - 0.5f || y > high + 0.5f)
				continue;
			float t = (std::clamp(float(y), low, high) - a.y) / (b.y - a.y);
			float x = a.x + t * (b.x - a.x);
			left = std::min(left, x);
			right = std::max(right, x);
		}
		if (left <= right)
			buffer.FillRect(IntRect(pixel(left), y, pixel(right), y), state);
	}
	_Painted(BRect(std::min({points[0].x, points[1].x, points[2].x}), top,
		std::max({points[0].x, points[1].x, points[2].x}), bottom));
}


void
BView::DrawString(const char* string)
{
	if (string != NULL)
		DrawString(string, strlen(string), fPenLocation);
}


void
BView::DrawString(const char* string, BPoint where)
{
	if (string != NULL)
		DrawString(string, strlen(string), where);
}


void
BView::DrawString(const char* string, int32 length)
{
	DrawString(string, length, fPenLocation);
}


void
BView::DrawString(const char* string, int32 length, BPoint where)
{
	if (string == NULL || length <= 0)
		return;
	PaintState state;
	BPoint offset;
	if (!_PreparePaint(state, &offset, B_SOLID_HIGH, false)) {
		fPenLocation = where + BPoint(fFont.StringWidth(string, length), 0);
		return;
	}
	// Text is always blended through its coverage; B_OP_OVER and
	// B_OP_COPY look the same for it.
	if (state.mode == BPrivate::kModeOver || state.mode == BPrivate::kModeCopy)
		state.mode = BPrivate::kModeCopy;
	BPoint at = where + offset;
	float width = BPrivate::FontEngine::Default()->Draw(fWindow->fData->buffer,
		fFont._FaceId(), fFont.Size(), at.x, at.y, string, length, state);
	fPenLocation = where + BPoint(width, 0);
	font_height height;
	fFont.GetHeight(&height);
	_Painted(BRect(at.x - 2, at.y - height.ascent - 1, at.x + width + 2,
		at.y + height.descent + 1));
}


void
BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fPenLocation);
}


void
BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	DrawBitmap(bitmap, where);
}


void
BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == NULL || !bitmap->IsValid())
		return;
	PaintState state;
	BPoint offset;
	if (!_PreparePaint(state, &offset, B_SOLID_HIGH, true))
		return;
	int32 width = bitmap->Bounds().IntegerWidth() + 1;
	int32 height = bitmap->Bounds().IntegerHeight() + 1;
	std::vector<uint32> pixels(size_t(width) * height);
	bool constantAlpha = fSourceAlpha == B_CONSTANT_ALPHA;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint32 value = bitmap->_PixelAt(x, y);
			if (constantAlpha && (value >> 24) != 0)
				value |= 0xff000000;
			pixels[size_t(y) * width + x] = value;
		}
	}
	BPoint at = where + offset;
	fWindow->fData->buffer.DrawPixels(pixels.data(), width, height, width,
		pixel(at.x), pixel(at.y), state);
	_Painted(BRect(at.x, at.y, at.x + width - 1, at.y + height - 1));
}


void
BView::Sync() const
{
	if (fWindow != NULL)
		fWindow->Sync();
}


void
BView::Flush() const
{
	if (fWindow != NULL)
		fWindow->Flush();
}
