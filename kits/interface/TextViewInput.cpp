// A text view on the screen: its scroll bars, its drawing and caret, and
// what the mouse and the keyboard do to its text and selection.

#include <TextView.h>

#include <ctype.h>
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <Clipboard.h>
#include <Message.h>
#include <ScrollBar.h>
#include <Window.h>

#include "host/Utf8.h"
#include "TextPlaceholder.h"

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
	float x = bounds.left;
	float y = bounds.top;
	if (point.y < bounds.top)
		y = point.y - fTextRect.top;
	else if (point.y + height > bounds.bottom)
		y = point.y + height - bounds.Height() + fTextRect.top;
	// A view that does not wrap scrolls sideways to keep the caret in
	// sight, a third of its width at a time so that typing does not
	// scroll at every key.
	if (!fWrap) {
		float step = floorf(bounds.Width() / 3);
		if (point.x < bounds.left + fTextRect.left)
			x = std::max(0.0f, point.x - fTextRect.left - step);
		else if (point.x > bounds.right - fTextRect.left)
			x = point.x - bounds.Width() + fTextRect.left + step;
	}
	if (x != bounds.left || y != bounds.top)
		ScrollTo(x, y);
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
	std::vector<int32> offsets;
	std::vector<float> advances;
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
			// Only the characters that the update touches are drawn, and
			// one more on each side for glyphs that reach past their
			// advance: a long line costs its measuring, not its drawing.
			_Advances(start, shown, &offsets, &advances);
			size_t count = advances.size();
			size_t from = 0;
			float x = fTextRect.left;
			while (from < count && x + advances[from] < updateRect.left)
				x += advances[from++];
			if (from > 0)
				x -= advances[--from];
			size_t to = from;
			for (float right = x; to < count && right <= updateRect.right;)
				right += advances[to++];
			to = std::min(count, to + 1);
			SetHighColor(fTextColor);
			SetLowColor(background);
			if (fHideTyping) {
				std::string shownText;
				for (size_t i = from; i < to; i++)
					shownText += BPrivate::kTextPlaceholder;
				DrawString(shownText.data(), shownText.size(),
					BPoint(x, top + fAscent));
			} else if (to > from) {
				DrawString(fText.data() + offsets[from],
					offsets[to] - offsets[from], BPoint(x, top + fAscent));
			}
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


int32
BTextView::_Caret() const
{
	// The anchor is the end that stays; a selection made otherwise grows
	// at its end.
	return fSelStart != fSelEnd && fAnchor == fSelEnd ? fSelStart : fSelEnd;
}


bool
BTextView::_Shortcut(uint32 modifiers, int32 raw)
{
	// The platform's Alt shortcuts, and the Control ones that Linux
	// desktops use; both reach the same commands.
	if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0)
		return false;
	switch (tolower(raw)) {
		case 'a':
			if (fSelectable)
				SelectAll();
			return true;
		case 'c':
			Copy(be_clipboard);
			return true;
		case 'x':
			Cut(be_clipboard);
			return true;
		case 'v':
			Paste(be_clipboard);
			return true;
		default:
			// Other combinations are commands for someone else: they type
			// nothing here.
			return (raw >= 'a' && raw <= 'z') || (raw >= 'A' && raw <= 'Z')
				|| (modifiers & B_COMMAND_KEY) != 0;
	}
}


void
BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes <= 0) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	uint32 modifiers = 0;
	int32 raw = (uint8)bytes[0];
	BMessage* current = Window() != NULL ? Window()->CurrentMessage() : NULL;
	if (current != NULL && current->what == B_KEY_DOWN) {
		// A message without these fields gives the values above.
		(void)current->FindInt32("modifiers", (int32*)&modifiers);
		(void)current->FindInt32("raw_char", &raw);
	}
	if (bytes[0] != B_TAB && _Shortcut(modifiers, raw))
		return;
	if (!fEditable) {
		BView::KeyDown(bytes, numBytes);
		return;
	}

	// Arrows, Home and End move the caret; with Shift they move one end
	// of the selection, the anchor staying.
	bool extend = (modifiers & B_SHIFT_KEY) != 0 && fSelectable;
	int32 caret = _Caret();
	auto moveTo = [&](int32 to) {
		if (extend) {
			if (fSelStart == fSelEnd)
				fAnchor = fSelStart;
			else if (fAnchor != fSelStart && fAnchor != fSelEnd)
				fAnchor = caret == fSelEnd ? fSelStart : fSelEnd;
			Select(std::min(fAnchor, to), std::max(fAnchor, to));
		} else {
			fAnchor = to;
			Select(to, to);
		}
		ScrollToOffset(to);
	};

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
		case B_LEFT_ARROW:
			moveTo(fSelStart != fSelEnd && !extend ? fSelStart
												   : _PreviousChar(caret));
			return;
		case B_RIGHT_ARROW:
			moveTo(
				fSelStart != fSelEnd && !extend ? fSelEnd : _NextChar(caret));
			return;
		case B_UP_ARROW:
		case B_DOWN_ARROW: {
			BPoint point = PointAt(caret);
			point.y += bytes[0] == B_UP_ARROW ? -fLineHeight : fLineHeight;
			moveTo(point.y < fTextRect.top ? 0 : OffsetAt(point));
			return;
		}
		case B_HOME:
			moveTo(fLines[LineAt(caret)]);
			return;
		case B_END: {
			int32 line = LineAt(caret);
			moveTo(line + 1 < (int32)fLines.size() ? fLines[line + 1] - 1
												   : fText.size());
			return;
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
	fAnchor = fSelStart;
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
