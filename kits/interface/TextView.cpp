// A text view: construction, the text and its changes, the selection and
// the settings. Line layout is in TextViewLayout.cpp; scrolling, drawing
// and the keyboard and mouse in TextViewInput.cpp.

#include <TextView.h>

#include <math.h>
#include <string.h>

#include <algorithm>

BTextView::BTextView(BRect frame, const char* name, BRect textRect,
	uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags)
{
	_Init(textRect, NULL, NULL);
}


BTextView::BTextView(BRect frame, const char* name, BRect textRect,
	const BFont* initialFont, const rgb_color* initialColor,
	uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags)
{
	_Init(textRect, initialFont, initialColor);
}


void
BTextView::_Init(BRect textRect, const BFont* font, const rgb_color* color)
{
	// fLines holds the offset at which each line starts. Even an empty text has one line, at 0, so
	// Draw and the Home key can index it without a check.
	fLines.push_back(0);
	fTextRect = textRect;
	fTextColor = color != NULL ? *color : make_color(0, 0, 0);
	fSelStart = fSelEnd = fAnchor = 0;
	fMaxBytes = INT32_MAX;
	fEditable = true;
	fSelectable = true;
	fResizable = false;
	fWrap = true;
	fStylable = false;
	fTracking = false;
	fCaretVisible = true;
	if (font != NULL)
		BView::SetFont(font);
	_UpdateMetrics();
}


BTextView::~BTextView()
{
}


void
BTextView::_UpdateMetrics()
{
	font_height height;
	GetFontHeight(&height);
	fAscent = ceilf(height.ascent);
	fLineHeight = ceilf(height.ascent + height.descent + height.leading);
	// A font without height still gets lines one pixel high, which keeps the scroll step above
	// zero.
	if (fLineHeight < 1)
		fLineHeight = 1;
}


void
BTextView::AttachedToWindow()
{
	_UpdateScrollBars();
}


// #pragma mark - text


void
BTextView::SetText(const char* text, const text_run_array* runs)
{
	SetText(text, text != NULL ? strlen(text) : 0, runs);
}


void
BTextView::SetText(const char* text, int32 length,
	const text_run_array* /*runs*/)
{
	fText.assign(text != NULL ? text : "",
		text != NULL ? std::min(length, fMaxBytes) : 0);
	_RelayoutAll();
	// The old offsets may lie beyond the end of the new text, so selection and anchor go back to
	// the start.
	fSelStart = fSelEnd = fAnchor = 0;
	// A field scrolled sideways shows its new text from the start.
	if (!fWrap && Bounds().left != 0)
		ScrollTo(0, Bounds().top);
	Invalidate();
	_UpdateScrollBars();
}


// The text goes in at the start of the selection and does not replace it; typing and pasting call
// Delete() first.
void
BTextView::Insert(const char* text, const text_run_array* runs)
{
	if (text != NULL)
		Insert(fSelStart, text, strlen(text), runs);
}


void
BTextView::Insert(const char* text, int32 length, const text_run_array* runs)
{
	Insert(fSelStart, text, length, runs);
}


void
BTextView::Insert(int32 offset, const char* text, int32 length,
	const text_run_array* runs)
{
	if (text == NULL || length <= 0)
		return;
	// The length is an upper limit: the text ends at a NUL found before it, and needs no
	// terminator otherwise.
	length = std::min<int32>(length, strnlen(text, length));
	if (length <= 0)
		return;
	// InsertText is virtual, so a subclass such as TextControlField can rewrite the bytes before
	// they are stored.
	InsertText(text, length, std::clamp<int32>(offset, 0, fText.size()), runs);
}


void
BTextView::InsertText(const char* text, int32 length, int32 offset,
	const text_run_array* /*runs*/)
{
	// Only what still fits is taken: with a limit of 10 and 8 bytes present, 5 new bytes are cut
	// to 2.
	length = std::min<int32>(length, fMaxBytes - (int32)fText.size());
	if (text == NULL || length <= 0)
		return;
	offset = std::clamp<int32>(offset, 0, fText.size());
	int32 line = LineAt(offset);
	// Layout restarts one line early, because a change at the start of a wrapped line can let its
	// first word move up. The line is looked up before the insertion, while fLines still matches
	// the text.
	int32 fromLine = std::max<int32>(0, line - 1);
	int32 oldCount = fLines.size();
	fText.insert(offset, text, length);
	_Relayout(fromLine, offset + length, length);

	// Offsets at the insertion point move too, so a caret at 3 stands at 5 after two bytes go in
	// there, and a selection starting there does not take in the new text.
	if (fSelStart >= offset)
		fSelStart += length;
	if (fSelEnd >= offset)
		fSelEnd += length;
	if (fAnchor >= offset)
		fAnchor += length;
	// A different number of lines shifts what is below, so the redraw reaches the bottom of the
	// view; otherwise it ends with the line that holds the end of the insertion.
	_InvalidateLines(fromLine,
		(int32)fLines.size() == oldCount ? LineAt(offset + length) + 1
										 : fLines.size());
	_UpdateScrollBars();
}


void
BTextView::Delete()
{
	Delete(fSelStart, fSelEnd);
}


