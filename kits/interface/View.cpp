// A view: its construction and archive, its hooks, focus and flags, and
// its place in the tree. Geometry and scrolling are in ViewGeometry.cpp,
// colours, fonts and drawing in ViewDrawing.cpp.

#include <View.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include "interface/WindowData.h"

// Builds the tree of views, in which a parent owns its children, and ties it to a window. Both
// constructors end up in _InitData(), which leaves the view detached; AddChild() links it in and,
// if the parent has a window, runs _Attach() and then _CallAllAttached() over the subtree.
// RemoveChild() reverses this with _CallAllDetached() and _Detach(). fWindow marks the attached
// state, and the focus and keyboard calls do nothing while it is NULL. Hiding is counted in
// fHideLevel and covers the whole subtree.
BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags) :
	BHandler(name)
{
	_InitData(frame, name, resizingMode, flags);
}


BView::BView(BMessage* archive) :
	BHandler(archive)
{
	BRect frame(0, 0, 0, 0);
	int32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	int32 flags = 0;
	if (archive != NULL) {
		// An archive without these fields gives the defaults above.
		(void)archive->FindRect("_frame", &frame);
		(void)archive->FindInt32("_resize_mode", &resizingMode);
		(void)archive->FindInt32("_flags", &flags);
	}
	// _InitData() sets fViewColor to white, so the archived colour has to be copied in after it.
	// Data of another size than rgb_color is ignored and white stays.
	_InitData(frame, Name(), resizingMode, flags);
	const void* color;
	ssize_t size;
	if (archive != NULL
		&& archive->FindData("_color", B_RGB_COLOR_TYPE, &color, &size) == B_OK
		&& size == sizeof(rgb_color))
		memcpy(&fViewColor, color, sizeof(rgb_color));
}


void
BView::_InitData(BRect frame, const char* /*name*/, uint32 resizingMode,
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
	// Runs while the children are still linked, so the subtree leaves the window before a child is
	// deleted. The derived part of this view is already gone, so its own detach hooks are BView's
	// empty ones; the children's overrides still run.
	if (fParent != NULL)
		RemoveSelf();
	while (!fChildren.empty()) {
		BView* child = fChildren.back();
		fChildren.pop_back();
		// With its parent cleared, the child's destructor skips RemoveSelf() and does not touch
		// the list being emptied here.
		child->fParent = NULL;
		delete child;
	}
}


void
BView::SetToolTip(const char* text)
{
	// NULL counts as the empty text, for which ToolTipText() returns NULL again. Setting an equal
	// text sends no notice.
	std::string tip(text != NULL ? text : "");
	if (tip == fToolTip)
		return;
	fToolTip = tip;
	// Never waits: the caller may hold a lock the window's thread needs.
	if (fWindow != NULL) {
		BMessage changed(BPrivate::kMsgToolTipChanged);
		// A window too busy for the notice misses it.
		(void)BMessenger(fWindow).SendMessage(&changed, (BHandler*)NULL, 0);
	}
}


const char*
BView::ToolTipText() const
{
	return fToolTip.empty() ? NULL : fToolTip.c_str();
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
	// Each step runs only while the status is B_OK, so the caller gets the first error, and the
	// archive may then be partly filled. With `deep`, the children go under "_views" in list
	// order, each with its own subtree.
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


void
BView::AttachedToWindow()
{
}
void
BView::AllAttached()
{
}
void
BView::DetachedFromWindow()
{
}
void
BView::AllDetached()
{
}
void
BView::Draw(BRect /*updateRect*/)
{
}
void
BView::MouseDown(BPoint /*where*/)
{
}
void
BView::MouseUp(BPoint /*where*/)
{
}
void
BView::MouseMoved(BPoint /*where*/, uint32 /*transit*/,
	const BMessage* /*drag*/)
{
}
void
BView::KeyUp(const char* /*bytes*/, int32 /*numBytes*/)
{
}
void
BView::Pulse()
{
}
void
BView::FrameMoved(BPoint /*newPosition*/)
{
}
void
BView::FrameResized(float /*newWidth*/, float /*newHeight*/)
{
}
void
BView::WindowActivated(bool /*active*/)
{
}


void
BView::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}


