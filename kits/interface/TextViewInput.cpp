// A text view on the screen: its scroll bars, its drawing and caret, and
// what the mouse and the keyboard do to its text and selection.

#include <TextView.h>

#include <math.h>

#include <algorithm>

#include <ScrollBar.h>

#include "host/Utf8.h"

using BPrivate::utf8_decode;


// #pragma mark - scrolling


void
BTextView::_UpdateScrollBars()
{
	BScrollBar* bar = ScrollBar(B_VERTICAL);
	if (bar == NULL)
		return;
	float viewHeight = Bounds().Height() + 1;
	// The text's height with the text rectangle's top inset above and
	// below it.
	float dataHeight = fLines.size() * fLineHeight + 2 * fTextRect.top;
	float max = std::max(0.0f, ceilf(dataHeight - viewHeight));
	bar->SetSteps(fLineHeight, std::max(fLineHeight, viewHeight - fLineHeight));
	bar->SetProportion(
		dataHeight > 0 ? std::min(1.0f, viewHeight / dataHeight) : 1.0f);
	bar->SetRange(0, max);
}


void
BTextView::ScrollToOffset(int32 offset)
{
	float height;
	BPoint point = PointAt(offset, &height);
	BRect bounds = Bounds();
	if (point.y < bounds.top)
		ScrollTo(bounds.left, point.y - fTextRect.top);
	else if (point.y + height > bounds.bottom)
		ScrollTo(bounds.left,
			point.y + height - bounds.Height() + fTextRect.top);
}


void
BTextView::ScrollToSelection()
{
	ScrollToOffset(fSelStart);
}


void
BTextView::_InvalidateLines(int32 fromLine, int32 toLine)
{
	BRect bounds = Bounds();
	float top = _LineTop(fromLine);
	float bottom = toLine >= (int32)fLines.size() ? bounds.bottom
												  : _LineTop(toLine) - 1;
	if (fromLine == 0)
		top = bounds.top;
	Invalidate(BRect(bounds.left, top, bounds.right, bottom));
}


// #pragma mark - drawing and input


void
BTextView::Draw(BRect updateRect)
{
	int32 first = LineAt(BPoint(0, updateRect.top));
	int32 last = LineAt(BPoint(0, updateRect.bottom));
	rgb_color background = ViewColor() == B_TRANSPARENT_COLOR
		? make_color(255, 255, 255)
		: ViewColor();
	bool selection = fSelectable && fSelStart != fSelEnd;
	for (int32 line = first; line <= last; line++) {
		int32 start = fLines[line];
		int32 end = line + 1 < (int32)fLines.size() ? fLines[line + 1]
													: fText.size();
		int32 shown = end;
		if (shown > start && fText[shown - 1] == '\n')
			shown--;
		float top = _LineTop(line);
		if (selection && fSelStart < end && fSelEnd > start) {
			float left = PointAt(std::max(fSelStart, start)).x;
			float right = fSelEnd >= end && line + 1 < (int32)fLines.size()
				? fTextRect.right
				: PointAt(std::min(fSelEnd, shown)).x;
			SetHighColor(tint_color(background, B_HIGHLIGHT_BACKGROUND_TINT));
			FillRect(BRect(left, top, right, top + fLineHeight - 1));
		}
		if (shown > start) {
			SetHighColor(fTextColor);
			SetLowColor(background);
			DrawString(fText.data() + start, shown - start,
				BPoint(fTextRect.left, top + fAscent));
		}
	}
	if (fEditable && IsFocus() && fSelStart == fSelEnd && fCaretVisible) {
		BPoint caret = PointAt(fSelStart);
		SetHighColor(fTextColor);
		StrokeLine(caret, caret + BPoint(0, fLineHeight - 1));
	}
}


void
BTextView::MouseDown(BPoint where)
{
	if (!fSelectable && !fEditable)
		return;
	MakeFocus(true);
	int32 offset = OffsetAt(where);
	fAnchor = offset;
	fTracking = fSelectable;
	Select(offset, offset);
}


void
BTextView::MouseMoved(BPoint where, uint32 /*transit*/,
	const BMessage* /*dragMessage*/)
{
	if (!fTracking)
		return;
	int32 offset = OffsetAt(where);
	Select(std::min(fAnchor, offset), std::max(fAnchor, offset));
}


void
BTextView::MouseUp(BPoint /*where*/)
{
	fTracking = false;
}


int32
BTextView::_PreviousChar(int32 offset) const
{
	if (offset <= 0)
		return 0;
	int32 at = offset - 1;
	// Back over continuation bytes, but never past one whole sequence.
	while (at > 0 && offset - at < 4 && ((uint8)fText[at] & 0xc0) == 0x80)
		at--;
	int32 bytes;
	utf8_decode(fText.data() + at, fText.size() - at, &bytes);
	return at + bytes == offset ? at : offset - 1;
}


int32
BTextView::_NextChar(int32 offset) const
{
	if (offset >= (int32)fText.size())
		return fText.size();
	int32 bytes;
	utf8_decode(fText.data() + offset, fText.size() - offset, &bytes);
	return offset + bytes;
}


void
BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (!fEditable || numBytes <= 0) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	switch (bytes[0]) {
		case B_BACKSPACE:
			if (fSelStart != fSelEnd)
				Delete();
			else
				Delete(_PreviousChar(fSelStart), fSelStart);
			break;
		case B_DELETE:
			if (fSelStart != fSelEnd)
				Delete();
			else
				Delete(fSelStart, _NextChar(fSelStart));
			break;
		case B_LEFT_ARROW: {
			int32 to = fSelStart != fSelEnd ? fSelStart
											: _PreviousChar(fSelStart);
			Select(to, to);
			break;
		}
		case B_RIGHT_ARROW: {
			int32 to = fSelStart != fSelEnd ? fSelEnd : _NextChar(fSelEnd);
			Select(to, to);
			break;
		}
		case B_UP_ARROW:
		case B_DOWN_ARROW: {
			BPoint point = PointAt(fSelStart);
			point.y += bytes[0] == B_UP_ARROW ? -fLineHeight : fLineHeight;
			int32 to = point.y < fTextRect.top ? 0 : OffsetAt(point);
			Select(to, to);
			break;
		}
		case B_HOME: {
			int32 to = fLines[LineAt(fSelStart)];
			Select(to, to);
			break;
		}
		case B_END: {
			int32 line = LineAt(fSelEnd);
			int32 to = line + 1 < (int32)fLines.size() ? fLines[line + 1] - 1
													   : fText.size();
			Select(to, to);
			break;
		}
		case B_TAB:
		case B_ESCAPE:
		case B_PAGE_UP:
		case B_PAGE_DOWN:
		case B_INSERT:
		case B_FUNCTION_KEY:
			BView::KeyDown(bytes, numBytes);
			return;
		default:
			if ((uint8)bytes[0] < B_SPACE && bytes[0] != B_RETURN)
				return;
			if (fSelStart != fSelEnd)
				Delete();
			Insert(bytes, numBytes);
			break;
	}
	ScrollToSelection();
}


void
BTextView::MakeFocus(bool focused)
{
	if (focused == IsFocus())
		return;
	BView::MakeFocus(focused);
	fCaretVisible = true;
	Invalidate();
}


void
BTextView::FrameResized(float /*newWidth*/, float /*newHeight*/)
{
	_UpdateScrollBars();
}


void
BTextView::Pulse()
{
	if (!fEditable || !IsFocus() || fSelStart != fSelEnd)
		return;
	fCaretVisible = !fCaretVisible;
	int32 line = LineAt(fSelStart);
	_InvalidateLines(line, line + 1);
}