void
BTextView::Delete(int32 start, int32 finish)
{
	start = std::clamp<int32>(start, 0, fText.size());
	finish = std::clamp<int32>(finish, 0, fText.size());
	if (finish <= start)
		return;
	int32 fromLine = std::max<int32>(0, LineAt(start) - 1);
	fText.erase(start, finish - start);
	// The arguments are in terms of the new text: the change ends at start, and the byte
	// difference is negative.
	_Relayout(fromLine, start, start - finish);
	// Deleting 2 to 5 takes an offset of 7 to 4, pulls 3 back to 2 and leaves 1 as it is.
	auto adjust = [start, finish](int32& offset) {
		if (offset >= finish)
			offset -= finish - start;
		else if (offset > start)
			offset = start;
	};
	adjust(fSelStart);
	adjust(fSelEnd);
	adjust(fAnchor);
	// A line number past the last one extends the redraw to the bottom, which clears the rows that
	// removed lines occupied.
	_InvalidateLines(fromLine, fLines.size() + 1);
	_UpdateScrollBars();
}


const char*
BTextView::Text() const
{
	// The pointer leads into fText's own storage, so it must not be kept across a change of the
	// text.
	return fText.c_str();
}


int32
BTextView::TextLength() const
{
	return fText.size();
}


// The buffer needs room for length + 1 bytes. From a text of 5 bytes, offset 3 and length 10 copy
// 2 bytes and the terminator.
void
BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
	if (buffer == NULL)
		return;
	offset = std::clamp<int32>(offset, 0, fText.size());
	length = std::clamp<int32>(length, 0, fText.size() - offset);
	memcpy(buffer, fText.data() + offset, length);
	buffer[length] = '\0';
}


uchar
BTextView::ByteAt(int32 offset) const
{
	if (offset < 0 || offset >= (int32)fText.size())
		return 0;
	return fText[offset];
}


// #pragma mark - selection


void
BTextView::Select(int32 startOffset, int32 endOffset)
{
	// Either order of the offsets is accepted. fAnchor is not touched; the mouse and keyboard code
	// sets it.
	startOffset = std::clamp<int32>(startOffset, 0, fText.size());
	endOffset = std::clamp<int32>(endOffset, 0, fText.size());
	if (endOffset < startOffset)
		std::swap(startOffset, endOffset);
	if (startOffset == fSelStart && endOffset == fSelEnd)
		return;
	// The range spans the old and the new selection, so the old highlight is erased as well; it
	// must be taken before the members change.
	int32 first = LineAt(std::min(startOffset, fSelStart));
	int32 last = LineAt(std::max(endOffset, fSelEnd));
	fSelStart = startOffset;
	fSelEnd = endOffset;
	// Pulse() may have just blinked the caret off; a moved caret shows at once.
	fCaretVisible = true;
	_InvalidateLines(first, last + 1);
}


void
BTextView::SelectAll()
{
	// Does not look at fSelectable; the menu message and the shortcut check it before calling.
	Select(0, fText.size());
}


void
BTextView::GetSelection(int32* start, int32* end) const
{
	if (start != NULL)
		*start = fSelStart;
	if (end != NULL)
		*end = fSelEnd;
}


// #pragma mark - settings


void
BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	_RelayoutAll();
	Invalidate();
	_UpdateScrollBars();
}


BRect
BTextView::TextRect() const
{
	return fTextRect;
}


void
BTextView::MakeEditable(bool editable)
{
	fEditable = editable;
	Invalidate();
}


bool
BTextView::IsEditable() const
{
	return fEditable;
}


void
BTextView::MakeSelectable(bool selectable)
{
	fSelectable = selectable;
	// The selection collapses to a caret at its end, so no highlighted range is left behind.
	if (!selectable && fSelStart != fSelEnd)
		Select(fSelEnd, fSelEnd);
	Invalidate();
}


bool
BTextView::IsSelectable() const
{
	return fSelectable;
}


void
BTextView::MakeResizable(bool resize, BView* /*resizeView*/)
{
	// Recorded only: the view keeps its frame whatever its text's width.
	fResizable = resize;
}


bool
BTextView::IsResizable() const
{
	return fResizable;
}


void
BTextView::SetWordWrap(bool wrap)
{
	if (wrap == fWrap)
		return;
	fWrap = wrap;
	_RelayoutAll();
	Invalidate();
	_UpdateScrollBars();
}


bool
BTextView::DoesWordWrap() const
{
	return fWrap;
}


void
BTextView::SetStylable(bool stylable)
{
	fStylable = stylable;
}


bool
BTextView::IsStylable() const
{
	return fStylable;
}


void
BTextView::SetMaxBytes(int32 max)
{
	fMaxBytes = std::max<int32>(0, max);
	// Going through Delete() also pulls the selection back: cutting 10 bytes to 4 moves a caret at
	// 8 to 4.
	if ((int32)fText.size() > fMaxBytes)
		Delete(fMaxBytes, fText.size());
}


int32
BTextView::MaxBytes() const
{
	return fMaxBytes;
}


void
BTextView::SetFontAndColor(const BFont* font, uint32 mode,
	const rgb_color* color)
{
	// Line height and wrapping depend on the font, so metrics come first and the layout after. A
	// NULL font changes the colour alone, as BTextControl::SetEnabled does, and skips both.
	if (font != NULL) {
		BView::SetFont(font, mode);
		_UpdateMetrics();
		_RelayoutAll();
	}
	if (color != NULL)
		fTextColor = *color;
	Invalidate();
	_UpdateScrollBars();
}


void
BTextView::GetFontAndColor(int32 /*offset*/, BFont* font,
	rgb_color* color) const
{
	// One font and one colour apply to the whole text, so the offset makes no difference.
	GetFont(font);
	if (color != NULL)
		*color = fTextColor;
}