void
BView::KeyDown(const char* bytes, int32 numBytes)
{
	// Only a single Tab byte in an attached view has an effect; other keys end here unused.
	if (fWindow != NULL && numBytes == 1 && bytes[0] == B_TAB) {
		BMessage* message = fWindow->CurrentMessage();
		int32 modifiers = 0;
		// A message without modifiers navigates forward.
		if (message != NULL)
			(void)message->FindInt32("modifiers", &modifiers);
		// Control with Tab jumps from group to group (B_NAVIGABLE_JUMP).
		fWindow->_Navigate((modifiers & B_SHIFT_KEY) != 0,
			(modifiers & B_CONTROL_KEY) != 0);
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
	// The window holds the focus, so there is no flag in the view that could disagree with it.
	return fWindow != NULL && fWindow->fFocus == this;
}


void
BView::GetPreferredSize(float* width, float* height)
{
	// Unless overridden, the preferred size is the present one, and ResizeToPreferred() then
	// changes nothing.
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
	// Calls nest: after two Hide() calls the first Show() goes from 2 to 1 and the view stays
	// hidden; the second reaches 0 and repaints its place in the parent.
	fHideLevel--;
	if (fHideLevel == 0 && fParent != NULL)
		fParent->Invalidate(fFrame);
}


void
BView::Hide()
{
	if (fHideLevel == 0 && fParent != NULL) {
		// The focus is given up if it is this view or lies below it, found by walking from the
		// focused view up to the root. The loop must end after MakeFocus(), which may change
		// fFocus.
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
	// Counted up last, so the tests above see the level from before this call; only the step from
	// 0 to 1 changes what is shown.
	fHideLevel++;
}


bool
BView::IsHidden() const
{
	// One hidden ancestor is enough. A view without a window is judged by the hide levels alone.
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
	// A child that still has a parent is silently refused; it must be removed there first.
	if (child == NULL || child->fParent != NULL || child == this)
		return;
	// If `before` is NULL or not a child of this view, find() gives the end and the child is
	// appended. The last child is the topmost: _Paint() draws it last and _ViewAt() asks it first.
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(position, child);
	child->fParent = this;
	// The child is linked before its hooks run, so they already find their parent. AllAttached()
	// waits until the whole subtree has its window.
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
	// All this needs the child still linked and attached: its frame is in this view's coordinates,
	// and the detach hooks can still reach parent and window.
	if (fWindow != NULL) {
		Invalidate(child->fFrame);
		child->_CallAllDetached();
		child->_Detach();
	}
	// The position is looked up after the hooks, since a hook that changes the list would make an
	// earlier iterator invalid.
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	// The child is not deleted; it belongs to the caller again and can be added elsewhere.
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
	// The view has its window and is one of its handlers before its hook runs, and a parent's hook
	// runs before its children's.
	window->AddHandler(this);
	AttachedToWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_Attach(window);
}


void
BView::_CallAllAttached()
{
	// Bottom up, unlike _Attach(): a view's AllAttached() runs after those of its descendants.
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
		// The window is told while fWindow is still set; it is cleared last because the hook and
		// both calls need it.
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
	// Depth first in list order, testing a child before its descendants, so the first of several
	// equal names wins. The view the search starts from is not tested itself.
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
	// Into this view's own coordinates: with the frame at (10, 20) and the origin at (0, 50), the
	// point (15, 25) becomes (5, 55).
	BPoint local = point - fFrame.LeftTop() + fOrigin;
	// Backwards, as later children are painted over earlier ones. If no child contains the point,
	// the view itself is the answer.
	for (auto child = fChildren.rbegin(); child != fChildren.rend(); child++) {
		BView* found = (*child)->_ViewAt(local);
		if (found != NULL)
			return found;
	}
	return this;
}
